/*
 * Builds a playable game folder once per process and times the game's frame loop on it.
 * TimeFramesOfPlay runs the game form on a headless backend, whose onFrame callback holds the
 * benchmark logic: it lets the input script play out, checks settled(), then hands each later
 * frame to KeepRunning. The callback ends the run by asking the backend to close, which is how Run
 * comes to return.
 */
#include "bench/support/SampleGame.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <limits>
#include <vector>

#include "builder/SampleGameWriter.h"
#include "data/DataBaseObj.h"
#include "tests/fixtures/HeadlessRunner.h"

namespace bench {

namespace {

constexpr int64_t kSettleFrames = 60;
// The runner never closes the game: the benchmark does once it has its iterations.
constexpr int64_t kNoEnd = std::numeric_limits<int64_t>::max();

// Takes the largest release frame, not the last press's, because an early long hold can outlast a
// later tap. An empty script gives 0, so timing then starts at frame 60.
int64_t lastKeyFrame(const std::vector<fixtures::KeyPress>& presses) {
  int64_t last = 0;
  for (const fixtures::KeyPress& press : presses) last = std::max(last, press.frame + press.hold);
  return last;
}

}  // namespace

const SampleGame& SampleGame::Get() {
  static const SampleGame sample;
  return sample;
}

SampleGame::SampleGame() {
  // The final 0 keeps a driver already set in the environment.
  setenv("SDL_AUDIODRIVER", "dummy", 0);
  TQelDataBase database;
  builder::lantern::writeSampleGame(game, database);
  game.makeRuntimePackage();
  const std::filesystem::path library =
      std::filesystem::path(QM_BINARY_DIR) / "bin" / "libsonrel.so";
  // copy_file makes no folders and throws when the target exists, so Package must already be there
  // without this library.
  std::filesystem::copy_file(library, game.root() / "Package" / library.filename());
}

TGameCommandLine SampleGame::commandLine() const {
  // Named so that the pointer put into arguments stays valid through Parse.
  const std::string folder = game.gameDir().string();
  const char* arguments[] = {"quillmark", "--game",    folder.c_str(),
                             "KPDRMOTA",  "HideTitle", "Window"};
  TGameCommandLine line = TGameCommandLine::Parse(6, arguments);
  line.FSeed = 1;
  return line;
}

void TimeFramesOfPlay(benchmark::State& state, const std::string& script,
                      const std::function<bool()>& settled) {
  const std::vector<fixtures::KeyPress> presses = fixtures::parseInputScript(script);
  const int64_t firstTimed = lastKeyFrame(presses) + kSettleFrames;
  fixtures::RunnerBackend backend(presses, kNoEnd);
  backend.setCaptureLimit(0);
  const TGameCommandLine line = SampleGame::Get().commandLine();
  if (!ProgramStartChecks(backend, line)) {
    state.SkipWithError("the program block's checks failed");
    return;
  }
  bool timing = false, done = false;
  backend.onFrame = [&] {
    if (done || backend.frame() < firstTimed) return;
    // Once timing is set, settled() is not asked again, so its cost stays out of the later
    // iterations.
    if (!timing && !settled()) {
      state.SkipWithError("the game is not where the benchmark times it");
      done = true;
    } else {
      timing = true;
      done = !state.KeepRunning();
    }
    if (done) backend.requestClose(backend.ticks());
  };
  TFormQelGameMain form(backend, line);
  if (!form.Run()) {
    state.SkipWithError("the game ended with an error box");
  } else if (!done) {
    // Without done the callback never asked for the close, so the game stopped by itself.
    state.SkipWithError("the game ended before the benchmark");
  }
}

}  // namespace bench
