// Plays a game folder on the headless backend for a number of frames, on the
// manual clock, from scripted or random input; writes chosen frames as PNG and
// the final state as JSON.
//   HeadlessRun --game DIR --frames N [--input FILE | --random SEED]
//               [--shot FRAME:FILE.png ...] [--state FILE.json] [-- PLAYER
//               ARGS...]
// Exit codes: 0 the run ended normally, 1 the game stopped with an error (its
// message on stderr), 2 a bad command line or input script.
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

// The headless backend with a look at every presented picture and every frame
// wait.
class RunnerBackend : public HeadlessBackend {
 public:
  void present(const uint16_t* pixels, int pitch, const platform::Rect& dest) override {
    HeadlessBackend::present(pixels, pitch, dest);
    if (onPresent) onPresent(presents().back());
  }
  void sleep(uint32_t ms) override {
    HeadlessBackend::sleep(ms);
    if (onFrameWait) onFrameWait();
  }

  std::function<void(const Presented&)> onPresent;
  std::function<void()> onFrameWait;
};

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
  return TGameCommandLine::Parse(static_cast<int>(argv.size()), argv.data());
}

// Writes each shot from the first picture presented at or after its frame.
class ShotTaker {
 public:
  explicit ShotTaker(std::vector<fixtures::RunShot> shots) : shots_(std::move(shots)) {}

  void take(const HeadlessBackend::Presented& picture) {
    for (auto& shot : shots_) {
      if (shot.frame < 0 || picture.time < fixtures::frameTime(shot.frame)) continue;
      fixtures::writePresentedPng(picture, shot.file);
      shot.frame = -1;
    }
  }
  void reportMissed() const {
    for (const auto& shot : shots_)
      if (shot.frame >= 0)
        std::cerr << "no picture at frame " << shot.frame << " for " << shot.file << "\n";
  }

 private:
  std::vector<fixtures::RunShot> shots_;
};

int run(const RunOptions& options) {
  RunnerBackend backend;
  backend.setCaptureLimit(1);
  fixtures::scheduleInput(backend, inputOf(options));
  ShotTaker shots(options.shots);
  fixtures::PlayClock clock;
  backend.onPresent = [&](const HeadlessBackend::Presented& picture) { shots.take(picture); };
  backend.onFrameWait = [&] {
    if (GameSystem) clock.observe(GameSystem->FFrameCounter);
  };
  const TGameCommandLine commandLine = commandLineOf(options);
  bool ended = ProgramStartChecks(backend, commandLine);
  if (ended) {
    TFormQelGameMain form(backend, commandLine);
    ended = form.Run(static_cast<int32_t>(options.frames));
    // The state is read while the form still owns it.
    if (ended && options.state) {
      std::ofstream out(*options.state, std::ios::binary | std::ios::trunc);
      out << fixtures::stateJson(clock);
      if (!out.flush()) throw fixtures::ERunnerUsage("cannot write " + options.state->string());
    }
  }
  // Game text is code page 932; a terminal reads UTF-8.
  for (const auto& box : backend.errorBoxes()) std::cerr << platform::cp932ToUtf8(box.text) << "\n";
  shots.reportMissed();
  return ended ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  // Headless runs are silent unless the caller picked an audio driver.
  setenv("SDL_AUDIODRIVER", "dummy", 0);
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
