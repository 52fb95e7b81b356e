// Plays the sample game through the headless runner, as a person would from the
// command line.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "builder/ImageWriter.h"
#include "builder/SampleGameWriter.h"
#include "data/FileHeaders.h"
#include "media/Bitmap.h"
#include "media/ImageFile.h"
#include "platform/CodePage.h"
#include "platform/GamePath.h"
#include "tests/fixtures/ScopedEnv.h"
#include "tests/fixtures/TempDir.h"

namespace fixtures {
namespace {

namespace fs = std::filesystem;
using namespace builder::lantern;

const fs::path kRunner = fs::path(QM_BINARY_DIR) / "bin" / "HeadlessRun";
const fs::path kSampleGame = fs::path(QM_BINARY_DIR) / "sample-game";

// A run in a private home, so that the player's settings stay out of the
// user's.
class SamplePlay : public ::testing::Test {
 protected:
  // Runs the runner with these arguments; answers its exit code. The game's random numbers
  // start from seed 1 unless the arguments give another, so the wandering villagers that may
  // stand in a walk's way stand there in every run.
  int runner(const std::string& arguments) {
    const std::string command = kRunner.string() + " --game " + kSampleGame.string() +
                                " --seed 1 " + arguments + " > " +
                                (temp.path() / "out.txt").string() + " 2>&1";
    const int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  std::string output() const { return text(temp.path() / "out.txt"); }
  static std::string text(const fs::path& file) {
    std::ifstream in(file);
    std::ostringstream all;
    all << in.rdbuf();
    return all.str();
  }
  // The integer of a top-level key of the state.
  static int field(const std::string& json, const std::string& key) {
    const std::string label = "\"" + key + "\": ";
    const size_t at = json.find(label);
    if (at == std::string::npos) {
      ADD_FAILURE() << "no " << key << " in " << json;
      return -1;
    }
    return std::stoi(json.substr(at + label.size()));
  }

  TempDir temp;
  ScopedEnv home{"HOME", temp.path().string()};
  ScopedEnv config{"XDG_CONFIG_HOME", (temp.path() / ".config").string()};
};

TEST_F(SamplePlay, TheHeroReadsTheWelcomeThenWalksThroughTheGateToTheField) {
  const fs::path input = temp.path() / "walk.txt";
  std::ofstream(input) << afterTheStart(
      "# close the welcome (its text may still be typing)\n"
      "120 enter\n150 enter\n180 enter\n210 enter\n"
      "# along the square, down onto the road, east to the gate\n"
      "260 right 40\n310 down 6\n330 right 140\n");
  const fs::path state = temp.path() / "state.json";
  const fs::path shot = temp.path() / "field.png";
  ASSERT_EQ(runner("--frames 880 --input " + input.string() + " --state " + state.string() +
                   " --shot 870:" + shot.string() + " -- KPDRMOTA HideTitle Window"),
            0)
      << output();
  const std::string json = text(state);
  EXPECT_EQ(field(json, "scene"), 0) << json;
  EXPECT_EQ(field(json, "mapId"), kFieldMap) << json;
  EXPECT_GT(field(json, "x"), kFieldArrivalX - 1) << json;
  EXPECT_EQ(field(json, "y"), kFieldArrivalY) << json;
  EXPECT_EQ(field(json, "gold"), kStartGold) << json;
  EXPECT_NE(json.find("\"switchesOn\": [" + std::to_string(kIntroSwitch) + "]"), std::string::npos)
      << json;
  EXPECT_GT(field(json, "framesSinceStart"), 300) << json;
  EXPECT_EQ(builder::readFile(shot).size() > 0, true);
}

// Walks from the square to an event, talks and answers; the state shows what the event did.
struct Errand {
  const char* name;
  const char* walk;
  int frames;
  int gold;
  const char* items;
  const char* switches;
  int members;
};

// The party's members in the state.
int memberCount(const std::string& json) {
  int count = 0;
  for (size_t at = json.find("\"level\""); at != std::string::npos;
       at = json.find("\"level\"", at + 1))
    ++count;
  return count;
}

TEST_F(SamplePlay, TheChestsTheInnTheElderTheShopAndTheGuardDoWhatTheySay) {
  const std::string welcome = "120 enter\n150 enter\n180 enter\n210 enter\n";
  const std::vector<Errand> errands{
      {"chest",
       "260 right 28\n300 down 4\n320 right 60\n400 down 44\n460 left 20\n500 up 20\n"
       "540 right 1\n560 enter\n620 enter\n650 enter\n680 enter\n",
       720, kStartGold + 50, "\"items\": {\"1\": 2, \"15\": 3}", "[1, 3]", 1},
      {"inn",
       "260 up 20\n300 right 4\n320 up 2\n340 enter\n400 enter\n440 enter\n460 enter\n"
       "520 enter\n700 enter\n740 enter\n780 enter\n",
       900, kStartGold - kInnPrice, "\"items\": {\"15\": 3}", "[1]", 1},
      // Up onto the row of the elder, left until he stands in the way; talk, answer the first
      // choice and close his reply: what follows the choice turns his switch on.
      {"elder", "270 up 1\n300 left 50\n380 enter\n460 enter\n540 enter\n", 700, kStartGold,
       "\"items\": {\"15\": 3}", "[1, 2]", 1},
      // Up to Oswin; three potions bought, one sold back at half its price.
      {"shop",
       "260 up 15\n290 left 55\n360 up 1\n380 enter\n420 enter\n440 enter\n460 right\n"
       "470 right\n480 enter\n540 escape\n560 down\n570 enter\n590 enter\n610 enter\n"
       "670 escape\n690 escape\n",
       760, kStartGold - 3 * kPotionPrice + kPotionPrice / 2, "\"items\": {\"1\": 2, \"15\": 3}",
       "[1]", 1},
      // Up onto the road, west past the journal and the elder, down to the crate; from the menu
      // the seed is eaten and the helmet put on.
      {"crate",
       "260 up 15\n290 left 71\n370 down 39\n420 down 1\n440 enter\n500 enter\n550 escape\n"
       "580 enter\n"
       "600 right\n610 enter\n630 enter\n650 escape\n670 escape\n690 down\n700 down\n"
       "710 enter\n730 enter\n750 down\n760 down\n770 down\n780 enter\n800 enter\n"
       "820 escape\n840 escape\n",
       890, kStartGold, "\"items\": {\"15\": 3}", "[1, 7]", 1},
      {"guard", "260 right 79\n350 right 1\n370 enter\n450 enter\n480 enter\n540 enter\n", 620,
       kStartGold, "\"items\": {\"15\": 3}", "[1, 6]", 2},
  };
  for (const Errand& errand : errands) {
    const fs::path input = temp.path() / (std::string(errand.name) + ".txt");
    std::ofstream(input) << afterTheStart(welcome + errand.walk);
    const fs::path state = temp.path() / (std::string(errand.name) + ".json");
    ASSERT_EQ(
        runner("--frames " + std::to_string(errand.frames + kPlayFrom) + " --input " +
               input.string() + " --state " + state.string() + " -- KPDRMOTA HideTitle Window"),
        0)
        << output();
    const std::string json = text(state);
    EXPECT_EQ(field(json, "mapId"), kVillageMap) << errand.name << json;
    EXPECT_EQ(field(json, "gold"), errand.gold) << errand.name << json;
    EXPECT_NE(json.find(errand.items), std::string::npos) << errand.name << json;
    EXPECT_NE(json.find(std::string("\"switchesOn\": ") + errand.switches), std::string::npos)
        << errand.name << json;
    EXPECT_EQ(memberCount(json), errand.members) << errand.name << json;
  }
}

TEST_F(SamplePlay, QuittingFromTheMenuStartsTheGameAfresh) {
  const fs::path input = temp.path() / "quit.txt";
  std::ofstream(input) << afterTheStart(
      "120 enter\n150 enter\n180 enter\n210 enter\n260 right 16\n"
      "# the menu, its last command, then yes; the title comes back, and New Game\n"
      "300 escape\n330 up\n350 enter\n380 enter\n480 enter\n");
  const fs::path state = temp.path() / "state.json";
  ASSERT_EQ(runner("--frames " + std::to_string(kPlayFrom + 560) + " --input " + input.string() +
                   " --state " + state.string() + " -- KPDRMOTA HideTitle Window"),
            0)
      << output();
  const std::string json = text(state);
  // A new game: the welcome not read yet, the hero at the start.
  EXPECT_EQ(field(json, "scene"), 0) << json;
  EXPECT_LT(field(json, "framesSinceStart"), 100) << json;
  EXPECT_EQ(field(json, "x"), kStartX) << json;
  EXPECT_NE(json.find("\"switchesOn\": []"), std::string::npos) << json;
}

// Presses decision every 20 frames from that frame on: fight, attack, the first monster, and
// every message page.
std::string attackEveryTurn(int from, int until) {
  std::string script;
  for (int frame = from; frame < until; frame += 20) script += std::to_string(frame) + " enter\n";
  return script;
}

TEST_F(SamplePlay, EachMonsterGroupFightsABattleTestToItsEnd) {
  const fs::path input = temp.path() / "attack.txt";
  std::ofstream(input) << attackEveryTurn(100, 6000);
  for (int32_t group : {kSlimeGroup, kBatGroup, kSpriteGroup, kWardenGroup}) {
    const fs::path state = temp.path() / ("group" + std::to_string(group) + ".json");
    ASSERT_EQ(runner("--frames 6000 --input " + input.string() + " --state " + state.string() +
                     " -- BattleTest x Window " + std::to_string(group)),
              0)
        << output();
    // The battle test closes the program once the battle is over.
    const std::string json = text(state);
    EXPECT_EQ(field(json, "scene"), 7) << group << json;
  }
}

TEST_F(SamplePlay, TheWardenOnTheNorthRoadFightsRoarsAtHalfHealthAndFalls) {
  const fs::path input = temp.path() / "warden.txt";
  std::ofstream(input) << afterTheStart(
      "120 enter\n150 enter\n180 enter\n210 enter\n"
      "# to the field, east along the road, north to the warden; talk\n"
      "260 right 40\n310 down 6\n330 right 140\n500 right 110\n640 up 70\n"
      "720 enter\n" +
      attackEveryTurn(760, 2800));
  const fs::path state = temp.path() / "state.json";
  ASSERT_EQ(runner("--frames " + std::to_string(2900 + kPlayFrom) + " --input " + input.string() +
                   " --state " + state.string() + " -- KPDRMOTA HideTitle Window"),
            0)
      << output();
  const std::string json = text(state);
  EXPECT_EQ(field(json, "scene"), 0) << json;
  EXPECT_EQ(field(json, "mapId"), kFieldMap) << json;
  EXPECT_EQ(field(json, "gold"), kStartGold + 60) << json;
  const std::string switches = "[" + std::to_string(kIntroSwitch) + ", " +
                               std::to_string(kWardenSwitch) + ", " + std::to_string(kRoarSwitch) +
                               "]";
  EXPECT_NE(json.find("\"switchesOn\": " + switches), std::string::npos) << json;
  EXPECT_NE(json.find("\"level\": 2"), std::string::npos) << json;
}

TEST_F(SamplePlay, ThousandsOfRandomFramesEndCleanly) {
  const fs::path state = temp.path() / "state.json";
  ASSERT_EQ(runner("--frames 3000 --random 11 --state " + state.string() +
                   " -- KPDRMOTA HideTitle Window"),
            0)
      << output();
  EXPECT_GE(field(text(state), "frameCounter"), 0);
}

// The runner says the system's message once, in UTF-8, naming the file that failed.
TEST_F(SamplePlay, AFaultInTheGameDataEndsWithTheSystemsMessage) {
  const fs::path broken = temp.path() / "broken";
  fs::copy(kSampleGame, broken, fs::copy_options::recursive);
  builder::writeFile(broken / "QLM_RT.qdb", {'n', 'o', 't', ' ', 'a', ' ', 'd', 'b'});
  const std::string command = kRunner.string() + " --game " + broken.string() +
                              " --frames 100 -- KPDRMOTA HideTitle Window > " +
                              (temp.path() / "out.txt").string() + " 2>&1";
  const int status = std::system(command.c_str());
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << output();
  const std::string text = platform::cp932ToUtf8(EHeaderError::kText);
  const std::string out = output();
  EXPECT_NE(out.find(text + ": " + platform::toGamePath(fs::absolute(broken)) + "\\QLM_RT.qdb\n"),
            std::string::npos)
      << out;
  EXPECT_EQ(out.find(text), out.rfind(text)) << out;
}

// The welcome message read and closed, after which the party stands free at its start.
constexpr char kWelcome[] = "120 enter\n150 enter\n180 enter\n210 enter\n";
constexpr char kTestPlay[] = " -- KPDRMOTA HideTitle Window";

TEST_F(SamplePlay, TheStateAtFrameNHoldsExactlyThePressesBeforeN) {
  // One frame of the right arrow turns the party east and starts its step.
  for (const int press : {240, 299}) {
    const fs::path input = temp.path() / "step.txt";
    std::ofstream(input) << afterTheStart(std::string(kWelcome) + std::to_string(press) +
                                          " right\n");
    for (const int64_t frames : {press + kPlayFrom, press + kPlayFrom + 1}) {
      const fs::path state = temp.path() / "state.json";
      ASSERT_EQ(runner("--frames " + std::to_string(frames) + " --input " + input.string() +
                       " --state " + state.string() + kTestPlay),
                0)
          << output();
      const std::string json = text(state);
      const bool seen = frames > press + kPlayFrom;
      EXPECT_EQ(field(json, "direction"), seen ? 1 : 2) << press << " in " << frames << json;
      EXPECT_EQ(field(json, "x"), kStartX + (seen ? 1 : 0)) << press << " in " << frames << json;
    }
  }
}

TEST_F(SamplePlay, AfterTheIntroMovieF9OpensTheDebugSceneWhereASwitchIsTurnedOn) {
  const fs::path input = temp.path() / "debug.txt";
  // Into the right list, down to switch 2, turn it on.
  std::ofstream(input) << afterTheStart(std::string(kWelcome) +
                                        "260 f9\n300 enter\n330 down\n360 enter\n");
  const fs::path state = temp.path() / "state.json";
  ASSERT_EQ(runner("--frames " + std::to_string(420 + kPlayFrom) + " --input " + input.string() +
                   " --state " + state.string() + kTestPlay),
            0)
      << output();
  const std::string json = text(state);
  EXPECT_EQ(field(json, "scene"), 8) << json;
  EXPECT_NE(json.find("\"switchesOn\": [" + std::to_string(kIntroSwitch) + ", " +
                      std::to_string(kElderSwitch) + "]"),
            std::string::npos)
      << json;
}

TEST_F(SamplePlay, TwoRunsWithTheSameSeedAndInputShowTheSamePictures) {
  const fs::path input = temp.path() / "walk.txt";
  std::ofstream(input) << afterTheStart(std::string(kWelcome) + "260 up 20\n300 right 30\n");
  // The villagers wander at random.
  const auto pictures = [&](int seed, const std::string& name) {
    const fs::path early = temp.path() / (name + "-early.png");
    const fs::path late = temp.path() / (name + "-late.png");
    EXPECT_EQ(runner("--frames " + std::to_string(700 + kPlayFrom) + " --input " + input.string() +
                     " --seed " + std::to_string(seed) + " --shot " +
                     std::to_string(300 + kPlayFrom) + ":" + early.string() + " --shot " +
                     std::to_string(650 + kPlayFrom) + ":" + late.string() + kTestPlay),
              0)
        << output();
    return std::vector<builder::Bytes>{builder::readFile(early), builder::readFile(late)};
  };
  const std::vector<builder::Bytes> first = pictures(5, "first");
  EXPECT_EQ(pictures(5, "again"), first);
  EXPECT_NE(pictures(6, "other"), first) << "the seed is what the wandering follows";
}

bool black(const fs::path& picture) {
  Bitmap bitmap;
  LoadImageFile(bitmap, platform::toGamePath(picture));
  for (int y = 0; y < bitmap.height(); ++y) {
    const uint8_t* row = bitmap.row(y);
    if (std::any_of(row, row + bitmap.rowBytes(), [](uint8_t byte) { return byte != 0; }))
      return false;
  }
  return true;
}

TEST_F(SamplePlay, TheInnsRestLastsItsTuneAsInTheWindow) {
  const fs::path input = temp.path() / "inn.txt";
  std::ofstream(input) << afterTheStart(
      std::string(kWelcome) +
      "260 up 20\n300 right 4\n320 up 2\n340 enter\n400 enter\n440 enter\n");
  // The screen is black from the end of the fade-out to the start of the fade-in.
  std::string shots;
  for (int64_t frame = 400 + kPlayFrom; frame <= 1000 + kPlayFrom; frame += 5)
    shots += " --shot " + std::to_string(frame) + ":" +
             (temp.path() / (std::to_string(frame) + ".png")).string();
  ASSERT_EQ(runner("--frames " + std::to_string(1001 + kPlayFrom) + " --input " + input.string() +
                   shots + kTestPlay),
            0)
      << output();
  int blackFrames = 0;
  for (int64_t frame = 400 + kPlayFrom; frame <= 1000 + kPlayFrom; frame += 5)
    if (black(temp.path() / (std::to_string(frame) + ".png"))) blackFrames += 5;
  // The inn's tune, 8 beats of 0.65 s, lasts 312 frames; a fixed limit ends it at 600.
  EXPECT_GE(blackFrames, 305);
  EXPECT_LE(blackFrames, 330);
}

TEST_F(SamplePlay, AShotThatCannotBeWrittenIsToldOnceAndTheRunGoesOn) {
  const fs::path lost = temp.path() / "no-such-folder" / "lost.png";
  const fs::path kept = temp.path() / "kept.png";
  const fs::path state = temp.path() / "state.json";
  EXPECT_EQ(runner("--frames 120 --shot 50:" + lost.string() + " --shot 60:" + kept.string() +
                   " --state " + state.string() + kTestPlay),
            2);
  const std::string said = output();
  const size_t told = said.find(lost.string());
  ASSERT_NE(told, std::string::npos) << said;
  EXPECT_EQ(said.find(lost.string(), told + 1), std::string::npos) << said;
  EXPECT_FALSE(builder::readFile(kept).empty());
  // Nobody chose New Game: the title still waits.
  EXPECT_EQ(field(text(state), "scene"), 6);
}

TEST_F(SamplePlay, AfterALoadThePlayCountsFromTheLoad) {
  const fs::path copy = temp.path() / "game";
  fs::copy(kSampleGame, copy, fs::copy_options::recursive);
  const fs::path input = temp.path() / "load.txt";
  std::ofstream(input) << afterTheStart(std::string(kWelcome) +
                                        "# the journal west of the start: save in slot 1\n"
                                        "260 left\n280 enter\n340 enter\n400 enter\n"
                                        "# reset, then Continue and the newest slot\n"
                                        "540 f12 3\n620 down\n630 enter\n700 enter\n");
  const fs::path state = temp.path() / "state.json";
  const std::string command = kRunner.string() + " --game " + copy.string() + " --frames " +
                              std::to_string(900 + kPlayFrom) + " --input " + input.string() +
                              " --state " + state.string() + kTestPlay + " > " +
                              (temp.path() / "out.txt").string() + " 2>&1";
  const int status = std::system(command.c_str());
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << output();
  const std::string json = text(state);
  EXPECT_EQ(field(json, "scene"), 0) << json;
  EXPECT_TRUE(fs::exists(copy / "Save01.qsd"));
  // The system's counter goes on from the save; the play from the load, some 90 frames back.
  EXPECT_LT(field(json, "framesSinceStart"), 150) << json;
  EXPECT_GT(field(json, "frameCounter"), field(json, "framesSinceStart") + 300) << json;
}

TEST_F(SamplePlay, ABadCommandLineIsRefusedWithTheUsage) {
  EXPECT_EQ(runner("--frames nine"), 2);
  EXPECT_NE(output().find("usage: HeadlessRun"), std::string::npos) << output();
  // The player's arguments are read as the player reads them.
  EXPECT_EQ(runner("--frames 10 -- --windowed"), 2);
  EXPECT_NE(output().find("unknown option --windowed"), std::string::npos) << output();
}

}  // namespace
}  // namespace fixtures
