// The save and load scene on the sample game: saving at the journal, loading from the title
// with everything as it was, the slots as their headers show them, scrolling, and saves that
// cannot be written or read.
#include "scenes/QS_SaveLoad.h"

#include <gtest/gtest.h>

#include <map>

#include "builder/ImageWriter.h"
#include "builder/SampleGameWriter.h"
#include "scenes/QS_Title.h"
#include "state/QGD_SaveData.h"
#include "state/QGD_System.h"
#include "state/world/QGD_Party.h"
#include "tests/fixtures/GameState.h"
#include "tests/fixtures/ScopedGlobal.h"
#include "tests/scenes/SamplePlayer.h"

namespace {

namespace lantern = builder::lantern;
using scenetest::kTestPlay;
using scenetest::SamplePlayer;
using Chunks = std::map<int32_t, std::vector<uint8_t>>;

constexpr char kBuzzer[] = "Buzzer.wav";
constexpr double kSaveTime = 46000.5;
// The welcome read, then the journal west of the start read and closed: the save scene opens
// on the last save slot, 1.
constexpr char kToTheJournal[] =
    "120 enter\n150 enter\n180 enter\n210 enter\n260 left\n280 enter\n340 enter\n";
// From the title of a test play to the load scene.
constexpr char kContinue[] = "40 down\n50 enter\n";

class SaveLoadTest : public ::testing::Test {
 protected:
  // Before the player, whose sound library writes them until the player goes.
  Chunks saved, loaded;
  SamplePlayer player;
};

TEST_F(SaveLoadTest, TheJournalSavesSlot3AndTheTitleLoadsItBackRecordByRecord) {
  bool reading = false;
  // The state as the save writes it, with the scene the load goes on in, and as the load leaves
  // it before the field goes on.
  const fixtures::ScopedGlobal<std::function<double()>> clock(SaveClock, [&] {
    if (!reading && GameSystem->FScene == kSceneSaveLoad && saved.empty()) {
      reading = true;
      GameSystem->FScene = kSceneField;
      saved = fixtures::saveChunks();
      GameSystem->FScene = kSceneSaveLoad;
      reading = false;
    }
    return kSaveTime;
  });
  const int64_t loadFrame = 700 + lantern::kPlayFrom;
  player.sound.onCommand = [&](const std::string& call) {
    if (loaded.empty() && player.frame() > loadFrame && GameSystem->FScene == kSceneField &&
        call.starts_with("SonrelPlayMusic("))
      loaded = fixtures::saveChunks();
  };
  const std::string input =
      lantern::afterTheStart(std::string(kToTheJournal) +
                             "# slot 3, saved; a walk east; the whole game reset\n"
                             "380 down\n390 down\n400 enter\n460 right 30\n540 f12 3\n"
                             "# Continue on the title, then the newest slot\n"
                             "620 down\n630 enter\n700 enter\n");
  ASSERT_TRUE(player.play(kTestPlay, input, 820 + lantern::kPlayFrom));
  ASSERT_FALSE(saved.empty());
  ASSERT_FALSE(loaded.empty()) << "no load by frame " << player.frame();
  EXPECT_EQ(GameSystem->FScene, kSceneField);
  EXPECT_EQ(GameSystem->FLastSaveSlot, 3);
  EXPECT_EQ(GameSystem->FSaveCount, 1);
  ASSERT_EQ(loaded.size(), saved.size());
  for (const auto& [id, bytes] : saved) EXPECT_EQ(loaded.at(id), bytes) << "chunk " << id;
  EXPECT_TRUE(std::filesystem::exists(player.saveFile(3)));
}

TEST_F(SaveLoadTest, ASaveThatCannotBeWrittenBuzzesAndTheSceneStaysForAnotherSlot) {
  // A folder where slot 3's file would go: the save cannot replace it.
  std::filesystem::create_directories(player.saveFile(3) / "kept");
  const std::string input =
      lantern::afterTheStart(std::string(kToTheJournal) + "380 down\n390 down\n400 enter\n");
  ASSERT_TRUE(player.play(kTestPlay, input, 460 + lantern::kPlayFrom));
  EXPECT_EQ(GameSystem->FScene, kSceneSaveLoad);
  EXPECT_EQ(player.timesPlayed(kBuzzer), 1);
  EXPECT_EQ(GameSystem->FSaveCount, 0);
  EXPECT_EQ(GameSystem->FLastSaveSlot, 1);

  ASSERT_TRUE(player.play(kTestPlay,
                          lantern::afterTheStart(std::string(kToTheJournal) +
                                                 "380 down\n390 down\n400 enter\n420 down\n"
                                                 "430 enter\n"),
                          500 + lantern::kPlayFrom));
  EXPECT_EQ(GameSystem->FScene, kSceneField);
  EXPECT_EQ(GameSystem->FLastSaveSlot, 4);
  EXPECT_EQ(GameSystem->FSaveCount, 1);
  EXPECT_TRUE(std::filesystem::exists(player.saveFile(4)));
  EXPECT_TRUE(std::filesystem::is_directory(player.saveFile(3) / "kept"));
}

TEST_F(SaveLoadTest, ALastSaveSlotOutOfRangeStartsTheSaveOnTheNearestSlot) {
  // A save file can hold any number there.
  for (const auto& [last, selected] :
       std::vector<std::pair<int32_t, int32_t>>{{0, 1}, {-7, 1}, {16, 15}, {99, 15}}) {
    const int32_t lastSlot = last;
    player.onFrame = [lastSlot](int64_t frame) {
      if (frame == lantern::kPlayFrom) GameSystem->FLastSaveSlot = lastSlot;
    };
    ASSERT_TRUE(
        player.play(kTestPlay, lantern::afterTheStart(kToTheJournal), 380 + lantern::kPlayFrom));
    ASSERT_EQ(GameSystem->FScene, kSceneSaveLoad) << last;
    EXPECT_EQ(SaveFileScene->FSelected, selected) << last;
    EXPECT_EQ(SaveFileScene->FTopSlot, std::max(1, selected - 2)) << last;
  }
}

TEST_F(SaveLoadTest, TheLoadSceneShowsEachSaveFromItsHeader) {
  player.saveInSlots({{1, kSaveTime}, {2, kSaveTime + 1}});
  player.shotAt(110);
  ASSERT_TRUE(player.play(kTestPlay, kContinue, 120));
  ASSERT_EQ(GameSystem->FScene, kSceneSaveLoad);
  EXPECT_FALSE(SaveFileScene->FSaveMode);
  EXPECT_EQ(SaveFileScene->FSelected, 2);
  EXPECT_EQ(SaveFileScene->FTopSlot, 1);
  EXPECT_EQ(SaveFileScene->FSlotWindows[0]->FSaveTime, kSaveTime);
  EXPECT_EQ(SaveFileScene->FSlotWindows[2]->FSaveTime, 0);
  EXPECT_EQ(player.compareWithGolden(0, "load-slots"), "");
}

struct SelectionCase {
  const char* name;
  std::vector<std::pair<int32_t, double>> saves;
  int32_t selected, top;
};

TEST_F(SaveLoadTest, LoadingStartsOnTheNewestSaveInTheThirdPlaceWherePossible) {
  const std::vector<SelectionCase> cases{
      {"the later slot newer", {{4, kSaveTime}, {9, kSaveTime + 1}}, 9, 7},
      {"the earlier slot newer", {{4, kSaveTime + 1}, {9, kSaveTime}}, 4, 2},
      {"equal times", {{9, kSaveTime}, {4, kSaveTime}}, 4, 2},
      {"the last slot", {{15, kSaveTime}}, 15, 13},
  };
  for (const SelectionCase& c : cases) {
    SCOPED_TRACE(c.name);
    for (int32_t slot = 1; slot <= 15; ++slot) std::filesystem::remove(player.saveFile(slot));
    player.saveInSlots(c.saves);
    ASSERT_TRUE(player.play(kTestPlay, kContinue, 120));
    EXPECT_EQ(SaveFileScene->FSelected, c.selected);
    EXPECT_EQ(SaveFileScene->FTopSlot, c.top);
  }
}

TEST_F(SaveLoadTest, MovingPastTheThirdPlaceScrollsForEightFramesThatTakeNoInput) {
  player.saveInSlots({{1, kSaveTime}});
  int scrollFrames = 0;
  player.onFrame = [&](int64_t) {
    if (SaveFileScene && SaveFileScene->FScrollOffset != 0) ++scrollFrames;
  };
  ASSERT_TRUE(player.play(kTestPlay,
                          std::string(kContinue) + "100 down\n110 down\n120 down\n"
                                                   "122 down\n140 up\n",
                          160));
  EXPECT_EQ(scrollFrames, 8);
  EXPECT_EQ(SaveFileScene->FSelected, 3);
  EXPECT_EQ(SaveFileScene->FTopSlot, 2);
}

TEST_F(SaveLoadTest, ADamagedSaveShowsAsEmptyAndTheOthersStillLoad) {
  player.saveInSlots({{1, kSaveTime}, {2, kSaveTime + 1}});
  builder::writeFile(player.saveFile(1), {'n', 'o', 't', ' ', 'a', ' ', 's', 'a', 'v', 'e'});
  // Slot 3: slot 2's header, its records cut off.
  builder::Bytes cut = builder::readFile(player.saveFile(2));
  cut.resize(cut.size() / 2);
  builder::writeFile(player.saveFile(3), cut);
  double shownTime = -1;
  player.onFrame = [&](int64_t frame) {
    if (frame == 110) shownTime = SaveFileScene->FSlotWindows[0]->FSaveTime;
  };
  // Slot 3 is chosen and refused; the slots show again, on the newest, slot 2, which loads.
  ASSERT_TRUE(
      player.play(kTestPlay, std::string(kContinue) + "120 down\n130 enter\n300 enter\n", 420));
  EXPECT_EQ(shownTime, 0);
  EXPECT_EQ(player.timesPlayed(kBuzzer), 1);
  EXPECT_EQ(GameSystem->FScene, kSceneField);
  EXPECT_EQ(GameParty->FMapId, lantern::kVillageMap);
}

}  // namespace
