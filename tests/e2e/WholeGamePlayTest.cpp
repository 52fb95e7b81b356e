// The whole sample game in one run of the headless runner, started as a player starts it: the
// logos, the title, a new game with the hero's name and the intro movie, the village's people,
// shop and menu, a save at the journal, a battle lost to game over, Continue from the save, a
// battle in the tall grass and the warden's. The keys are in WholeGamePlay.input beside this
// file. Each stage is checked at a frame where the play is in it, so a failure names the stage.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "builder/SampleDatabase.h"
#include "builder/SampleGameWriter.h"
#include "media/Bitmap.h"
#include "media/CaldraBoard.h"
#include "media/ImageFile.h"
#include "platform/GamePath.h"
#include "platform/Platform.h"
#include "tests/fixtures/GoldenPicture.h"
#include "tests/fixtures/ScopedEnv.h"
#include "tests/fixtures/TempDir.h"

namespace fixtures {
namespace {

namespace fs = std::filesystem;
using namespace builder::lantern;
using builder::sample::kHelmet;
using builder::sample::kPotion;
using builder::sample::kVigorSeed;

const fs::path kRunner = fs::path(QM_BINARY_DIR) / "bin" / "HeadlessRun";
const fs::path kSampleGame = fs::path(QM_BINARY_DIR) / "sample-game";
const fs::path kScript = fs::path(QM_SOURCE_DIR) / "tests" / "e2e" / "WholeGamePlay.input";
constexpr int64_t kFrames = 7820;

// The state's top-level fields, each the text of its value.
using State = std::map<std::string, std::string>;

State readState(const fs::path& file) {
  std::ifstream in(file);
  State state;
  std::string line;
  while (std::getline(in, line)) {
    const size_t colon = line.find("\": ");
    if (!line.starts_with("  \"") || colon == std::string::npos) continue;
    std::string value = line.substr(colon + 3);
    if (value.ends_with(",")) value.pop_back();
    state[line.substr(3, colon - 3)] = value;
  }
  return state;
}

std::string switches(const std::vector<int32_t>& on) {
  std::string text = "[";
  for (size_t n = 0; n < on.size(); ++n) text += (n ? ", " : "") + std::to_string(on[n]);
  return text + "]";
}

std::string items(const std::vector<std::pair<int32_t, int32_t>>& held) {
  std::string text = "{";
  for (size_t n = 0; n < held.size(); ++n)
    text += (n ? ", \"" : "\"") + std::to_string(held[n].first) +
            "\": " + std::to_string(held[n].second);
  return text + "}";
}

// The party of the hero alone.
std::string hero(int level, int hp, int mp, bool dead = false) {
  return "[{\"id\": 1, \"level\": " + std::to_string(level) + ", \"hp\": " + std::to_string(hp) +
         ", \"mp\": " + std::to_string(mp) + ", \"conditions\": [" + (dead ? "1" : "") + "]}]";
}

// The board behind a shot of the doubled window: every other pixel of every other row.
std::unique_ptr<TCaldraBoard> boardOfShot(const fs::path& shot) {
  Bitmap picture;
  LoadImageFile(picture, platform::toGamePath(shot));
  auto board = std::make_unique<TCaldraBoard>();
  board->SetSize(platform::kBoardWidth, platform::kBoardHeight);
  if (picture.width() != 2 * platform::kBoardWidth || picture.bitsPerPixel() != 24) {
    ADD_FAILURE() << shot << " is no shot of the doubled window";
    return board;
  }
  for (int y = 0; y < platform::kBoardHeight; ++y) {
    const uint8_t* row = picture.row(2 * y);
    for (int x = 0; x < platform::kBoardWidth; ++x) {
      const uint8_t* bgr = row + 6 * x;
      board->FillRect({x, y, x + 1, y + 1}, CaldraRgb(bgr[2], bgr[1], bgr[0]));
    }
  }
  return board;
}

// Runs in a private home, so that the player's settings stay out of the user's, on a copy of
// the sample game, which the play saves into.
class WholeGamePlay : public ::testing::Test {
 protected:
  WholeGamePlay() { fs::copy(kSampleGame, game, fs::copy_options::recursive); }

  // Runs the runner on the copy with the game's random numbers from seed 1, on a normal start
  // in a window; answers its exit code.
  int runner(const std::string& arguments) {
    const std::string command = kRunner.string() + " --game " + game.string() + " --seed 1 " +
                                arguments + " -- '' '' Window > " + out().string() + " 2>&1";
    const int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  fs::path out() const { return temp.path() / "out.txt"; }
  std::string output() const {
    std::ifstream in(out());
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  fs::path at(int64_t frame, const char* kind) const {
    return temp.path() / (std::to_string(frame) + kind);
  }

  TempDir temp;
  ScopedEnv home{"HOME", temp.path().string()};
  ScopedEnv config{"XDG_CONFIG_HOME", (temp.path() / ".config").string()};
  const fs::path game = temp.path() / "game";
};

struct Stage {
  const char* name;
  int64_t frame;
  State want;
};

// The same frame of play after the save and after the load: the system's frame counter two
// frames past the one the save holds, the field running again after each one's fade.
constexpr int64_t kAfterTheSave = 2307;
constexpr int64_t kAfterTheLoad = 4625;

TEST_F(WholeGamePlay, EveryScenePlaysInOneRunAndTheLoadedGameGoesOnAsTheSavedOne) {
  const int32_t heldGold = kStartGold - kPotionPrice;
  const std::vector<Stage> stages{
      {"the title after the logos", 390, {{"scene", "6"}}},
      {"the name entry", 580, {{"scene", "4"}}},
      // The intro movie plays between the name and the welcome, within one frame of the
      // runner, whose frames are the game's frame waits: no shot can show it.
      {"the welcome after the intro movie",
       690,
       {{"scene", "0"},
        {"switchesOn", switches({kIntroSwitch})},
        {"gold", std::to_string(kStartGold)},
        {"items", items({{kTonic, kStartTonics}})}}},
      {"the elder answered", 980, {{"switchesOn", switches({kIntroSwitch, kElderSwitch})}}},
      {"Oswin's shop", 1100, {{"scene", "3"}}},
      {"a potion bought",
       1220,
       {{"gold", std::to_string(heldGold)},
        {"items", items({{kPotion, 1}, {kTonic, kStartTonics}})}}},
      {"the crate opened",
       1490,
       {{"switchesOn", switches({kIntroSwitch, kElderSwitch, kCrateSwitch})},
        {"items", items({{kPotion, 1}, {kHelmet, 1}, {kVigorSeed, 1}, {kTonic, kStartTonics}})}}},
      {"the menu: the seed eaten",
       1680,
       {{"scene", "1"},
        {"items", items({{kPotion, 1}, {kHelmet, 1}, {kTonic, kStartTonics}})},
        {"party", hero(1, 63, 15)}}},
      // The seed gave 5 more HP, which the skill heals at 5 MP.
      {"the menu: healed by the skill", 1810, {{"party", hero(1, 68, 10)}}},
      {"the menu: the helmet worn",
       1980,
       {{"items", items({{kPotion, 1}, {kTonic, kStartTonics}})}}},
      {"the save scene at the journal", 2240, {{"scene", "5"}}},
      {"the battle with the stones at the road's end",
       2980,
       {{"scene", "2"}, {"mapId", std::to_string(kFieldMap)}, {"x", std::to_string(kStonesX - 1)}}},
      {"game over", 4200, {{"scene", "7"}, {"party", hero(1, 0, 10, true)}}},
      {"the title after game over", 4420, {{"scene", "6"}, {"switchesOn", "[]"}}},
      {"the load scene", 4480, {{"scene", "5"}}},
      {"a battle in the tall grass south of the road",
       5250,
       {{"scene", "2"}, {"x", "7"}, {"y", "15"}}},
      // The sprite's 9 G and the slime's 5.
      {"the battle won", 6240, {{"scene", "0"}, {"gold", std::to_string(heldGold + 14)}}},
      {"the warden's battle",
       6640,
       {{"scene", "2"}, {"x", std::to_string(kWardenX)}, {"y", std::to_string(kWardenY + 1)}}},
      // The warden's 60 G, and a level.
      {"the warden beaten",
       kFrames,
       {{"scene", "0"},
        {"switchesOn",
         switches({kIntroSwitch, kElderSwitch, kWardenSwitch, kRoarSwitch, kCrateSwitch})},
        {"gold", std::to_string(heldGold + 14 + 60)},
        {"party", hero(2, 33, 10)}}},
  };
  // Pictures checked by eye once; game over shows just what the scene's own test keeps.
  struct Golden {
    int64_t frame;
    const char* name;
    std::string file;
  };
  const std::vector<Golden> goldens{
      {390, "whole-play-title", "tests/e2e/golden/whole-play-title.png"},
      {575, "whole-play-name-entry", "tests/e2e/golden/whole-play-name-entry.png"},
      {1170, "whole-play-shop", "tests/e2e/golden/whole-play-shop.png"},
      {1960, "whole-play-equipment", "tests/e2e/golden/whole-play-equipment.png"},
      {4270, "whole-play-game-over", "tests/scenes/golden/game-over.png"},
      {5300, "whole-play-battle", "tests/e2e/golden/whole-play-battle.png"},
  };

  std::string arguments = "--frames " + std::to_string(kFrames) + " --input " + kScript.string();
  for (const Stage& stage : stages)
    arguments += stage.frame == kFrames ? " --state " + at(kFrames, ".json").string()
                                        : " --state-at " + std::to_string(stage.frame) + ":" +
                                              at(stage.frame, ".json").string();
  for (const int64_t frame : {kAfterTheSave, kAfterTheLoad})
    arguments += " --state-at " + std::to_string(frame) + ":" + at(frame, ".json").string();
  for (const Golden& golden : goldens)
    arguments +=
        " --shot " + std::to_string(golden.frame) + ":" + at(golden.frame, ".png").string();
  ASSERT_EQ(runner(arguments), 0) << output();

  for (const Stage& stage : stages) {
    State state = readState(at(stage.frame, ".json"));
    for (const auto& [key, value] : stage.want)
      EXPECT_EQ(state[key], value) << stage.name << " (frame " << stage.frame << "): " << key;
  }

  EXPECT_TRUE(fs::exists(game / "Save01.qsd"));
  State saved = readState(at(kAfterTheSave, ".json"));
  State loaded = readState(at(kAfterTheLoad, ".json"));
  EXPECT_EQ(saved["scene"], "0");
  // The play's own count runs from the new game and starts again at the load; the system's
  // frame counter goes on from the saved one, so it is compared with the rest.
  EXPECT_GT(std::stoi(saved["framesSinceStart"]), 1000);
  EXPECT_EQ(loaded["framesSinceStart"], "2");
  saved.erase("framesSinceStart");
  loaded.erase("framesSinceStart");
  EXPECT_EQ(loaded, saved);

  for (const Golden& golden : goldens)
    EXPECT_EQ(compareWithGolden(*boardOfShot(at(golden.frame, ".png")), golden.name, golden.file),
              "")
        << golden.name;
}

TEST_F(WholeGamePlay, AStateAtAFrameIsTheStateARunEndingBeforeThatFrameEndsWith) {
  // Just past the welcome, where the play's clock has counted from the new game.
  const fs::path there = temp.path() / "at.json";
  const fs::path end = temp.path() / "end.json";
  ASSERT_EQ(
      runner("--frames 900 --input " + kScript.string() + " --state-at 690:" + there.string()), 0)
      << output();
  ASSERT_EQ(runner("--frames 690 --input " + kScript.string() + " --state " + end.string()), 0)
      << output();
  const State state = readState(there);
  EXPECT_EQ(state.at("switchesOn"), switches({kIntroSwitch}));
  EXPECT_EQ(state, readState(end));
}

TEST_F(WholeGamePlay, AStateAtAFrameTheGameNeverReachesIsToldAndFailsTheRun) {
  // Shutdown on the title closes the program long before frame 900.
  const fs::path input = temp.path() / "shutdown.txt";
  std::ofstream(input) << "400 up\n420 enter\n";
  const fs::path lost = at(900, ".json");
  EXPECT_EQ(runner("--frames 1000 --input " + input.string() + " --state-at 900:" + lost.string()),
            2);
  const std::string said = output();
  EXPECT_NE(said.find("no state at frame 900"), std::string::npos) << said;
  EXPECT_NE(said.find(lost.string()), std::string::npos) << said;
  EXPECT_FALSE(fs::exists(lost));
}

}  // namespace
}  // namespace fixtures
