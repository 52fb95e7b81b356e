/*
 * Checks how an animation record turns into flashes, sounds and pictures on a board. A typical
 * test fills an item through the builder helpers, hands it to SetAnimation, which fills the two
 * flash tables, and then reads those tables, draws a frame or plays its sounds. Timings number the
 * frames from 1 while cells and the draw and play calls count from 0, so timing 2 belongs to frame
 * 1. Tests that look at flashes add the timings before SetAnimation, because that call builds the
 * tables.
 */
#include "data/GR_Animation.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <climits>
#include <vector>

#include "builder/DatabaseBuilder.h"
#include "builder/EffectsBuilder.h"
#include "data/ResourceFile.h"
#include "platform/GamePath.h"
#include "tests/fixtures/GameBuilder.h"
#include "tests/fixtures/GoldenPicture.h"
#include "tests/fixtures/RecordBytes.h"
#include "tests/fixtures/RecordingSonrel.h"

namespace {

using builder::addAnimation;
using builder::addCell;
using builder::addTiming;
using Timing = TQelAnimationTimingItem;

// The game folder is declared first, so it exists before the graphic and goes away after it. The
// table holds the animation items and outlives the graphic, which keeps a pointer to one of them.
class AnimationGraphic : public ::testing::Test {
 protected:
  AnimationGraphic() { builder::writeEffectPictures(game); }

  // The colour the board shows for an index of the burst picture.
  uint16_t burstColour(uint8_t index) const { return graphic.FSheet.FColors[index]; }

  fixtures::GameBuilder game;
  TQelAnimation table;
  TQelAnimationGraphic graphic;
};

// Reduces a flash table to its strengths, so that a whole table can be compared with a plain list
// of numbers.
std::vector<int32_t> strengths(const std::vector<TQelAnimationGraphic::TFlash>& table) {
  std::vector<int32_t> result;
  for (const auto& flash : table) result.push_back(flash.Strength);
  return result;
}

struct FlashCase {
  const char* what;
  int32_t frames;
  std::vector<std::array<int32_t, 3>> timings;  // frame number, flash kind, strength
  std::vector<int32_t> target, screen;          // the leading entries; the rest are 0
};

// An entry is strength * (7 - k) / 6 for k from 0 to 5, in whole numbers and capped at 31,
// starting at index frame - 1. Strength 12 gives 14, 12, 10, 8, 6, 4. Strength 31 starts at 36,
// which is cut to 31, and goes on with 31, 25, 20, 15, 10. Entries before index 0 or past the end
// are dropped, which is why frame 0 starts with 12.
TEST_F(AnimationGraphic, FlashTablesFadeEachTimingOverSixFrames) {
  const std::vector<FlashCase> cases{
      {"full strength on frame 1",
       10,
       {{1, Timing::kScreenFlash, 31}},
       {},
       {31, 31, 25, 20, 15, 10}},
      {"its own frame a sixth brighter",
       10,
       {{1, Timing::kScreenFlash, 12}},
       {},
       {14, 12, 10, 8, 6, 4}},
      {"frame 0 starts a frame early", 10, {{0, Timing::kScreenFlash, 12}}, {}, {12, 10, 8, 6, 4}},
      {"target flashes have their own table",
       10,
       {{3, Timing::kTargetFlash, 12}},
       {0, 0, 14, 12, 10, 8, 6, 4},
       {}},
      {"beyond frames + 10 fills nothing", 10, {{25, Timing::kScreenFlash, 31}}, {}, {}},
      {"cut at the table's end",
       2,
       {{10, Timing::kScreenFlash, 12}},
       {},
       {0, 0, 0, 0, 0, 0, 0, 0, 0, 14, 12, 10}},
      {"a later timing overwrites",
       10,
       {{1, Timing::kScreenFlash, 31}, {2, Timing::kScreenFlash, 6}},
       {},
       {31, 7, 6, 5, 4, 3, 2}},
      {"no flash", 10, {{1, Timing::kNoFlash, 31}}, {}, {}},
  };
  for (const FlashCase& c : cases) {
    SCOPED_TRACE(c.what);
    TQelAnimationItem& animation = addAnimation(table, 1, c.frames);
    // Each pass asks for id 1 again; clearing makes sure that the item starts without timings from
    // the case before.
    animation.FTimings.Clear();
    for (const auto& [frame, flash, strength] : c.timings)
      addTiming(animation, frame, static_cast<uint8_t>(flash), strength);
    graphic.SetAnimation(&animation, false);
    std::vector<int32_t> target = c.target, screen = c.screen;
    // The table has ten entries more than the animation has frames, so a fade begun on the last
    // frame has room to run out. Two frames give 12 entries.
    target.resize(c.frames + 10);
    screen.resize(c.frames + 10);
    EXPECT_EQ(strengths(graphic.FTargetFlashes), target);
    EXPECT_EQ(strengths(graphic.FScreenFlashes), screen);
  }
}

// Three frames give 13 entries, 0 to 12, so 13 is the first index past the end and -1 the one
// before the start. A read outside gives a default flash instead of reaching into the vector.
TEST_F(AnimationGraphic, FlashEntriesCarryTheColourAndReadNothingOutsideTheTable) {
  TQelAnimationItem& animation = addAnimation(table, 1, 3);
  Timing& timing = addTiming(animation, 1, Timing::kScreenFlash, 31);
  timing.FRed = 31, timing.FGreen = 10, timing.FBlue = 0;
  graphic.SetAnimation(&animation, false);
  EXPECT_EQ(graphic.GetScreenFlash(0), (TQelAnimationGraphic::TFlash{31, 10, 0, 31}));
  EXPECT_EQ(graphic.GetTargetFlash(0), TQelAnimationGraphic::TFlash{});
  // A troop animation may run on past its frames for its flash length.
  for (int32_t frame : {-1, 13, 17, 1000}) {
    EXPECT_EQ(graphic.GetScreenFlash(frame), TQelAnimationGraphic::TFlash{}) << frame;
    EXPECT_EQ(graphic.GetTargetFlash(frame), TQelAnimationGraphic::TFlash{}) << frame;
  }
}

// SetAnimation runs before there is a timing, yet the length follows the later additions: it is
// read from the item when asked for, not stored. Timings without a flash count too, and frame 30
// is cut to 20.
TEST_F(AnimationGraphic, FlashLengthIsTheLastTimingsFrameUpToTwenty) {
  TQelAnimationItem& animation = addAnimation(table, 1, 10);
  graphic.SetAnimation(&animation, false);
  EXPECT_EQ(graphic.FlashLength(), 0);
  for (int32_t frame : {3, 12, 5}) addTiming(animation, frame, Timing::kNoFlash, 0);
  EXPECT_EQ(graphic.FlashLength(), 5) << "the last in list order, not the largest";
  addTiming(animation, 30, Timing::kNoFlash, 0);
  EXPECT_EQ(graphic.FlashLength(), 20);
}

// PlayFrameSounds(1) must pick the timings numbered 2 and play them in list order. The silence
// between two real sounds shows that it is skipped without ending the walk, and the sound on frame
// 3 must stay out.
TEST_F(AnimationGraphic, FrameSoundsPlayEveryTimingOfTheFrameButSilence) {
  game.writeFile("Sound\\Boom.wav", {0});
  game.writeFile("Sound\\Zap.wav", {0});
  TQelAnimationItem& animation = addAnimation(table, 1, 5);
  // Each timing gets a strong screen flash along with its sound, so the zero strengths checked
  // below come from the flag passed to SetAnimation and not from the data.
  auto sound = [&](int32_t frame, const char* name, int32_t volume, int32_t tempo,
                   int32_t balance) {
    TQelSound& s = addTiming(animation, frame, Timing::kScreenFlash, 31).FSound;
    s.FName = name, s.FVolume = volume, s.FTempo = tempo, s.FBalance = balance;
  };
  sound(2, "Boom", 80, 120, 30);
  sound(2, kSilenceName, 100, 100, 50);
  sound(2, "Zap", 100, 90, 50);
  sound(3, "Boom", 100, 100, 50);
  // The recorder has to exist before the frame is played, since its list of commands is what the
  // test compares.
  fixtures::RecordingSonrel sonrel;
  // Without flashes the sounds still play.
  graphic.SetAnimation(&animation, true);
  EXPECT_EQ(strengths(graphic.FScreenFlashes), std::vector<int32_t>(15, 0));
  graphic.PlayFrameSounds(1);
  auto file = [&](const char* name) {
    return platform::nativePath(game.gameFolder() + "Sound\\" + name + ".wav");
  };
  EXPECT_EQ(sonrel.commands(),
            (std::vector<std::string>{"SonrelPlaySoundEx(" + file("Boom") + ", 80, 120, 30)",
                                      "SonrelPlaySoundEx(" + file("Zap") + ", 100, 90, 50)"}));
}

// The cell's centre is 100 + 10 across and 100 - 5 down, so the marker must be at column 110 of
// row 95. Pictures are 96 pixels square, five to a row of the 480 pixel sheet, which puts number 7
// in column 2 of row 1.
TEST_F(AnimationGraphic, ACellShowsItsPictureCentredOnTheOriginPlusItsOffset) {
  TQelAnimationItem& animation = addAnimation(table, 1, 1);
  addCell(animation, 0, 7, 10, -5);
  graphic.SetAnimation(&animation, false);
  TCaldraBoard board;
  board.SetSize(200, 200);
  graphic.DrawFrame(board, 100, 100, 0);
  // Picture 7 is the area at (192, 96): its own centre marker lands on the cell's centre.
  EXPECT_EQ(board.ScanLine(95)[110], burstColour(builder::kBurstMarker + 7));
  EXPECT_NE(board.ScanLine(95)[111], burstColour(builder::kBurstMarker + 7));
}

// Half of a 96 pixel picture is 48, and centred on 100 it begins at 100 - 24 = 76.
TEST_F(AnimationGraphic, ZoomScalesTheCellAboutItsCentre) {
  TQelAnimationItem& animation = addAnimation(table, 1, 1);
  addCell(animation, 0, 7, 0, 0).FZoom = 50;
  graphic.SetAnimation(&animation, false);
  graphic.FSheet.FTransparent = false;  // so every pixel of the area shows
  TCaldraBoard board;
  board.SetSize(200, 200);
  // On a white ground an untouched pixel reads 0xFFFF, which lets the scan below find what was
  // drawn.
  board.FillRect(Bounds(0, 0, 200, 200), CaldraRgb(255, 255, 255));
  graphic.DrawFrame(board, 100, 100, 0);
  // Starts inside out, so the first drawn pixel sets all four sides. Right and Bottom lie one past
  // the last pixel, to agree with Bounds, which takes a width and a height.
  TRect drawn{200, 200, 0, 0};
  for (int y = 0; y < 200; ++y)
    for (int x = 0; x < 200; ++x)
      if (board.ScanLine(y)[x] != 0xFFFF) {
        drawn.Left = std::min(drawn.Left, x), drawn.Top = std::min(drawn.Top, y);
        drawn.Right = std::max(drawn.Right, x + 1), drawn.Bottom = std::max(drawn.Bottom, y + 1);
      }
  EXPECT_EQ(drawn, Bounds(76, 76, 48, 48));
}

// The cell is on frame index 1 and the timing has number 2, so both meet in the same DrawFrame
// call. The first colour control carries the cell's tone and the second the flash, whose strength
// 12 is 14 on its first frame.
TEST_F(AnimationGraphic, CellsTakeTheirToneOpacityAndTheScreenFlash) {
  TQelAnimationItem& animation = addAnimation(table, 1, 2);
  TQelAnimationCellItem& cell = addCell(animation, 1, 0, 0, 0);
  cell.FRed = 50, cell.FGreen = 60, cell.FBlue = 70, cell.FSaturation = 80;
  cell.FTransparency = 50;
  Timing& timing = addTiming(animation, 2, Timing::kScreenFlash, 12);
  timing.FRed = 1, timing.FGreen = 2, timing.FBlue = 3;
  graphic.SetAnimation(&animation, false);
  TCaldraBoard board;
  board.SetSize(100, 100);
  graphic.DrawFrame(board, 50, 50, 1);
  const TCaldraColorControl& tone = *graphic.FSheet.FColorControl1;
  EXPECT_EQ((std::array{tone.FRed, tone.FGreen, tone.FBlue, tone.FSaturation}),
            (std::array{50, 60, 70, 80}));
  const TCaldraColorControl& flash = *graphic.FSheet.FColorControl2;
  EXPECT_EQ((std::array{flash.FBlendRed, flash.FBlendGreen, flash.FBlendBlue, flash.FStrength}),
            (std::array{1, 2, 3, 14}));
  // Transparency 50 leaves 255 * 50 / 100, which is 127 after dropping the fraction.
  EXPECT_EQ(graphic.FSheet.FOpacity, 127);
  // Drawn without the flag, or on a frame outside the table, the flash is taken off.
  graphic.DrawCell(board, 50, 50, 1, 0, false);
  EXPECT_EQ(flash.FStrength, 0);
  // Puts the flash back on the sheet first. Without this, the 0 expected after frame 99 could be
  // left over from the DrawCell above.
  graphic.ApplyScreenFlash(graphic.FSheet, 1);
  graphic.ApplyScreenFlash(graphic.FSheet, 99);
  EXPECT_EQ(flash.FStrength, 0);
}

TEST_F(AnimationGraphic, InvisibleAndFullyTransparentCellsLeaveTheBoardAlone) {
  TQelAnimationItem& animation = addAnimation(table, 1, 1);
  addCell(animation, 0, 0, 0, 0).FVisible = 0;
  // Beyond 100 the data asks for less than nothing: it is drawn as nothing.
  addCell(animation, 0, 1, 0, 0).FTransparency = 150;
  addCell(animation, 0, 2, 0, 0).FTransparency = 100;
  graphic.SetAnimation(&animation, false);
  TCaldraBoard board;
  board.SetSize(100, 100);
  // The board starts as all 0, so counting zeros finds a pixel drawn in another value. The item
  // has one frame with three cells: frame 5 and cell 9 below do not exist and must be passed over.
  graphic.DrawFrame(board, 50, 50, 0);
  graphic.DrawFrame(board, 50, 50, 5);
  graphic.DrawCell(board, 50, 50, 0, 9, true);
  EXPECT_EQ(std::count(board.Bits(), board.Bits() + 100 * 100, 0), 100 * 100);
}

TEST_F(AnimationGraphic, RecordsFarOutOfRangeOverflowNothing) {
  TQelAnimationItem& animation = addAnimation(table, 1, 2);
  for (int32_t frame : {INT32_MAX, INT32_MIN})
    addTiming(animation, frame, Timing::kScreenFlash, INT32_MAX);
  addTiming(animation, 1, Timing::kTargetFlash, INT32_MIN);
  graphic.SetAnimation(&animation, false);
  // Seven sixths of INT32_MIN does not fit in 32 bits, so the result stays at INT32_MIN. The cap
  // of 31 works only upwards.
  EXPECT_EQ(graphic.GetTargetFlash(0).Strength, INT32_MIN);
  for (int32_t value : {INT32_MAX, INT32_MIN}) {
    TQelAnimationCellItem& cell = addCell(animation, 0, value, value, value);
    // The transparency takes the opposite extreme from the other fields, so that both ends of its
    // range are turned into an opacity.
    cell.FTransparency = value == INT32_MAX ? INT32_MIN : INT32_MAX;
  }
  // Picture 4 is a real one, so the position alone keeps this cell off the board: 50 + INT32_MAX
  // does not fit in 32 bits and has to be handled without wrapping back into view.
  addCell(animation, 0, 4, INT32_MAX, 0);
  TCaldraBoard board;
  board.SetSize(100, 100);
  graphic.DrawFrame(board, INT32_MAX, INT32_MIN, 0);
  graphic.DrawFrame(board, 50, 50, 0);
  EXPECT_EQ(std::count(board.Bits(), board.Bits() + 100 * 100, 0), 100 * 100);
}

TEST_F(AnimationGraphic, TheImageIsLoadedOnceByNameAndAMissingOneRaises) {
  graphic.LoadGraphic(builder::kBurstName);
  ASSERT_EQ(graphic.FSheet.FWidth, 480);
  // A mark in the loaded pixels: reading the file again for the same name would wipe it out.
  graphic.FSheet.ScanLine(0)[0] = 77;
  graphic.LoadGraphic(builder::kBurstName);
  EXPECT_EQ(graphic.FSheet.ScanLine(0)[0], 77) << "not loaded again";
  EXPECT_NE(fixtures::raisedMessage([&] { graphic.LoadGraphic("Missing"); }), "");
  // The name has to go together with the pixels, or the next load of that name would count as done
  // and leave the sheet blank.
  graphic.Reset();
  EXPECT_EQ(graphic.FImageName, "");
  EXPECT_EQ(std::count(graphic.FSheet.FPixels.begin(), graphic.FSheet.FPixels.end(), 0),
            static_cast<ptrdiff_t>(graphic.FSheet.FPixels.size()));
}

// Three bursts of one frame, zoomed, tinted and half transparent, over a figure on a field,
// with the frame's screen flash: compared with the picture checked by eye.
TEST_F(AnimationGraphic, AFrameOverATargetMatchesThePictureCheckedByEye) {
  TQelAnimationItem& animation = addAnimation(table, 1, 4);
  addCell(animation, 2, 0, 0, -8);
  TQelAnimationCellItem& small = addCell(animation, 2, 2, -36, 6);
  small.FZoom = 60, small.FRed = 60, small.FGreen = 80, small.FBlue = 150;
  TQelAnimationCellItem& large = addCell(animation, 2, 5, 30, -22);
  large.FZoom = 130, large.FTransparency = 50, large.FSaturation = 40;
  // Timing 3 is frame index 2, where the three cells are. Strength 8 acts there as 8 * 7 / 6 = 9.
  Timing& timing = addTiming(animation, 3, Timing::kScreenFlash, 8);
  timing.FRed = 31, timing.FGreen = 31, timing.FBlue = 0;
  graphic.SetAnimation(&animation, false);
  TCaldraBoard board;
  board.SetSize(160, 120);
  builder::paintField(board);
  board.FillRect(Bounds(70, 52, 20, 30), CaldraRgb(60, 60, 160));  // the target
  board.FillRect(Bounds(74, 40, 12, 12), CaldraRgb(240, 200, 160));
  graphic.DrawFrame(board, 80, 70, 2);
  EXPECT_EQ(fixtures::compareWithGolden(board, "animation-frame",
                                        "tests/data/golden/animation-frame.png"),
            "");
}

}  // namespace
