// Plays a game folder (the sample game) on the headless backend's manual clock for N frames of
// weighted random input, starting the program again whenever it ends early; every K frames
// the running game is saved, loaded and saved again, and the two saves must be equal. Prints
// what it reached and what it cost.
//   SoakRun --game DIR --frames N [--check-every K] [--session-frames M] [--seed S]
// The program is closed and started again every M frames (default 50000), and whenever it
// shuts down; every fourth start is a test play.
// The game folder gets save slots 14 and 15, and whatever the play saves.
// Exit codes: 0 clean, 1 a fault (an error in the game, a failed save or load, saves that
// differ), 2 a bad command line. A sanitizer build ends with the sanitizer's own code on its
// findings.
#include <charconv>
#include <exception>
#include <iostream>
#include <string>
#include <vector>

#include "tests/fixtures/SoakPlay.h"

namespace {

constexpr const char* kUsage =
    "usage: SoakRun --game DIR --frames N [--check-every K] [--session-frames M] [--seed S]\n";

int64_t count(const std::string& option, const std::string& text) {
  int64_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size() || value < 1)
    throw fixtures::ERunnerUsage(option + " wants a number of at least 1, not \"" + text + "\"");
  return value;
}

fixtures::SoakOptions parse(const std::vector<std::string>& arguments) {
  fixtures::SoakOptions options;
  for (size_t n = 0; n < arguments.size(); n += 2) {
    const std::string& option = arguments[n];
    if (n + 1 == arguments.size()) throw fixtures::ERunnerUsage(option + " wants a value");
    const std::string& value = arguments[n + 1];
    if (option == "--game") {
      options.game = value;
    } else if (option == "--frames") {
      options.frames = count(option, value);
    } else if (option == "--check-every") {
      options.checkEvery = count(option, value);
    } else if (option == "--session-frames") {
      options.sessionFrames = count(option, value);
    } else if (option == "--seed") {
      options.seed = static_cast<uint64_t>(count(option, value));
    } else {
      throw fixtures::ERunnerUsage("unknown option " + option);
    }
  }
  if (options.game.empty()) throw fixtures::ERunnerUsage("--game is missing");
  if (options.frames == 0) throw fixtures::ERunnerUsage("--frames is missing");
  return options;
}

}  // namespace

int main(int argc, char** argv) {
  fixtures::SoakOptions options;
  try {
    options = parse(std::vector<std::string>(argv + 1, argv + argc));
  } catch (const fixtures::ERunnerUsage& error) {
    std::cerr << "SoakRun: " << error.what() << "\n" << kUsage;
    return 2;
  }
  try {
    const fixtures::SoakResult result = fixtures::runSoak(options, std::cout);
    fixtures::printSoakReport(result, std::cout);
    return result.errors.empty() ? 0 : 1;
  } catch (const std::exception& error) {
    // A fault the game raised outside its frame loop (loading the database, say).
    std::cerr << "SoakRun: " << error.what() << "\n";
    return 1;
  }
}
