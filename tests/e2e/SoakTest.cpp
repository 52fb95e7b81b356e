// The soak: the sample game played for many frames of weighted random input, saved, loaded
// and saved again on the way.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "builder/SampleGameWriter.h"
#include "data/DataBaseObj.h"
#include "scenes/GameMain.h"
#include "state/QGD_SaveData.h"
#include "tests/fixtures/GameBuilder.h"
#include "tests/fixtures/RecordingSonrel.h"
#include "tests/fixtures/ScopedEnv.h"
#include "tests/fixtures/SoakPlay.h"
#include "tests/fixtures/SoakSaves.h"
#include "tests/fixtures/TempDir.h"

namespace fixtures {
namespace {

namespace fs = std::filesystem;
using namespace builder::lantern;

TEST(SoakSaves, TheFirstDifferenceIsWhereTwoSavesPart) {
  struct Case {
    std::vector<uint8_t> first, second;
    std::optional<size_t> difference;
  };
  const std::vector<Case> cases{
      {{1, 2, 3}, {1, 2, 3}, std::nullopt},
      {{}, {}, std::nullopt},
      {{1, 2, 3}, {1, 2, 4}, 2},
      {{9, 2, 3}, {1, 2, 3}, 0},
      {{1, 2}, {1, 2, 3}, 2},
      {{1, 2, 3}, {1, 2}, 2},
      {{}, {7}, 0},
  };
  for (const Case& c : cases)
    EXPECT_EQ(firstDifference(c.first, c.second), c.difference)
        << c.first.size() << " and " << c.second.size() << " bytes";
}

// The sample game in-process, its sound recorded.
class SoakInProcess : public ::testing::Test {
 protected:
  SoakInProcess() {
    TQelDataBase database;
    writeSampleGame(game, database);
  }

  GameBuilder game;
  RecordingSonrel sound;
};

// A test play left on the village square after the welcome: the form keeps its state.
TEST_F(SoakInProcess, TheSampleGameSavedLoadedAndSavedAgainWritesTheSameBytes) {
  RunnerBackend backend(parseInputScript(afterTheStart("120 enter\n150 enter\n180 enter\n"
                                                       "210 enter\n260 up 20\n")),
                        kPlayFrom + 400);
  const std::string folder = game.gameDir().string();
  std::vector<const char*> argv{"quillmark",     "--game",    folder.c_str(),
                                kTestPlaySwitch, "HideTitle", "Window"};
  TFormQelGameMain form(backend,
                        TGameCommandLine::Parse(static_cast<int>(argv.size()), argv.data()));
  ASSERT_TRUE(form.Run());
  ASSERT_TRUE(fieldAtRest());
  const auto kept = SaveClock;
  SaveClock = [] { return 46023.5; };
  const SaveCycle same = saveLoadSave(kSoakSlot, kSoakAgainSlot);
  EXPECT_EQ(same.error, "");
  EXPECT_EQ(same.difference, std::nullopt);
  EXPECT_GT(same.bytes, 100u);
  // A clock that moves between the two saves shows in the header's save time, which comes
  // first: the signature, the header's chunk id and length, the time's field id and length.
  double day = 46023.5;
  SaveClock = [&day] { return day += 1.0 / 86400; };
  const SaveCycle moved = saveLoadSave(kSoakSlot, kSoakAgainSlot);
  SaveClock = kept;
  ASSERT_TRUE(moved.difference);
  EXPECT_GE(*moved.difference, 16u);
  EXPECT_LT(*moved.difference, 24u);
}

// From a normal start, with the logos and the title, each errand takes a new game to its scene.
TEST_F(SoakInProcess, EachErrandTakesANewGameToItsScene) {
  for (const SoakErrand errand : kSoakErrands) {
    if (errand == SoakErrand::Wander) continue;
    SoakOptions options;
    options.game = game.gameDir();
    options.frames = 3000;
    options.checkEvery = options.frames;
    options.seed = 3;
    options.errand = errand;
    std::ostringstream log;
    const SoakResult result = runSoak(options, log);
    const size_t n = static_cast<size_t>(errand);
    EXPECT_TRUE(result.errors.empty()) << errandName(errand) << ": " << result.errors.front();
    EXPECT_GE(result.errandsBegun[n], 1) << errandName(errand);
    EXPECT_GE(result.errandsDone[n], 1) << errandName(errand);
  }
}

// The soak program as CI runs it, on a copy of the sample game: four starts of the program,
// the last a test play, which reach every scene with this seed.
TEST(Soak, AShortSoakReachesEverySceneAndItsSavesStayEqual) {
  TempDir temp;
  ScopedEnv home{"HOME", temp.path().string()};
  ScopedEnv config{"XDG_CONFIG_HOME", (temp.path() / ".config").string()};
  const fs::path copy = temp.path() / "game";
  fs::copy(fs::path(QM_BINARY_DIR) / "sample-game", copy, fs::copy_options::recursive);
  const fs::path out = temp.path() / "out.txt";
  const std::string command =
      (fs::path(QM_BINARY_DIR) / "bin" / "SoakRun").string() + " --game " + copy.string() +
      " --frames 30000 --check-every 5000 --session-frames 7500 --seed 1 > " + out.string() +
      " 2>&1";
  const int status = std::system(command.c_str());
  std::ifstream in(out);
  std::stringstream report;
  report << in.rdbuf();
  const std::string text = report.str();
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << text;
  EXPECT_NE(text.find("frames: 30000\n"), std::string::npos) << text;
  EXPECT_NE(text.find("save/load cycles: 5\n"), std::string::npos) << text;
  for (uint8_t scene = 0; scene < kSceneCount; ++scene) {
    const std::string name = std::string("  ") + sceneName(scene);
    const size_t at = text.find(name);
    ASSERT_NE(at, std::string::npos) << name << text;
    EXPECT_GT(std::stoll(text.substr(at + name.size())), 0) << name << " never entered\n" << text;
  }
}

}  // namespace
}  // namespace fixtures
