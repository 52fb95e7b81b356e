/*
 * Drives the global GameScreen through its tint, flash, shake, map animation and weather, and
 * checks the numbers and pixels that come out. A test usually sets an effect, calls Update once
 * per game frame, then reads the fields or draws into a 320 by 240 board. Animation tests also
 * need a FakeTargets alive, since showing, updating and drawing an animation all depend on its
 * target. The save tests turn the screen into record bytes and load them into a second
 * TQelgScreen, which must match the first or come back within its ranges.
 */
#include "state/world/QGD_Screen.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <limits>
#include <map>
#include <string>
#include <vector>

#include "builder/EffectsBuilder.h"
#include "data/GlobalSlot.h"
#include "state/Random.h"
#include "tests/fixtures/GameBuilder.h"
#include "tests/fixtures/GameState.h"
#include "tests/fixtures/GoldenPicture.h"
#include "tests/fixtures/RecordBytes.h"
#include "tests/fixtures/RecordingSonrel.h"

namespace {

using builder::addAnimation;
using builder::addCell;
using builder::addTiming;
using Timing = TQelAnimationTimingItem;

// The map's characters as a table of screen positions; records every flash given to them.
class FakeTargets : public TQelgAnimationTargets {
 public:
  bool HasTarget(int32_t Target) const override { return positions.contains(Target); }
  // Throws for an id that is not in the table, so code that asks for a position without checking
  // HasTarget first fails the test.
  TPoint GetTargetScreenPosition(int32_t Target) const override { return positions.at(Target); }
  // The level is cut to a whole number, so the expected strings do not depend on how a fraction
  // prints.
  void SetTargetFlash(int32_t Target, int32_t Red, int32_t Green, int32_t Blue, double Level,
                      int32_t Frames) override {
    flashes.push_back(std::to_string(Target) + ": " + std::to_string(Red) + " " +
                      std::to_string(Green) + " " + std::to_string(Blue) + " " +
                      std::to_string(static_cast<int>(Level)) + " " + std::to_string(Frames));
  }

  std::map<int32_t, TPoint> positions;
  std::vector<std::string> flashes;
  // Declared last, so it is made after the two tables above and destroyed before them. A test only
  // has to declare a FakeTargets before it shows an animation.
  GlobalLink<TQelgAnimationTargets> link{GameAnimationTargets, this};
};

// Members are constructed in the order game, state, board and destroyed in reverse, so the state
// lives entirely within the life of the game files.
class Screen : public ::testing::Test {
 protected:
  Screen() {
    builder::writeEffectPictures(game);
    // paintedPixels and the marker scan below have this size written into them; change them
    // together.
    board.SetSize(320, 240);
  }

  TQelgScreen& screen() { return *GameScreen; }
  // Every particle dead but the one at index, which lives at (x, y).
  void onlyParticle(int index, int life, int x, int y) {
    // Assigning {} sets Life to 0, which is what counts as dead.
    for (auto& particle : screen().FParticles) particle = {};
    screen().FParticles[index] = {life, x, y};
  }
  // Counts pixels that are not 0, so something painted in pure black would go unnoticed. The board
  // has to be clear beforehand.
  int paintedPixels() const {
    return static_cast<int>(
        std::count_if(board.Bits(), board.Bits() + 320 * 240, [](uint16_t c) { return c != 0; }));
  }
  // Reads the colour table of the animation sheet the screen holds now, so call it only after an
  // animation has been shown.
  uint16_t markerColour(int picture) {
    return screen().FAnimation.FSheet.FColors[builder::kBurstMarker + picture];
  }

  fixtures::GameBuilder game;
  fixtures::GameState state;
  TCaldraBoard board;
};

TEST_F(Screen, ATintReachesItsTargetAtOnceOrInEqualSteps) {
  // With 0 frames the target is reached inside SetTint, before any Update.
  screen().SetTint(0, 0, 0, 100, 0);
  EXPECT_EQ((std::array{screen().GetToneRed(), screen().GetToneGreen(), screen().GetToneBlue(),
                        screen().GetToneSaturation()}),
            (std::array{0, 0, 0, 100}));
  // Over 10 frames red climbs by 100 / 10 = 10 an update, green by 5, and saturation falls from
  // 100 by 10.
  screen().SetTint(100, 50, 0, 0, 10);
  std::vector<int32_t> reds, saturations;
  // The eleventh update shows that the tone stays on its target once the count has run out,
  // instead of stepping past it.
  for (int i = 0; i < 11; ++i) {
    screen().Update();
    reds.push_back(screen().GetToneRed());
    saturations.push_back(screen().GetToneSaturation());
  }
  EXPECT_EQ(reds, (std::vector<int32_t>{10, 20, 30, 40, 50, 60, 70, 80, 90, 100, 100}));
  EXPECT_EQ(saturations, (std::vector<int32_t>{90, 80, 70, 60, 50, 40, 30, 20, 10, 0, 0}));
  EXPECT_EQ(screen().FToneGreen, 50.0);
}

TEST_F(Screen, AFlashFadesToNothingOverItsFrames) {
  // The level drops by 31 / 4 = 7.75 an update: 23.25, 15.5, 7.75, 0. These fractions are exact in
  // binary, so comparing doubles for equality works here.
  screen().Flash(31, 20, 10, 31, 4);
  std::vector<double> levels;
  for (int i = 0; i < 5; ++i) {
    screen().Update();
    levels.push_back(screen().FFlashLevel);
  }
  EXPECT_EQ(levels, (std::vector<double>{23.25, 15.5, 7.75, 0, 0}));
  // Only the level fades; the colour stays as it was set.
  EXPECT_EQ(screen().FFlashRed, 31);
}

TEST_F(Screen, AShakeSwingsWithinItsPowerAndStepAndEndsAtRest) {
  screen().Shake(5, 5, 60);
  int previous = 0, widest = 0;
  for (int frame = 1; frame <= 60; ++frame) {
    screen().Update();
    const int x = screen().FShakeX;
    // The first step is measured from 0, so the shake may not jump at its start either.
    ASSERT_LE(std::abs(x - previous), 7) << frame;
    ASSERT_LE(std::abs(x), 11) << frame;
    EXPECT_EQ(screen().FShakeY, 0);
    widest = std::max(widest, std::abs(x));
    previous = x;
  }
  // The limits above would also hold for a screen that never moved; this one demands a real swing.
  EXPECT_GE(widest, 7);
  EXPECT_EQ(screen().FShakeX, 0) << "at rest on the frame the counter reaches 0";
}

TEST_F(Screen, AMapAnimationPlaysTwoUpdatesAFrameWithItsSoundsAndFlashes) {
  FakeTargets targets;
  targets.positions[7] = {100, 100};
  // The file names match the FName values of the timings below, which leave out folder and
  // extension.
  game.writeFile("Sound\\First.wav", {0});
  game.writeFile("Sound\\Last.wav", {0});
  TQelAnimationItem& animation = addAnimation(*DbAnimation, 1, 10);
  addTiming(animation, 1, Timing::kScreenFlash, 12).FSound.FName = "First";
  addTiming(animation, 10, Timing::kTargetFlash, 6).FSound.FName = "Last";
  fixtures::RecordingSonrel sonrel;
  screen().ShowAnimation(1, 7, false);
  std::vector<int> soundUpdates;
  std::vector<int32_t> screenLevels;
  int lastPlaying = 0;
  // Ten frames at two updates each need 20 updates; two more show that nothing sounds or restarts
  // afterwards.
  for (int update = 1; update <= 22; ++update) {
    // Emptied before each update, so any command found afterwards belongs to this update alone.
    sonrel.clear();
    screen().Update();
    if (!sonrel.commands().empty()) soundUpdates.push_back(update);
    screenLevels.push_back(screen().GetFlashLevel());
    if (screen().FAnimationPlaying) lastPlaying = update;
  }
  // Frame 1 sounds on update 1 and frame 10 on update 2 * 10 - 1 = 19, each once although its
  // frame lasts two updates.
  EXPECT_EQ(soundUpdates, (std::vector<int>{1, 19}));
  EXPECT_EQ(lastPlaying, 19) << "stops on the 20th update";
  // Screen flash entries 0 to 5 of a timing on frame 1: frame n shows on counts 2n and 2n + 1.
  EXPECT_EQ(std::vector<int32_t>(screenLevels.begin(), screenLevels.begin() + 12),
            (std::vector<int32_t>{14, 12, 12, 10, 10, 8, 8, 6, 6, 4, 4, 0}));
  // One call for each of the 19 playing updates. The first carries level 0, so the target is told
  // its flash even when no timing colours it.
  ASSERT_EQ(targets.flashes.size(), 19u);
  EXPECT_EQ(targets.flashes[0], "7: 0 0 0 0 0");
  // Index 17 is the 18th update. Count 18 / 2 gives frame 9 counted from 0, which is the timing's
  // frame 10.
  EXPECT_EQ(targets.flashes[17], "7: 31 31 31 7 0") << "frame 9, its own frame";
}

TEST_F(Screen, AnAnimationWhoseTargetIsGoneStopsWithoutTouchingIt) {
  FakeTargets targets;
  targets.positions[3] = {100, 100};
  // The cell gives the animation something to paint; without it the empty board below would prove
  // nothing.
  addCell(addAnimation(*DbAnimation, 1, 10), 0, 0, 0, 0);
  screen().ShowAnimation(1, 3, false);
  screen().Update();
  ASSERT_EQ(targets.flashes.size(), 1u);
  // The map's events are rebuilt: event 3 is freed.
  targets.positions.clear();
  // Drawing has to notice the missing target by itself, because no Update runs between the loss
  // and the draw.
  screen().DrawAnimation(board);
  EXPECT_FALSE(screen().FAnimationPlaying);
  EXPECT_EQ(paintedPixels(), 0);
  // Raised again by hand to take the second path, where Update is the first to meet the missing
  // target.
  screen().FAnimationPlaying = true;
  screen().Update();
  EXPECT_FALSE(screen().FAnimationPlaying);
  EXPECT_EQ(targets.flashes.size(), 1u);
}

TEST_F(Screen, ShowingAnAnimationNeedsTheAnimationAndTheTarget) {
  FakeTargets targets;
  targets.positions[kCharacterParty] = {0, 0};
  addAnimation(*DbAnimation, 1, 3);
  // Each call has a single thing wrong: here animation 1 exists and target 5 does not, next the
  // target exists and animation 9 does not.
  EXPECT_EQ(fixtures::raisedMessage([&] { screen().ShowAnimation(1, 5, false); }),
            "Invalid Event!");
  EXPECT_EQ(fixtures::raisedMessage([&] { screen().ShowAnimation(9, kCharacterParty, false); }),
            "Invalid Name Of Battle Animation");
  // A refused call must not leave an animation running that has no target or no data.
  EXPECT_FALSE(screen().FAnimationPlaying);
  screen().ShowAnimation(1, kCharacterParty, true);
  EXPECT_TRUE(screen().FAnimationPlaying);
  EXPECT_TRUE(screen().FAnimationWholeScreen);
}

TEST_F(Screen, TheMapAnimationIsPlacedOnItsTargetTheCentreOrTiledOverTheScreen) {
  FakeTargets targets;
  targets.positions[kCharacterParty] = {100, 150};
  TQelAnimationItem& animation = addAnimation(*DbAnimation, 1, 2);
  addCell(animation, 0, 0, 0, 0);
  struct Case {
    const char* what;
    uint8_t scope, position;
    bool wholeScreen;
    std::vector<TPoint> markers;
  };
  // The target stands at (100, 150) and the shake adds 3 to x. The centre is 12 pixels above the
  // feet and the head 24, giving y 138 and 126. Scope 1 ignores the target and uses the screen
  // centre, 160 + 3 and 120. Tiled copies lie 160 rows apart, at y 2 and 162.
  const std::vector<Case> cases{
      {"feet", 0, 2, false, {{103, 150}}},
      {"centre", 0, 1, false, {{103, 138}}},
      {"head", 0, 0, false, {{103, 126}}},
      {"scope whole screen", 1, 2, false, {{163, 120}}},
      // The weather scroll (320, 32) in sixteenths is (20, 2) pixels.
      {"tiled", 0, 2, true, {{23, 2}, {23, 162}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    animation.FScope = c.scope;
    animation.FPosition = c.position;
    // Shown anew for each case, after scope and position were changed in the database item itself.
    screen().ShowAnimation(1, kCharacterParty, c.wholeScreen);
    screen().FShakeX = 3;
    screen().FWeatherX = 320;
    screen().FWeatherY = 32;
    board.Clear();
    screen().DrawAnimation(board);
    int markers = 0;
    // Counting over the whole board catches extra copies, which the check of the expected points
    // alone would miss.
    for (int y = 0; y < 240; ++y)
      for (int x = 0; x < 320; ++x) markers += board.ScanLine(y)[x] == markerColour(0);
    EXPECT_EQ(markers, static_cast<int>(c.markers.size()));
    for (TPoint at : c.markers) EXPECT_EQ(board.ScanLine(at.Y)[at.X], markerColour(0));
  }
}

TEST_F(Screen, RainFallsFourPixelsAFrameForTwelveFrames) {
  screen().SetWeather(TQelgScreen::kWeatherRain, 0);
  screen().FParticles[0] = {12, 100, 159};
  std::vector<int32_t> tops;
  // The height is noted before each update, so the list starts with the given 159 and has one
  // entry for each of the 12 frames of life.
  while (screen().FParticles[0].Life > 0) {
    tops.push_back(screen().FParticles[0].Y);
    screen().Update();
  }
  EXPECT_EQ(tops,
            (std::vector<int32_t>{159, 163, 167, 171, 175, 179, 183, 187, 191, 195, 199, 203}));
  // One pixel left a frame: 100 - 12 = 88.
  EXPECT_EQ(screen().FParticles[0].X, 88);
}

TEST_F(Screen, SnowDriftsLeftAndFallsForThirtyFrames) {
  screen().SetWeather(TQelgScreen::kWeatherSnow, 2);
  screen().FParticles[0] = {30, 100, 0};
  for (int frame = 1; frame <= 30; ++frame) {
    // Has to be a copy: a reference would change along with the particle during Update.
    const TQelgScreen::TParticle before = screen().FParticles[0];
    screen().Update();
    const TQelgScreen::TParticle& after = screen().FParticles[0];
    ASSERT_EQ(after.Life, 30 - frame);
    // The drift is random, so either outcome of each draw is accepted and the check needs no seed.
    ASSERT_TRUE(after.X == before.X || after.X == before.X - 1);
    ASSERT_TRUE(after.Y == before.Y + 2 || after.Y == before.Y + 3);
  }
}

TEST_F(Screen, DeadParticlesAreBornAgainInsideTheField) {
  // Rebirth is a matter of chance; the seed fixes the outcome so the bounds on born cannot fail
  // now and then.
  RandomSeed(3);
  for (int weather : {TQelgScreen::kWeatherRain, TQelgScreen::kWeatherSnow}) {
    screen().SetWeather(weather, 1);
    for (auto& particle : screen().FParticles) particle = {};
    screen().Update();
    // A particle born in this update still has its whole life, so it is not aged in the same
    // update.
    const int expectedLife = weather == TQelgScreen::kWeatherRain ? 12 : 30;
    int born = 0;
    for (const auto& particle : screen().FParticles) {
      if (particle.Life == 0) continue;
      ++born;
      EXPECT_EQ(particle.Life, expectedLife);
      EXPECT_TRUE(particle.X >= 0 && particle.X < 320 && particle.Y >= 0 && particle.Y < 160);
    }
    // Some but not all come back at once, which keeps the weather from falling in waves.
    EXPECT_GT(born, 0);
    EXPECT_LT(born, 50);
  }
  // Without weather nothing moves or is born.
  screen().SetWeather(TQelgScreen::kWeatherNone, 2);
  for (auto& particle : screen().FParticles) particle = {};
  screen().Update();
  EXPECT_TRUE(std::all_of(screen().FParticles.begin(), screen().FParticles.end(),
                          [](const auto& p) { return p.Life == 0; }));
}

TEST_F(Screen, TheStrengthChoosesHowManyParticlesDraw) {
  screen().SetWeather(TQelgScreen::kWeatherRain, 0);
  onlyParticle(20, 5, 100, 50);
  screen().DrawWeather(board);
  EXPECT_EQ(paintedPixels(), 0) << "strength 0 draws particles 1 to 20 only";
  // Index 19 is the 20th particle and the last one drawn at strength 0; index 20 above was the
  // first one left out.
  onlyParticle(19, 5, 100, 50);
  screen().DrawWeather(board);
  // The streak's top pixel at its right, repeated one field lower.
  EXPECT_NE(board.ScanLine(50)[105], 0);
  EXPECT_NE(board.ScanLine(210)[105], 0);
  EXPECT_EQ(board.ScanLine(50)[104], 0);
  // 24 pixels a streak, drawn at y 50 and again at 50 + 160 = 210.
  EXPECT_EQ(paintedPixels(), 2 * 24);
}

TEST_F(Screen, WeatherStrengthStaysInItsRange) {
  screen().SetWeather(TQelgScreen::kWeatherSnow, 7);
  EXPECT_EQ(screen().FWeatherStrength, 2);
  screen().SetWeather(TQelgScreen::kWeatherSnow, -3);
  EXPECT_EQ(screen().FWeatherStrength, 0);
  // A save that holds a larger strength reads back within the range.
  screen().FWeatherStrength = 9;
  TQelgScreen read;
  fixtures::loadRecord(read, fixtures::recordBytes(screen()));
  EXPECT_EQ(read.FWeatherStrength, 2);
  for (auto& particle : read.FParticles) particle = {30, 10, 10};
  // Drawing must work with the strength as loaded, not only hold the right number.
  read.DrawWeather(board);
  EXPECT_NE(board.ScanLine(10)[10], 0);
}

TEST_F(Screen, AFlakeIsTwoPixelsSquareAndTakesTheScreenTone) {
  screen().SetWeather(TQelgScreen::kWeatherSnow, 2);
  onlyParticle(0, 30, 40, 40);
  screen().SetTint(100, 0, 0, 100, 0);
  screen().DrawWeather(board);
  // A flake of 2 by 2 pixels, drawn in both vertical copies of the field.
  EXPECT_EQ(paintedPixels(), 2 * 2 * 2);
  // 0xF800 is full red with no green or blue in a 5-6-5 pixel.
  EXPECT_EQ(board.ScanLine(41)[41], 0xF800) << "white toned to red, drawn opaque";
}

TEST_F(Screen, TheWeatherScrollWrapsWithTheMap) {
  // The scroll counts sixteenths of a pixel, so it wraps at 160 * 16 = 2560 down and 320 * 16 =
  // 5120 across. From 0, up 32 gives 2528; down 40 gives 2568 and wraps to 8.
  screen().ShiftWeatherUp(32);
  EXPECT_EQ(screen().FWeatherY, 2528);
  screen().ShiftWeatherDown(40);
  EXPECT_EQ(screen().FWeatherY, 8);
  screen().ShiftWeatherLeft(16);
  EXPECT_EQ(screen().FWeatherX, 5104);
  screen().ShiftWeatherRight(32);
  EXPECT_EQ(screen().FWeatherX, 16);
  // More than one whole turn in a single call: 8 - 7688 = -7680, which is exactly three fields and
  // ends on 0.
  screen().ShiftWeatherUp(3 * 2560 + 8);
  EXPECT_EQ(screen().FWeatherY, 0);
}

TEST_F(Screen, ClearingDrawsEachParticleLifeXAndYInTurn) {
  RandomSeed(11);
  screen().Clear();
  // The same seed replays the sequence, so the test fails if Clear draws a number before the first
  // particle or swaps the order within one.
  RandomSeed(11);
  for (const auto& particle : screen().FParticles) {
    ASSERT_EQ(particle.Life, Random(40));
    ASSERT_EQ(particle.X, Random(320));
    ASSERT_EQ(particle.Y, Random(160));
  }
}

TEST_F(Screen, TheSaveRecordReadsBackEqual) {
  FakeTargets targets;
  targets.positions[kCharacterParty] = {0, 0};
  addAnimation(*DbAnimation, 1, 10);
  screen().SetTint(10, 20, 30, 40, 12);
  screen().Flash(1, 2, 3, 25, 9);
  screen().Shake(4, 5, 30);
  screen().SetWeather(TQelgScreen::kWeatherSnow, 1);
  screen().ShowAnimation(1, kCharacterParty, true);
  // Five updates leave the tint, flash, shake and animation all part-way, so their counters and
  // fractions are in the record too.
  for (int i = 0; i < 5; ++i) screen().Update();
  screen().ShiftWeatherLeft(100);
  screen().ShiftWeatherDown(50);
  const std::vector<uint8_t> bytes = fixtures::recordBytes(screen());
  TQelgScreen read;
  fixtures::loadRecord(read, bytes);
  EXPECT_EQ(fixtures::recordBytes(read), bytes);
  EXPECT_EQ(read.FToneRed, screen().FToneRed);
  EXPECT_EQ(read.FFlashLevel, screen().FFlashLevel);
  EXPECT_EQ(read.FShakeX, screen().FShakeX);
  // 100 left of 0 wraps to 5120 - 100.
  EXPECT_EQ(read.FWeatherX, 5020);
  EXPECT_EQ(read.FAnimationCounter, 5);
  // The animation goes on from where it was saved.
  EXPECT_TRUE(read.FAnimationPlaying);
  // Compares addresses: loading must find the item in the database again from the saved id.
  EXPECT_EQ(read.FAnimation.FAnimation, &DbAnimation->GetByID(1));
}

TEST_F(Screen, ASavedAnimationThatCannotGoOnEnds) {
  addAnimation(*DbAnimation, 1, 10);
  struct Case {
    int32_t id, counter;
    bool plays;
  };
  // Ten frames last 20 counts, so 19 is the last one that can go on. Counts 20 and -1 lie outside,
  // and animation 4 does not exist.
  for (const Case& c :
       {Case{1, 19, true}, Case{1, 20, false}, Case{1, -1, false}, Case{4, 0, false}}) {
    screen().FAnimationPlaying = true;
    screen().FAnimationId = c.id;
    screen().FAnimationCounter = c.counter;
    TQelgScreen read;
    fixtures::loadRecord(read, fixtures::recordBytes(screen()));
    EXPECT_EQ(read.FAnimationPlaying != 0, c.plays) << c.id << " at " << c.counter;
  }
}

TEST_F(Screen, ADamagedSaveNeitherOverflowsNorLeavesItsRanges) {
  screen().FToneFrames = -1;
  screen().FTargetRed = 40;
  screen().FFlashFrames = -1;
  // Neither this nor the NaN below can be converted to a whole number, so they must be dealt with
  // before the getters do so.
  screen().FFlashLevel = 1e300;
  // The largest int32, so any sum or product built on these fields is at risk of overflow.
  screen().FShakePower = screen().FShakeSpeed = screen().FShakeFrames = 2147483647;
  screen().FToneGreen = std::numeric_limits<double>::quiet_NaN();
  screen().FShakeX = screen().FWeatherX = -2147483647;
  screen().SetWeather(TQelgScreen::kWeatherRain, 2);
  TQelgScreen read;
  fixtures::loadRecord(read, fixtures::recordBytes(screen()));
  EXPECT_TRUE(read.FWeatherX >= 0 && read.FWeatherX < 5120);
  // Loaded particles may be dead; with life they are really drawn, using the damaged shake and
  // scroll.
  for (auto& particle : read.FParticles) particle.Life = 5;
  read.DrawWeather(board);
  read.Update();
  read.DrawWeather(board);
  EXPECT_EQ(read.GetToneRed(), 40) << "a count below 0 lands at once";
  EXPECT_EQ(read.GetFlashLevel(), 0);
  EXPECT_EQ(read.GetToneGreen(), 0);
  // Added to a scroll that may be above 0, this exceeds int32 unless the shift is reduced first.
  read.ShiftWeatherDown(2147483647);
  EXPECT_TRUE(read.FWeatherY >= 0 && read.FWeatherY < 2560);
}

// Rain and snow at full strength over a map-sized field, compared with the pictures checked by
// eye.
TEST_F(Screen, RainAndSnowMatchThePicturesCheckedByEye) {
  for (int weather : {TQelgScreen::kWeatherRain, TQelgScreen::kWeatherSnow}) {
    const bool rain = weather == TQelgScreen::kWeatherRain;
    // Reset for both kinds of weather, so each picture depends only on its own run.
    RandomSeed(5);
    screen().Clear();
    screen().SetWeather(weather, 2);
    if (rain) screen().SetTint(70, 75, 90, 80, 0);
    // Clear gives lives below 40, so after 90 updates the particles in the picture have been born
    // by Update itself.
    for (int i = 0; i < 90; ++i) screen().Update();
    // 40 sixteenths are 2.5 pixels, so the picture also covers a scroll between whole pixels.
    screen().ShiftWeatherRight(40);
    builder::paintField(board);
    screen().DrawWeather(board);
    const std::string name = rain ? "weather-rain" : "weather-snow";
    // An empty result means the pictures match; otherwise the text appears in the failure.
    EXPECT_EQ(fixtures::compareWithGolden(board, name, "tests/state/golden/" + name + ".png"), "");
  }
}

}  // namespace
