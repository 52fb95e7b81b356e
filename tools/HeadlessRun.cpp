// Plays a game folder on the headless backend for a number of frames, on the
// manual clock, from scripted or random input; writes chosen frames as PNG and
// the state at chosen frames and at the end as JSON.
//   HeadlessRun --game DIR --frames N [--input FILE | --random SEED] [--seed N]
//               [--shot FRAME:FILE.png ...] [--state FILE.json]
//               [--state-at FRAME:FILE.json ...] [-- PLAYER ARGS...]
// Exit codes: 0 the run ended normally, 1 the game stopped with an error (its
// message on stderr), 2 a bad command line or input script, or a shot or state
// file that could not be written (or a state at a frame the game never reached).
#include <cstdlib>
#include <exception>
#include <fstream>
#include <functional>
#include <iostream>
#include <sstream>

#include "platform/CodePage.h"
#include "platform/HeadlessBackend.h"
#include "scenes/GameMain.h"
#include "state/QGD_System.h"
#include "tests/fixtures/HeadlessHost.h"
#include "tests/fixtures/HeadlessRunner.h"

namespace {

using fixtures::RunOptions;
using platform::HeadlessBackend;

std::string readText(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) throw fixtures::ERunnerUsage("cannot read " + file.string());
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

std::vector<fixtures::KeyPress> inputOf(const RunOptions& options) {
  if (options.input) return fixtures::parseInputScript(readText(*options.input));
  if (options.seed) return fixtures::randomInput(*options.seed, options.frames);
  return {};
}

TGameCommandLine commandLineOf(const RunOptions& options) {
  std::vector<std::string> words{"HeadlessRun", "--game", options.game.string()};
  words.insert(words.end(), options.playerArguments.begin(), options.playerArguments.end());
  std::vector<const char*> argv;
  for (const std::string& word : words) argv.push_back(word.c_str());
  TGameCommandLine line = TGameCommandLine::Parse(static_cast<int>(argv.size()), argv.data());
  // The player's own arguments are refused as the player refuses them.
  if (line.FHelp) throw fixtures::ERunnerUsage("the player's --help is not run headless");
  if (!line.FMistake.empty()) throw fixtures::ERunnerUsage("player arguments: " + line.FMistake);
  line.FSeed = options.gameSeed;
  return line;
}

// Writes each shot from the first picture presented in its frame or later. A shot that cannot
// be written is told once, and the run goes on.
class ShotTaker {
 public:
  explicit ShotTaker(std::vector<fixtures::RunShot> shots) : shots_(std::move(shots)) {}

  void take(const HeadlessBackend::Presented& picture, int64_t frame) {
    for (auto& shot : shots_) {
      if (shot.frame < 0 || frame < shot.frame) continue;
      shot.frame = -1;
      try {
        fixtures::writePresentedPng(picture, shot.file);
      } catch (const std::exception& error) {
        std::cerr << "HeadlessRun: " << error.what() << "\n";
        failed_ = true;
      }
    }
  }
  void reportMissed() const {
    for (const auto& shot : shots_)
      if (shot.frame >= 0)
        std::cerr << "no picture at frame " << shot.frame << " for " << shot.file << "\n";
  }
  bool failed() const { return failed_; }

 private:
  std::vector<fixtures::RunShot> shots_;
  bool failed_ = false;
};

bool writeState(const std::filesystem::path& file, const fixtures::PlayClock& clock) {
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out << fixtures::stateJson(clock);
  if (out.flush()) return true;
  std::cerr << "HeadlessRun: cannot write " << file.string() << "\n";
  return false;
}

int run(const RunOptions& options) {
  fixtures::RunnerBackend backend(inputOf(options), options.frames);
  backend.setCaptureLimit(1);
  ShotTaker shots(options.shots);
  std::vector<fixtures::RunShot> states = options.states;
  fixtures::PlayClock clock;
  bool written = true;
  backend.onPresent = [&](const HeadlessBackend::Presented& picture) {
    shots.take(picture, backend.frame());
  };
  backend.onFrame = [&] {
    if (!GameSystem) return;
    clock.observe(GameSystem->FFrameCounter);
    for (auto& state : states) {
      if (state.frame != backend.frame()) continue;
      written = writeState(state.file, clock) && written;
      state.frame = -1;
    }
  };
  const TGameCommandLine commandLine = commandLineOf(options);
  bool ended = ProgramStartChecks(backend, commandLine);
  if (ended) {
    backend.takeSoundClock();
    TFormQelGameMain form(backend, commandLine);
    ended = form.Run();
    // The state is read while the form still owns it, and as a state at a frame is: as the
    // frame after the last begins.
    if (ended && options.state) {
      clock.observe(GameSystem->FFrameCounter);
      written = writeState(*options.state, clock) && written;
    }
  }
  // Game text is code page 932; a terminal reads UTF-8.
  for (const auto& box : backend.errorBoxes()) std::cerr << platform::cp932ToUtf8(box.text) << "\n";
  shots.reportMissed();
  for (const auto& state : states) {
    if (state.frame < 0) continue;
    std::cerr << "no state at frame " << state.frame << " for " << state.file << "\n";
    written = false;
  }
  if (!ended) return 1;
  return written && !shots.failed() ? 0 : 2;
}

}  // namespace

int main(int argc, char** argv) {
  try {
    return run(fixtures::parseRunOptions(std::vector<std::string>(argv + 1, argv + argc)));
  } catch (const fixtures::ERunnerUsage& error) {
    std::cerr << "HeadlessRun: " << error.what() << "\n" << fixtures::kRunUsage;
    return 2;
  } catch (const std::exception& error) {
    // A fault the game raised outside its frame loop (loading the database, say).
    std::cerr << platform::cp932ToUtf8(error.what()) << "\n";
    return 1;
  }
}
