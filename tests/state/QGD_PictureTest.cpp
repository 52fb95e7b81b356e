/*
 * Checks the pictures shown over the map: moving, scrolling with the map, turning, waving, drawing
 * and saving. The fixture writes the test images into a temporary game and gives each test a 320 x
 * 240 board. A test shows a picture in one of the slots of GamePicture, may move it, and runs
 * Update once per frame; it then reads the item's fields or draws to the board and looks at
 * pixels. The screen's flash and shake come in through the shared GameScreen.
 */
#include "state/world/QGD_Picture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <vector>

#include "builder/EffectsBuilder.h"
#include "state/world/QGD_Screen.h"
#include "tests/fixtures/GameBuilder.h"
#include "tests/fixtures/GameState.h"
#include "tests/fixtures/GoldenPicture.h"
#include "tests/fixtures/RecordBytes.h"

namespace {

using Item = TQelgPictureItem;

// Holds the game files, the global state and a board for one test. The helpers show and moveTo
// fill in plain values for zoom, transparency and tone, so a test names just what it is about.
class Picture : public ::testing::Test {
 protected:
  Picture() {
    builder::writeEffectPictures(game);
    board.SetSize(320, 240);
  }

  Item& picture(int32_t id) { return GamePicture->GetItem(id); }
  // Shows the card at (x, y), untinted, opaque, with colour 0 transparent.
  Item& show(int32_t id, double x, double y, bool fixed = false, int32_t effect = 0,
             int32_t power = 0) {
    Item& item = picture(id);
    item.Show(builder::kCardName, x, y, fixed, 100, 0, true, 100, 100, 100, 100, effect, power);
    return item;
  }
  // Moves to (x, y) without changing anything else.
  static void moveTo(Item& item, double x, double y, int32_t frames, int32_t effect = 0,
                     int32_t power = 0) {
    // Sends the same zoom, transparency and tone that show uses, so these stay put for a picture
    // shown that way. The effect defaults to 0, which switches off a rotation unless the caller
    // passes one.
    item.Move(x, y, 100, 0, 100, 100, 100, 100, effect, power, frames);
  }
  // Runs the given number of updates and collects the chosen field after each, so the first value
  // is the one after the first update.
  std::vector<double> updates(Item& item, int count, double Item::*field) {
    std::vector<double> values;
    for (int i = 0; i < count; ++i) {
      item.Update();
      values.push_back(item.*field);
    }
    return values;
  }

  // Members are destroyed in reverse order, so the game with its files outlives the state and the
  // board.
  fixtures::GameBuilder game;
  fixtures::GameState state;
  TCaldraBoard board;
};

TEST_F(Picture, AMoveSharesTheWayEquallyOverItsFrames) {
  Item& item = show(1, 0, 10);
  item.Move(100, 50, 200, 40, 0, 50, 100, 100, 0, 0, 4);
  // The way of 100 over 4 frames gives 25 per update; the fifth update must not go past the
  // target.
  EXPECT_EQ(updates(item, 5, &Item::FX), (std::vector<double>{25, 50, 75, 100, 100}));
  EXPECT_EQ(item.FY, 50);
  EXPECT_EQ(item.FZoom, 200);
  EXPECT_EQ(item.FTransparency, 40);
  EXPECT_EQ(item.FRed, 0);
  EXPECT_EQ(item.FGreen, 50);
}

TEST_F(Picture, APictureFixedToTheMapKeepsTheScrollInItsTargets) {
  Item& item = show(1, 50, 80, true);
  Item& loose = show(2, 50, 80);
  // The view scrolled right by ten pixels: the map calls the left shift.
  GamePicture->ShiftAllLeft(160);
  // Shifts come in sixteenths of a pixel: 160 is 10 pixels and 32 is 2, which takes the picture
  // from (50, 80) to (40, 82).
  GamePicture->ShiftAllDown(32);
  EXPECT_EQ(item.FX, 40);
  EXPECT_EQ(item.FY, 82);
  EXPECT_EQ(loose.FX, 50);
  moveTo(item, 100, 80, 0);
  // The target is the given place plus the scroll so far: 100 - 10 = 90 and 80 + 2 = 82. A picture
  // that is not fixed to the map takes its target as given.
  EXPECT_EQ(item.FTargetX, 90);
  EXPECT_EQ(item.FTargetY, 82);
  // A second move counts the scroll once, not the first move's way as well.
  moveTo(item, 150, 80, 0);
  EXPECT_EQ(item.FTargetX, 140);
  GamePicture->ShiftAllLeft(160);
  moveTo(item, 150, 60, 0);
  // Two shifts of 10 pixels make 20, so 150 becomes 130.
  EXPECT_EQ(item.FTargetX, 130);
  EXPECT_EQ(item.FTargetY, 62);
  moveTo(loose, 150, 60, 0);
  EXPECT_EQ(loose.FTargetX, 150);
}

// One row gives the effect and power a picture is shown with, those its move asks for, and what
// the item holds right after the move, before any update. Effect 1 is the rotation and 2 the wave.
struct EffectCase {
  const char* what;
  int32_t shownEffect, shownPower, moveEffect, movePower;
  int32_t effect;
  double power;
  int32_t targetPower;
};

TEST_F(Picture, AMoveChangesTheEffectByTheTransitionRules) {
  const std::vector<EffectCase> cases{
      {"no effect stores no power", 0, 5, 0, 0, 0, 0, 0},
      {"a still picture does not start turning", 0, 5, 1, 6, 0, 0, 0},
      {"the same effect takes the new power as its target", 1, 5, 1, 9, 1, 5, 9},
      {"a wave calms down and stays a wave", 2, 5, 0, 9, 2, 5, 0},
      {"a rotation is switched off", 1, 5, 0, 9, 0, 5, 5},
      {"rotation to wave at once", 1, 5, 2, 7, 2, 7, 7},
      {"wave to rotation at once", 2, 5, 1, 7, 1, 7, 7},
  };
  for (const EffectCase& c : cases) {
    SCOPED_TRACE(c.what);
    // Showing the picture again in the same slot clears away what the previous row left behind.
    Item& item = show(1, 0, 0, false, c.shownEffect, c.shownPower);
    moveTo(item, 0, 0, 10, c.moveEffect, c.movePower);
    EXPECT_EQ(item.FEffect, c.effect);
    EXPECT_EQ(item.FPower, c.power);
    EXPECT_EQ(item.FTargetPower, c.targetPower);
  }
}

TEST_F(Picture, ARotationSwitchedOffFinishesItsTurnAndRests) {
  Item& item = show(1, 160, 120, false, Item::kEffectRotation, 8);
  for (int i = 0; i < 125; ++i) item.Update();
  EXPECT_EQ(item.FAngle, 1000) << "the angle grows without wrapping";
  moveTo(item, 160, 120, 0, Item::kEffectNone);
  // 1000 is three full turns of 256 and 232 more. At 8 per update the angle goes on to 240 and
  // 248, and the next update completes the turn, where it rests at 0.
  EXPECT_EQ(updates(item, 5, &Item::FAngle), (std::vector<double>{240, 248, 0, 0, 0}));
  // A move longer than a turn (32 frames) keeps it turning until the turn fits.
  Item& slow = show(2, 160, 120, false, Item::kEffectRotation, 8);
  slow.Update();
  moveTo(slow, 160, 120, 40, Item::kEffectNone);
  // From 8, forty further updates of 8 would lead to 328, which is no full turn, so the item has
  // to stop at a turn's end by itself.
  for (int i = 0; i < 40; ++i) slow.Update();
  EXPECT_EQ(slow.FAngle, 0);
  EXPECT_EQ(slow.FFramesLeft, 0);
}

TEST_F(Picture, AWaveMovedWithoutEffectCalmsOverTheMoveAndKeepsWaving) {
  Item& item = show(1, 160, 120, false, Item::kEffectWave, 8);
  moveTo(item, 160, 120, 4, Item::kEffectNone);
  // The power falls from 8 to 0 in 4 equal parts of 2.
  EXPECT_EQ(updates(item, 4, &Item::FPower), (std::vector<double>{6, 4, 2, 0}));
  EXPECT_EQ(item.FEffect, Item::kEffectWave);
  // The phase advances by 8 per update whatever the power is, so 4 updates give 32.
  EXPECT_EQ(item.FWavePhase, 32);
}

TEST_F(Picture, TransparencyGivesTheOpacity) {
  // Half transparency gives 127.5, rounded up to 128. Values below 0 or above 100 are taken as the
  // nearest end.
  for (const auto& [transparency, opacity] :
       std::vector<std::array<int32_t, 2>>{{0, 255}, {50, 128}, {100, 0}, {150, 0}, {-20, 255}}) {
    Item& item = picture(1);
    item.Show(builder::kCardName, 160, 120, false, 100, transparency, true, 100, 100, 100, 100, 0,
              0);
    item.Draw(board);
    EXPECT_EQ(item.FSheet.FOpacity, opacity) << transparency;
  }
}

TEST_F(Picture, APictureTakesItsOwnToneAndTheScreenFlashButNotTheScreenTone) {
  Item& item = picture(1);
  item.Show(builder::kCardName, 160, 120, false, 100, 0, true, 40, 60, 80, 20, 0, 0);
  // A black screen tone that would show at once in the control's colours if the picture took it
  // over.
  GameScreen->SetTint(0, 0, 0, 0, 0);
  GameScreen->Flash(31, 15, 1, 20.5, 0);
  // The shake moves the picture's centre from 160 to 164. The flash strength of 20.5 arrives as
  // the whole number 20.
  GameScreen->FShakeX = 4;
  item.Draw(board);
  const TCaldraColorControl& control = *item.FSheet.FColorControl2;
  EXPECT_EQ(
      (std::array{control.FRed, control.FGreen, control.FBlue, control.FSaturation,
                  control.FBlendRed, control.FBlendGreen, control.FBlendBlue, control.FStrength}),
      (std::array{40, 60, 80, 20, 31, 15, 1, 20}));
  // The card (64 x 48) is centred on (164, 120): its corners stay clear (colour 0).
  EXPECT_EQ(board.ScanLine(96)[131], 0);
  EXPECT_EQ(board.ScanLine(96)[132], 0);
  // The card covers columns 132 to 195 and rows 96 to 143, so column 131 and row 144 lie just
  // outside.
  EXPECT_NE(board.ScanLine(96)[135], 0);
  EXPECT_NE(board.ScanLine(143)[164], 0);
  EXPECT_EQ(board.ScanLine(144)[164], 0);
}

TEST_F(Picture, OnlyPicturesWithAnImageAndAKnownEffectDraw) {
  Item& item = show(1, 160, 120);
  item.Erase();
  EXPECT_EQ(item.FSheet.FWidth, 0);
  EXPECT_EQ(item.FX, 160) << "erasing keeps the other fields";
  GamePicture->DrawAll(board);
  Item& odd = show(2, 160, 120);
  // 3 is not one of the known effects, so the picture must be left out although its image is
  // loaded.
  odd.FEffect = 3;
  GamePicture->DrawAll(board);
  EXPECT_TRUE(
      std::all_of(board.Bits(), board.Bits() + 320 * 240, [](uint16_t c) { return c == 0; }));
}

TEST_F(Picture, ShowingAMissingImageRaises) {
  EXPECT_NE(fixtures::raisedMessage([&] {
              picture(1).Show("Missing", 0, 0, false, 100, 0, true, 100, 100, 100, 100, 0, 0);
            }),
            "");
}

TEST_F(Picture, OnlyIdsOneToTwentyHaveSlots) {
  EXPECT_EQ(GamePicture->Count(), 20);
  EXPECT_EQ(picture(20).FID, 20);
  for (int32_t id : {0, 21, -1})
    EXPECT_EQ(fixtures::raisedMessage([&] { picture(id); }),
              "Assertion failure (QGD_Picture, line 448)");
}

TEST_F(Picture, TheSaveRecordReadsBackEqualWithItsImages) {
  Item& item = show(3, 30, 40, true, Item::kEffectRotation, 4);
  item.Move(90, 100, 150, 30, 50, 60, 70, 80, 1, 12, 20);
  for (int i = 0; i < 7; ++i) item.Update();
  show(5, 1, 2).Erase();
  const std::vector<uint8_t> bytes = fixtures::listBytes(*GamePicture);
  TQelgPicture read;
  fixtures::loadList(read, bytes);
  EXPECT_EQ(fixtures::listBytes(read), bytes);
  const Item& again = read.GetItem(3);
  EXPECT_EQ(again.FX, item.FX);
  EXPECT_EQ(again.FAngle, item.FAngle);
  // Of the 20 frames of the move, 7 were used before saving.
  EXPECT_EQ(again.FFramesLeft, 13);
  EXPECT_EQ(again.FSheet.FWidth, 64) << "the image is loaded again";
  EXPECT_TRUE(again.FSheet.FTransparent);
  EXPECT_EQ(read.GetItem(5).FSheet.FWidth, 0) << "an erased picture shows nothing";
  EXPECT_EQ(read.GetItem(5).FX, 1);
}

TEST_F(Picture, ASaveWithoutSomeSlotsLoadsWithEverySlot) {
  TQelgPicture partial;
  // Slots 3 to 5 and 20 missing, the ids of the others kept.
  partial.FItems.erase(partial.FItems.begin() + 2, partial.FItems.begin() + 5);
  partial.FItems.pop_back();
  ASSERT_EQ(partial.Count(), 16);
  fixtures::loadList(*GamePicture, fixtures::listBytes(partial));
  EXPECT_EQ(GamePicture->Count(), 20);
  // Loading must fill the gaps, since both calls go through the whole list.
  GamePicture->UpdateAll();
  GamePicture->DrawAll(board);
}

TEST_F(Picture, ASaveThatCannotBeReadStillLeavesEverySlot) {
  show(1, 10, 20);
  std::vector<uint8_t> bytes = fixtures::listBytes(*GamePicture);
  // Cutting the record in half makes the read fail partway, and the list must have its 20 slots
  // even after the exception.
  bytes.resize(bytes.size() / 2);
  EXPECT_THROW(fixtures::loadList(*GamePicture, bytes), EReadError);
  EXPECT_EQ(GamePicture->Count(), 20);
  // A picture whose file is gone since saving raises the image error.
  show(2, 10, 20);
  const std::vector<uint8_t> saved = fixtures::listBytes(*GamePicture);
  std::filesystem::remove(game.gameDir() / "Picture" / "Card.png");
  EXPECT_NE(fixtures::raisedMessage([&] { fixtures::loadList(*GamePicture, saved); }), "");
  EXPECT_EQ(GamePicture->Count(), 20);
}

TEST_F(Picture, ADamagedMoveCountLandsAtOnce) {
  Item& far = show(2, 0, 0);
  // A position far beyond the range of an integer, together with a huge shake: drawing has to cope
  // with both when it works out whole pixels.
  far.FX = 1e300;
  GameScreen->FShakeX = 1 << 24;
  far.Draw(board);
  Item& item = show(1, 0, 0);
  // A negative number of frames is treated as a move that is due, so one update reaches the
  // target.
  moveTo(item, 80, 0, -1);
  item.Update();
  EXPECT_EQ(item.FX, 80);
  item.FWavePhase = 2147483647;
  item.FEffect = Item::kEffectWave;
  item.Update();
  // The phase stands at the largest int32 and gains 8. Its low byte goes from 255 to 263, which
  // wraps to 7.
  EXPECT_EQ(static_cast<uint8_t>(item.FWavePhase), 7);
}

// A turned picture and a waving one, each toned, over a field: compared with the picture
// checked by eye.
TEST_F(Picture, TurnedAndWavedPicturesMatchThePictureCheckedByEye) {
  GamePicture->GetItem(1).Show(builder::kCardName, 90, 110, false, 150, 0, true, 120, 80, 60, 100,
                               Item::kEffectRotation, 5);
  GamePicture->GetItem(2).Show(builder::kCardName, 230, 120, false, 150, 30, true, 70, 90, 140, 60,
                               Item::kEffectWave, 1);
  // Six updates turn the first picture by 6 x 5 = 30 of 256 and move the wave's phase on, so that
  // both effects are visible in the comparison.
  for (int i = 0; i < 6; ++i) GamePicture->UpdateAll();
  // The field is painted first because the pictures are laid over it, the second with some
  // transparency.
  builder::paintField(board);
  GamePicture->DrawAll(board);
  EXPECT_EQ(fixtures::compareWithGolden(board, "pictures", "tests/state/golden/pictures.png"), "");
}

}  // namespace
