// Name entry: the cursor's moves over the character table, the name's whole characters, and
// names typed on the sample game that its hero then bears.
#include "scenes/QS_Name.h"

#include <gtest/gtest.h>

#include "builder/SampleDatabase.h"
#include "builder/SampleGameWriter.h"
#include "media/MultiInput.h"
#include "state/QGD_System.h"
#include "state/actors/QGD_Player.h"
#include "tests/scenes/SamplePlayer.h"
#include "tests/scenes/WindowWorld.h"

namespace {

namespace lantern = builder::lantern;
using scenetest::kTestPlay;
using scenetest::SamplePlayer;

const std::string kKa = "\x82\xa9";  // か

struct MoveCase {
  int page, x, y;
  InputButtons button;
  int toX, toY;
};

TEST(NameInputWindow, TheCursorWrapsAndNeverRestsOnAnEmptyCell) {
  scenetest::WindowWorld world;
  TQelNameInputWindow window;
  window.Open();
  const std::vector<MoveCase> cases{
      {0, 0, 8, kButtonLeft, 8, 8}, {0, 6, 8, kButtonRight, 8, 8}, {0, 8, 8, kButtonRight, 0, 8},
      {0, 8, 8, kButtonLeft, 6, 8}, {0, 7, 7, kButtonDown, 6, 8},  {1, 9, 7, kButtonDown, 8, 8},
      {0, 3, 0, kButtonUp, 3, 8},   {1, 3, 8, kButtonDown, 3, 0},  {0, 9, 3, kButtonRight, 0, 3},
      {0, 0, 3, kButtonLeft, 9, 3},
  };
  for (const MoveCase& c : cases) {
    window.SetPage(c.page);
    window.SetCursor(c.x, c.y);
    GameInput->FRepeated = c.button;
    window.Update();
    EXPECT_EQ(window.FCursorX, c.toX) << c.page << " " << c.x << "," << c.y;
    EXPECT_EQ(window.FCursorY, c.toY) << c.page << " " << c.x << "," << c.y;
    EXPECT_EQ(window.FCursorWidth, window.Cell(c.toX, c.toY).starts_with('<') ? 36 : 12);
  }
}

TEST(NameViewWindow, TheNameKeepsOnlyWholeDoubleByteCharacters) {
  scenetest::WindowWorld world;
  TQelNameViewWindow window;
  window.Open();
  const std::vector<std::pair<std::string, std::string>> cases{
      {kKa + "A ", kKa},
      {"Rowan", ""},
      {kKa + kKa + "E" + std::string(1, '\0'), kKa + kKa},
      // A lead byte with nothing after it.
      {kKa + "\x82", kKa},
      {kKa + kKa + kKa + kKa + kKa + kKa, kKa + kKa + kKa + kKa + kKa + kKa},
  };
  for (const auto& [text, kept] : cases) {
    window.SetText(text);
    EXPECT_EQ(window.FText, kept) << text;
    EXPECT_EQ(window.FContentLeft, 48 + 16 * static_cast<int>(kept.size() / 2));
  }
}

class NameEntryTest : public ::testing::Test {
 protected:
  // The sample game's hero, whose name is asked for as the game starts.
  std::string heroName() const { return GamePlayer->GetHero(builder::sample::kAlex).GetName(); }

  SamplePlayer player;
};

TEST_F(NameEntryTest, TheNameTypedIsTheHerosAndTheWelcomeSaysIt) {
  player.shotAt(185);
  player.shotAt(lantern::kPlayFrom + 100);
  ASSERT_TRUE(player.play(kTestPlay, lantern::kStartScript, lantern::kPlayFrom + 110));
  EXPECT_EQ(heroName(), lantern::kStartName);
  EXPECT_EQ(GameSystem->FScene, kSceneField);
  EXPECT_EQ(player.compareWithGolden(0, "name-entry"), "");
  EXPECT_EQ(player.compareWithGolden(1, "name-welcome"), "");
}

TEST_F(NameEntryTest, SixCharactersFillTheNameASeventhBuzzesAndCancelTakesOneBack) {
  // New Game, then か six times: the cursor jumps to the confirmation. Up to "＝", refused;
  // cancel; down to the confirmation again.
  ASSERT_TRUE(player.play(kTestPlay,
                          "40 enter\n190 down\n200 enter\n210 enter\n220 enter\n230 enter\n"
                          "240 enter\n250 enter\n260 up\n270 enter\n280 escape\n290 down\n"
                          "300 enter\n",
                          360));
  EXPECT_EQ(player.timesPlayed("Buzzer.wav"), 1);
  EXPECT_EQ(heroName(), kKa + kKa + kKa + kKa + kKa);
  EXPECT_EQ(GameSystem->FScene, kSceneField);
}

TEST_F(NameEntryTest, ConfirmingNoNameShowsTheCurrentOneAndStays) {
  // Up to row 8, left past the empty cell onto the confirmation.
  ASSERT_TRUE(player.play(kTestPlay, "40 enter\n190 up\n200 left\n210 enter\n", 260));
  EXPECT_EQ(GameSystem->FScene, kSceneName);
  EXPECT_EQ(NameScene->FInputWindow->FCursorX, 8);
  // The hero's name is in letters, which a name here cannot hold.
  EXPECT_EQ(NameScene->FViewWindow->FText, "");
  EXPECT_EQ(heroName(), "Rowan");
}

TEST_F(NameEntryTest, ThePageSwitchShowsTheOtherPageAndKeepsTheCursor) {
  ASSERT_TRUE(player.play(kTestPlay, "40 enter\n190 up\n200 left\n210 left\n220 enter\n", 260));
  EXPECT_EQ(NameScene->FInputWindow->FPage, 1);
  EXPECT_EQ(NameScene->FCharPage, 1);
  EXPECT_EQ(NameScene->FInputWindow->FCursorX, 6);
  EXPECT_EQ(NameScene->FInputWindow->FCursorY, 8);
}

}  // namespace
