// The title and the game over, played on the sample game: the logos once a run and never in a
// test play, the commands, and the whole game starting over after a game over.
#include "scenes/QS_Title.h"

#include <gtest/gtest.h>

#include "builder/MapBuilder.h"
#include "builder/SampleGameWriter.h"
#include "builder/ScriptBuilder.h"
#include "scenes/QS_GameOver.h"
#include "state/QGD_System.h"
#include "state/RunFlags.h"
#include "tests/scenes/SamplePlayer.h"

namespace {

using scenetest::kTestPlay;
using scenetest::SamplePlayer;

constexpr char kTitleMusic[] = "Dawn.mid";
constexpr char kBuzzer[] = "Buzzer.wav";

class TitleTest : public ::testing::Test {
 protected:
  TitleTest() {
    player.sound.onCommand = [this](const std::string& call) {
      if (musicFrame < 0 && call.starts_with("SonrelPlayMusic(") &&
          call.find(kTitleMusic) != std::string::npos)
        musicFrame = player.frame();
    };
  }

  // Before the player, whose sound library writes it until the player goes.
  int64_t musicFrame = -1;
  SamplePlayer player;
};

struct StartCase {
  const char* name;
  std::vector<const char*> arguments;
  const char* input;
  // The reset's 20 frames, 10 black ones, then 100 a logo (40 with the decision held).
  int64_t titleFrame;
};

TEST_F(TitleTest, TheLogosShowOnceBeforeTheTitleAndNotInATestPlay) {
  const std::vector<StartCase> cases{
      {"a normal start", {"", "", "Window"}, "", 330},
      {"the decision held through the logos", {"", "", "Window"}, "0 enter 400\n", 150},
      {"a test play", {"KPDRMOTA", "", "Window"}, "", 20},
  };
  for (const StartCase& c : cases) {
    SCOPED_TRACE(c.name);
    musicFrame = -1;
    ASSERT_TRUE(player.play(c.arguments, c.input, 450));
    EXPECT_NEAR(musicFrame, c.titleFrame, 1);
    EXPECT_FALSE(ShowLogos);
    EXPECT_EQ(GameSystem->FScene, kSceneTitle);
    EXPECT_TRUE(TitleScene->FCommandWindow->IsOpen());
  }
}

TEST_F(TitleTest, TheFirstLogoAndTheTitleWithItsCommands) {
  player.shotAt(50);
  player.shotAt(420);
  ASSERT_TRUE(player.play({"", "", "Window"}, "", 430));
  EXPECT_EQ(player.compareWithGolden(0, "title-logo1"), "");
  EXPECT_EQ(player.compareWithGolden(1, "title-commands"), "");
}

TEST_F(TitleTest, ContinueWithoutASaveIsGreyAndOnlyBuzzes) {
  ASSERT_TRUE(player.play(kTestPlay, "40 down\n50 enter\n", 80));
  EXPECT_FALSE(TitleScene->FAnySave);
  EXPECT_EQ(TitleScene->FCommandWindow->FCursorIndex, TQelTitleScene::kContinue);
  EXPECT_EQ(GameSystem->FScene, kSceneTitle);
  EXPECT_EQ(player.timesPlayed(kBuzzer), 1);
}

TEST_F(TitleTest, ContinueWithASaveOpensTheLoadScene) {
  player.saveInSlots({{7, 46000.5}});
  ASSERT_TRUE(player.play(kTestPlay, "40 down\n50 enter\n", 80));
  EXPECT_TRUE(TitleScene->FAnySave);
  EXPECT_EQ(GameSystem->FScene, kSceneSaveLoad);
}

TEST_F(TitleTest, ShutdownEndsTheProgram) {
  ASSERT_TRUE(player.play(kTestPlay, "40 up\n50 enter\n", 400));
  EXPECT_LT(player.frame(), 100);
}

TEST_F(TitleTest, WithoutItsPictureTheTitleStillOpensWhenItIsHidden) {
  std::filesystem::remove(player.game.gameDir() / "Title" / "Lantern.png");
  ASSERT_TRUE(player.play(kTestPlay, "", 60));
  EXPECT_TRUE(TitleScene->FCommandWindow->IsOpen());
  EXPECT_EQ(TitleScene->FCommandWindow->FY, 88);
  EXPECT_EQ(musicFrame, -1);
}

// A village whose first step ends the game.
void loseAtOnce(SamplePlayer& player) {
  TQelMap village(builder::lantern::kVillageMap);
  builder::fillWithEveryTileKind(village, 20, 15);
  TQelEventPageItem& page = builder::addEvent(village, 1, 1, "").FPages.PageAt(0);
  page.FTrigger = 3;
  page.FScript = builder::Script({{12420, 0}});
  builder::writeMap(player.game, builder::lantern::kVillageMap, village);
}

struct GameOverCase {
  const char* name;
  const char* input;
  uint8_t scene;
};

TEST_F(TitleTest, AKeyAfterTheGameOverFadeStartsTheGameOverFromTheTitle) {
  loseAtOnce(player);
  // New Game at 40; the field has faded in by 150 and out again by 190; the picture fades in
  // over the next 100 frames.
  const std::vector<GameOverCase> cases{
      {"a press during the fade", "40 enter\n250 enter\n", kSceneGameOver},
      {"a press after it", "40 enter\n320 enter\n", kSceneTitle},
  };
  player.shotAt(310);
  for (const GameOverCase& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(player.play(kTestPlay, c.input, 500));
    EXPECT_EQ(GameSystem->FScene, c.scene);
  }
  EXPECT_TRUE(TitleScene->FFresh);
  EXPECT_EQ(player.compareWithGolden(0, "game-over"), "");
}

}  // namespace
