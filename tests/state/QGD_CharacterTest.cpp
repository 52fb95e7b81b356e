/*
 * Checks how one map character moves, turns, jumps, animates, draws and is saved. Most tests place
 * events in the map file, enter the map, set fields or a move route on the running event, and then
 * step frames and compare the fields; a few use a bare TQelgCharacter, which is enough for pure
 * direction logic. A position changes as soon as a step begins, and FStepProgress then counts the
 * distance still to go, from 256 for a whole tile down to 0. Changes to the map file must
 * therefore come before enter, and changes to the running event after it.
 */
#include "state/world/QGD_Character.h"

#include <gtest/gtest.h>

#include <vector>

#include "builder/DatabaseBuilder.h"
#include "builder/MapBuilder.h"
#include "data/QD_Ground.h"
#include "state/QGD_System.h"
#include "state/world/QGD_Event.h"
#include "state/world/QGD_Map.h"
#include "tests/fixtures/RecordBytes.h"
#include "tests/state/MapWorld.h"

using maptest::MapWorld;

namespace {

// Map events at the given tiles with the default page: below the hero, no movement of their own.
void addEvents(MapWorld& world, std::initializer_list<std::pair<int32_t, int32_t>> tiles) {
  // Events are numbered from 1 in the order of the list, which is how the tests reach them through
  // world.event.
  for (const auto& [x, y] : tiles) builder::addEvent(world.file(), x, y, builder::kBuilderCharSet);
}

// An upper tile that nothing passes, at (x, y).
void wall(MapWorld& world, int32_t x, int32_t y) {
  // Slot 1 of the upper pass table belongs to tile 10001, since upper tiles count from 10000. The
  // change is to the tile set, so it holds for each place where that tile is used.
  world.chipset().FUpperPass[1] = 0x00;
  world.file().FUpperLayer.SetTile(x, y, 10001);
}

// Codes are single bytes. The tests rely on 0 and 1 for a move up and right, 12 to 15 for facing
// up, right, down and left, and 16 to 18 for a right turn, a left turn and turning around. With
// skip set, a refused move is dropped instead of tried again.
void route(TQelgCharacter& character, std::vector<uint8_t> codes, int32_t frequency,
           bool repeat = false, bool skip = false) {
  // The pointer refers to the by-value vector of this function, so it is good only for the length
  // of the call.
  character.SetMoveRoute(codes.data(), static_cast<int32_t>(codes.size()), frequency, repeat, skip);
}

}  // namespace

TEST(GameCharacterRoute, AStepOnSpeedFourTakesEightFramesAndTheFrequencySetsThePause) {
  // Each pair is a frequency and the frames the walker stands between two steps. At frequency 7
  // the first step takes frames 1 to 8, frames 9 to 12 pass standing, and frame 13 starts the
  // second step. At frequency 8 that second step starts in frame 9.
  for (const auto& [frequency, standing] : {std::pair{8, 0}, std::pair{7, 4}}) {
    MapWorld world;
    addEvents(world, {{5, 5}});
    world.enter(0, 0);
    TQelgEventItem& walker = world.event(1);
    walker.FSpeed = 4;
    route(walker, {1, 1}, frequency);
    world.frame();
    // The position is already the destination in the first frame of the step, so FX alone does not
    // tell that the walker has arrived; FStepProgress at 0 does.
    EXPECT_EQ(walker.FX, 6);
    world.frames(7);
    EXPECT_EQ(walker.FStepProgress, 0) << "eight frames a tile";
    world.frames(standing);
    EXPECT_EQ(walker.FX, 6) << "standing frames of frequency " << frequency;
    world.frame();
    EXPECT_EQ(walker.FX, 7) << "the next command of frequency " << frequency;
  }
}

TEST(GameCharacterRoute, TurnsWaitHalfTheFrequencyAndTheWaitCommandTwentyMore) {
  // Each pair is the first code and the number of frames before the second code may run. At
  // frequency 3 a turn holds the route for 32 frames and the wait command for 32 + 20 = 52, so
  // code 13 takes effect in frame 33 or 53.
  for (const auto& [first, frames] : {std::pair<uint8_t, int>{12, 32}, {23, 52}}) {
    MapWorld world;
    addEvents(world, {{5, 5}});
    world.enter(0, 0);
    TQelgEventItem& walker = world.event(1);
    route(walker, {first, 13}, 3);
    world.frames(frames);
    EXPECT_NE(walker.FFacing, kDirRight) << "still waiting after code " << int{first};
    world.frame();
    EXPECT_EQ(walker.FFacing, kDirRight) << "after code " << int{first};
  }
}

TEST(GameCharacterRoute, ABlockedMoveWaitsUnlessItMayBeSkipped) {
  MapWorld world;
  wall(world, 6, 5);
  wall(world, 6, 8);
  addEvents(world, {{5, 5}, {5, 8}});
  world.enter(0, 0);
  TQelgEventItem& stubborn = world.event(1);
  route(stubborn, {1, 12}, 8);
  // Frequency 8 adds no pause, so ten frames give the blocked move many chances. The index staying
  // at 0 shows that code 12 is never reached.
  world.frames(10);
  EXPECT_EQ(stubborn.FX, 5);
  EXPECT_EQ(stubborn.FRouteIndex, 0) << "the rest of the route waits";
  EXPECT_EQ(stubborn.FFacing, kDirRight) << "a blocked move still turns";

  TQelgEventItem& dropped = world.event(2);
  // The last argument permits skipping. The refused move then leaves no trace: the turn it made is
  // undone and the route, being one command long, is over in the same frame.
  route(dropped, {1}, 8, false, true);
  world.frame();
  EXPECT_EQ(dropped.FX, 5);
  EXPECT_EQ(dropped.FDirection, kDirDown) << "direction put back";
  EXPECT_EQ(dropped.FFacing, kDirDown) << "facing put back";
  EXPECT_FALSE(dropped.FCustomRoute) << "the route ran to its end";
}

TEST(GameCharacterRoute, ARepeatingRouteOfTurnsRunsOncePerFrame) {
  MapWorld world;
  addEvents(world, {{5, 5}});
  world.enter(0, 0);
  TQelgEventItem& spinner = world.event(1);
  // Turns at frequency 8 cost no time, so a repeating route made only of them has to stop after
  // one pass per frame or it would never return. The first pass goes down, left, up, right; the
  // second goes right, down, left, up.
  route(spinner, {16, 16, 16}, 8, true);
  world.frame();
  EXPECT_EQ(spinner.FFacing, kDirRight) << "down turned right three times";
  EXPECT_EQ(spinner.FRouteIndex, 0);
  world.frame();
  EXPECT_EQ(spinner.FFacing, kDirUp);
  EXPECT_TRUE(spinner.FCustomRoute);
  EXPECT_TRUE(spinner.FRouteDone);
}

TEST(GameCharacterRoute, FaceAndTurnCommandsStartFromTheFacing) {
  // The hero stands to the right; the character faces down but moves up.
  const struct {
    uint8_t code, facing;
  } cases[] = {{12, kDirUp},    {13, kDirRight}, {14, kDirDown},  {15, kDirLeft}, {16, kDirLeft},
               {17, kDirRight}, {18, kDirUp},    {21, kDirRight}, {22, kDirLeft}};
  for (const auto& c : cases) {
    MapWorld world;
    addEvents(world, {{5, 5}});
    // The hero at (9, 5) lies to the right of (5, 5), which makes code 21, toward him, give right
    // and code 22, away from him, give left.
    world.enter(9, 5);
    TQelgEventItem& turner = world.event(1);
    // Facing and direction are set apart so that the result shows which one a relative turn starts
    // from. A right turn (16) from facing down gives left; starting from the direction up it would
    // give right.
    turner.FFacing = kDirDown;
    turner.FDirection = kDirUp;
    route(turner, {c.code}, 8);
    world.frame();
    EXPECT_EQ(turner.FFacing, c.facing) << int{c.code};
    EXPECT_EQ(turner.FDirection, c.facing) << int{c.code};
  }
}

TEST(GameCharacterRoute, TurnsMapEveryDirection) {
  // Each row holds a start direction and the results of the three turns. Diagonals have no quarter
  // turn of their own: from those tried here, all three turns end at down.
  const struct {
    uint8_t from, left, right, around;
  } cases[] = {
      {kDirUp, kDirLeft, kDirRight, kDirDown},     {kDirRight, kDirUp, kDirDown, kDirLeft},
      {kDirDown, kDirRight, kDirLeft, kDirUp},     {kDirLeft, kDirDown, kDirUp, kDirRight},
      {kDirUpRight, kDirDown, kDirDown, kDirDown}, {kDirDownLeft, kDirDown, kDirDown, kDirDown}};
  TQelgCharacter character(0);
  for (const auto& c : cases) {
    character.FDirection = c.from;
    character.TurnLeft();
    EXPECT_EQ(character.FDirection, c.left) << int{c.from};
    character.FDirection = c.from;
    character.TurnRight();
    EXPECT_EQ(character.FDirection, c.right) << int{c.from};
    character.FDirection = c.from;
    character.TurnAround();
    EXPECT_EQ(character.FDirection, c.around) << int{c.from};
  }
}

TEST(GameCharacterRoute, CommandsChangeSpeedFrequencyThroughAndTransparencyWithinTheirRanges) {
  MapWorld world;
  addEvents(world, {{5, 5}});
  world.enter(0, 0);
  TQelgEventItem& walker = world.event(1);
  // Codes 28 and 30 raise speed and frequency, 36 switches passing through on, 38 stops the
  // animation, 40 raises transparency and 26 locks the facing. Raising a value at its limit leaves
  // it there: speed stops at 6, and frequency goes from 7 to 8 and stays.
  route(walker, {28, 28, 28, 28, 30, 30, 36, 38, 40, 40, 26}, 7, true);
  // Clears any wait left from before, so that the whole route runs in the first frame.
  walker.FMoveWait = 0;
  world.frame();
  EXPECT_EQ(walker.FSpeed, 6);
  EXPECT_EQ(walker.FFrequency, 8);
  EXPECT_TRUE(walker.FThrough && walker.FThroughNow);
  EXPECT_TRUE(walker.FAnimationStopped);
  EXPECT_EQ(walker.FTransparency, 2);
  EXPECT_TRUE(walker.FFacingLocked);
  world.frames(3);
  // Each pass adds 2 to the transparency. Four passes would make 8, but it stops at 7.
  EXPECT_EQ(walker.FTransparency, 7);
  walker.CancelMoveRoute();
  EXPECT_EQ(walker.FFrequency, 3) << "the end of the route gives the page's frequency back";
}

TEST(GameCharacterRoute, SwitchCommandsRefreshTheEventPages) {
  MapWorld world;
  addEvents(world, {{5, 5}, {7, 7}});
  TQelEventPageItem& second = *world.file().FEvents.GetByID(2).FPages.GetOrAdd(2);
  second.FCondition.FFlags = TQelEventCondition::kSwitchA;
  second.FCondition.FSwitchA = 4;
  world.enter(0, 0);
  // Code 32 takes the switch number from the byte after it, so 4 is an operand here and not a
  // command of its own.
  std::vector<uint8_t> codes{32, 4};
  route(world.event(1), codes, 8);
  world.frame();
  EXPECT_TRUE(GameSystem->GetSwitch(4));
  // The test does not refresh the pages itself; the route command that sets the switch has to do
  // it, or event 2 would stay on page 1.
  EXPECT_EQ(world.event(2).PageNumber(), 2);
}

TEST(GameCharacterMove, ADiagonalTakesWhicheverOrderIsOpen) {
  MapWorld world;
  // The first event cannot go down first because of (5, 6), but (6, 5) and then (6, 6) are open.
  // For the second event both first halves, (9, 6) and (8, 5), are walls, so it stays where it is.
  wall(world, 5, 6);
  wall(world, 8, 5);
  wall(world, 9, 6);
  addEvents(world, {{5, 5}, {9, 5}});
  world.enter(0, 0);
  TQelgEventItem& first = world.event(1);
  first.Move(kDirDownRight);
  EXPECT_EQ(first.FX, 6);
  EXPECT_EQ(first.FY, 6) << "right, then down";
  TQelgEventItem& boxed = world.event(2);
  boxed.Move(kDirDownLeft);
  EXPECT_EQ(boxed.FX, 9);
  EXPECT_EQ(boxed.FY, 5) << "neither order is open";
  EXPECT_EQ(boxed.FFacing, kDirDown) << "facing down already points along down-left";
}

TEST(GameCharacterMove, ATileBelowTheCharactersKeepsOffTheHerosTileUnlessItsTilePasses) {
  MapWorld world;
  world.chipset().FUpperPass[7] = 0x00;
  addEvents(world, {{5, 5}, {5, 7}});
  for (int32_t id : {1, 2}) {
    TQelEventPageItem& page = world.file().FEvents.GetByID(id).FPages.PageAt(0);
    page.FLayer = 0;
    page.FCharSetIndex = 7;
  }
  // Without a sprite name the event shows upper tile 7, and that tile's pass bits, all cleared
  // above, decide whether it may leave its tile. Event 2 has the same index but keeps its sprite,
  // so the tile's bits do not bind it.
  world.file().FEvents.GetByID(1).FPages.PageAt(0).FCharSetName.clear();
  world.enter(6, 5);
  world.event(1).Move(kDirRight);
  EXPECT_EQ(world.event(1).FX, 5) << "a tile event that could not cross its own step";

  // Moves the hero to (6, 7), the tile event 2 is about to enter.
  world.party.FY = 7;
  world.event(2).Move(kDirRight);
  EXPECT_EQ(world.event(2).FX, 6) << "a sprite below the hero walks under him";
}

TEST(GameCharacterMove, ACharacterInTheWayIsBroughtUpToDateFirstAndOnlyOnce) {
  MapWorld world;
  addEvents(world, {{5, 5}, {6, 5}});
  world.enter(0, 0);
  TQelgEventItem& behind = world.event(1);
  TQelgEventItem& ahead = world.event(2);
  route(behind, {1}, 8);
  route(ahead, {1}, 8);
  // The event behind finds (6, 5) taken and has the one ahead updated before it decides. If that
  // update were repeated in the same frame, the one ahead would have less progress left than the
  // one behind, which the last check rules out.
  world.frame();
  EXPECT_EQ(ahead.FX, 7) << "it stepped away when the one behind asked";
  EXPECT_EQ(behind.FX, 6) << "so the one behind could follow at once";
  EXPECT_EQ(ahead.FStepProgress, behind.FStepProgress) << "each stepped once in the frame";
}

TEST(GameCharacterMove, NoOverlapKeepsEventsApartOnAnyLayer) {
  MapWorld world;
  addEvents(world, {{5, 5}, {6, 5}});
  world.file().FEvents.GetByID(2).FPages.PageAt(0).FLayer = 1;
  world.enter(0, 0);
  world.event(1).Move(kDirRight);
  EXPECT_EQ(world.event(1).FX, 6) << "other layers pass";
  // Puts the mover back so that the same move can be tried again with the flag set. The flag on
  // the event standing there is enough to refuse the mover.
  world.event(1).SetPosition(maptest::kMapId, 5, 5);
  world.event(2).FNoOverlap = 1;
  world.event(1).Move(kDirRight);
  EXPECT_EQ(world.event(1).FX, 5);
}

TEST(GameCharacterJump, LandsOnlyWhereItMayAndFacesItsWay) {
  MapWorld world;
  addEvents(world, {{5, 5}, {8, 5}});
  world.enter(0, 0);
  TQelgEventItem& jumper = world.event(1);
  jumper.Jump(8, 5);
  EXPECT_FALSE(jumper.IsStepping()) << "the tile is taken on the jumper's layer";
  // A refused jump still turns the character toward its target.
  EXPECT_EQ(jumper.FFacing, kDirRight);

  jumper.FFacingLocked = 1;
  jumper.Jump(5, 3);
  EXPECT_TRUE(jumper.FJumping);
  EXPECT_EQ(jumper.FFacing, kDirUp) << "a jump faces its way through the lock";
  EXPECT_EQ(jumper.FJumpFromY, 5);
  // Half of a jump is its highest point, 16 pixels. At 256 it has only begun, so the height is 0
  // and the screen row comes from FJumpFromY, 5 * 16 + 16 = 96, though FY is already the target
  // row.
  jumper.FStepProgress = 128;
  EXPECT_EQ(jumper.GetJumpHeight(), 16);
  jumper.FStepProgress = 256;
  EXPECT_EQ(jumper.GetJumpHeight(), 0);
  EXPECT_EQ(jumper.GetScreenY(), 5 * 16 + 16) << "the jump starts on its old row";
  // Uses up the whole jump. The character then stands on (5, 3), which makes the next call a jump
  // on the spot.
  jumper.AdvanceStep(256);

  jumper.Jump(5, 3);
  EXPECT_TRUE(jumper.FJumping) << "a jump on the spot is always allowed";
}

TEST(GameCharacterJump, ARouteJumpGathersItsMovesAndRetriesWhenRefused) {
  MapWorld world;
  addEvents(world, {{5, 5}, {7, 4}});
  world.enter(0, 0);
  TQelgEventItem& jumper = world.event(1);
  // The moves between 24 and 25 are added up instead of walked: two to the right and one up lead
  // from (5, 5) to (7, 4). The block takes indexes 0 to 4, so after the jump the route stands at
  // 5, the turn that follows.
  route(jumper, {24, 1, 1, 0, 25, 12}, 8);
  world.frame();
  EXPECT_FALSE(jumper.FJumping) << "(7, 4) is taken";
  EXPECT_EQ(jumper.FRouteIndex, 0) << "the block is tried again";
  world.event(2).SetPosition(maptest::kMapId, 2, 2);
  world.frame();
  EXPECT_TRUE(jumper.FJumping);
  EXPECT_EQ(jumper.FX, 7);
  EXPECT_EQ(jumper.FY, 4);
  EXPECT_EQ(jumper.FRouteIndex, 5);
}

TEST(GameCharacterGeometry, TurnTowardTakesTheNearerCopyOfALoopingMap) {
  MapWorld world;
  // Scroll type 3 loops both ways. From (1, 5), column 28 is 27 tiles to the right but 3 to the
  // left, and row 18 is 13 tiles down but 7 up, so the shorter way across the edge wins.
  world.resize(30, 20, 3);
  addEvents(world, {{1, 5}});
  world.enter(0, 0);
  TQelgEventItem& turner = world.event(1);
  turner.TurnToward(28, 5);
  EXPECT_EQ(turner.FDirection, kDirLeft);
  turner.TurnToward(1, 18);
  EXPECT_EQ(turner.FDirection, kDirUp);
  turner.TurnToward(1, 5);
  EXPECT_EQ(turner.FDirection, kDirDown) << "its own tile";
  // DirectionBit also works across the seam: from column 29 to column 0 counts as one step right.
  // A diagonal pair has no single side, hence kPassAny.
  EXPECT_EQ(turner.DirectionBit(29, 5, 0, 5), kPassRight);
  EXPECT_EQ(turner.DirectionBit(0, 5, 29, 5), kPassLeft);
  EXPECT_EQ(turner.DirectionBit(0, 5, 1, 6), kPassAny);
}

TEST(GameCharacterGeometry, TheScreenPositionFollowsTheStepAndFoldsOnALoop) {
  MapWorld world;
  world.resize(20, 15, 3);
  addEvents(world, {{6, 5}});
  world.enter(0, 0);
  TQelgEventItem& walker = world.event(1);
  // With the display at the origin, tile (6, 5) has its foot point at 6 * 16 + 8 = 104 and 5 * 16
  // + 16 = 96. Progress 128 is half a tile, so the sprite is drawn 8 pixels back toward the tile
  // it comes from.
  GameMap->FDisplayX = GameMap->FDisplayY = 0;
  const struct {
    uint8_t direction;
    int32_t x, y;
  } cases[] = {{kDirRight, 6 * 16 + 8 - 8, 96},
               {kDirLeft, 6 * 16 + 8 + 8, 96},
               {kDirUp, 104, 96 + 8},
               {kDirDown, 104, 96 - 8},
               {kDirDownRight, 104 - 8, 96 - 8}};
  for (const auto& c : cases) {
    walker.FDirection = c.direction;
    walker.FStepProgress = 128;
    EXPECT_EQ(walker.GetScreenX(), c.x) << int{c.direction};
    EXPECT_EQ(walker.GetScreenY(), c.y) << int{c.direction};
  }
  // One unit of progress is a sixteenth of a pixel, yet it counts as a whole one: 103 and not 104.
  // Only progress 0 puts the sprite on its tile.
  walker.FStepProgress = 1;
  walker.FDirection = kDirRight;
  EXPECT_EQ(walker.GetScreenX(), 103) << "a part of a pixel rounds away from the destination";

  walker.FStepProgress = 0;
  walker.FX = 0;
  // The display position is also in sixteenths of a pixel: 256 is 16 pixels, giving 0 - 16 + 8 =
  // -8. At 5000 the result would be -304, and the loop width of 320 brings it back to 16.
  GameMap->FDisplayX = 256;
  EXPECT_EQ(walker.GetScreenX(), -8);
  GameMap->FDisplayX = 5000;
  EXPECT_EQ(walker.GetScreenX(), 0 - 5000 / 16 + 8 + 320);
  walker.FY = 0;
  GameMap->FDisplayY = 512;
  EXPECT_EQ(walker.GetScreenY(), -16 + 15 * 16) << "folded into 0 .. height";
  GameMap->FDisplayY = 0;
  EXPECT_TRUE(walker.IsOnScreen());
}

TEST(GameCharacterGeometry, DiagonalsKeepAFacingAlongOneOfTheirHalves) {
  // A diagonal accepts a facing that matches its vertical or horizontal half. Any other facing
  // flips to its opposite, which then is one of the halves: left becomes right for up-right.
  const struct {
    uint8_t direction, from, to;
  } cases[] = {
      {kDirUpRight, kDirDown, kDirUp},      {kDirUpRight, kDirLeft, kDirRight},
      {kDirUpRight, kDirUp, kDirUp},        {kDirDownRight, kDirUp, kDirDown},
      {kDirDownRight, kDirLeft, kDirRight}, {kDirDownLeft, kDirRight, kDirLeft},
      {kDirDownLeft, kDirDown, kDirDown},   {kDirUpLeft, kDirRight, kDirLeft},
      {kDirUpLeft, kDirDown, kDirUp},       {kDirUpLeft, kDirLeft, kDirLeft},
  };
  TQelgCharacter character(0);
  for (const auto& c : cases) {
    character.FFacing = c.from;
    character.FDirection = c.direction;
    character.UpdateFacing();
    EXPECT_EQ(character.FFacing, c.to) << int{c.direction} << " from " << int{c.from};
  }
  character.FFacingLocked = 1;
  character.FDirection = kDirLeft;
  character.UpdateFacing();
  EXPECT_EQ(character.FFacing, kDirLeft) << "unchanged under the lock";
}

TEST(GameCharacterFrame, AStandingWalkerRestsOnAMiddleFrame) {
  MapWorld world;
  addEvents(world, {{5, 5}});
  world.enter(0, 0);
  TQelgEventItem& walker = world.event(1);
  // Starts on an even frame. Standing still must bring the walker to an odd one within 100 frames
  // and leave it there, or it would seem to walk on the spot.
  walker.FFrame = 2;
  world.frames(100);
  EXPECT_EQ(walker.FFrame % 2, 1);
  const int32_t frame = walker.FFrame;
  world.frames(100);
  EXPECT_EQ(walker.FFrame, frame);
}

TEST(GameCharacterFrame, AFlashFadesToNothingOverItsFrames) {
  MapWorld world;
  addEvents(world, {{5, 5}});
  world.enter(0, 0);
  TQelgEventItem& flashing = world.event(1);
  flashing.SetFlash(31, 0, 0, 32, 4);
  world.frame();
  // Strength 32 over 4 frames loses 8 a frame: 24 after the first and 0 after the fourth.
  EXPECT_DOUBLE_EQ(flashing.FFlashLevel, 24);
  world.frames(3);
  EXPECT_DOUBLE_EQ(flashing.FFlashLevel, 0);
}

TEST(GameCharacterFrame, AFlashOfNegativeLengthEndsAtOnce) {
  MapWorld world;
  addEvents(world, {{5, 5}});
  world.enter(0, 0);
  TQelgEventItem& flashing = world.event(1);
  // A length below 1 leaves nothing to divide the fading by, so the first frame has to end the
  // flash outright.
  flashing.SetFlash(31, 0, 0, 32, -1);
  world.frame();
  EXPECT_DOUBLE_EQ(flashing.FFlashLevel, 0);
}

TEST(GameCharacterDraw, ALoopingMapOfFewColumnsDrawsASpriteTwice) {
  MapWorld world;
  // Ten columns are 160 pixels, half the screen, so column 0 appears at x = 8 and again at x =
  // 168. The display is set to the origin after entering to make these columns certain.
  world.resize(10, 30, 2);
  addEvents(world, {{0, 5}});
  world.enter(5, 5);
  GameMap->FDisplayX = 0;
  GameMap->FDisplayY = 0;
  TCaldraBoard board;
  board.SetSize(320, 240);
  board.Clear();
  world.event(1).Draw(board);
  const auto drawnIn = [&board](int left, int right) {
    for (int y = 0; y < 240; ++y)
      for (int x = left; x < right; ++x)
        if (board.ScanLine(y)[x] != 0) return true;
    return false;
  };
  EXPECT_TRUE(drawnIn(0, 24)) << "the sprite itself";
  EXPECT_TRUE(drawnIn(160, 184)) << "its copy ten tiles further right";
  EXPECT_FALSE(drawnIn(24, 156));
  EXPECT_FALSE(drawnIn(184, 320));
}

TEST(GameCharacterDraw, AnEventWithoutASpriteDrawsItsUpperTileAboveItsFeet) {
  MapWorld world;
  world.resize(20, 15, 3);
  addEvents(world, {{4, 3}});
  world.file().FEvents.GetByID(1).FPages.PageAt(0).FCharSetName.clear();
  world.file().FEvents.GetByID(1).FPages.PageAt(0).FCharSetIndex = 3;
  world.enter(10, 10);
  GameMap->FDisplayX = GameMap->FDisplayY = 0;
  TCaldraBoard board;
  board.SetSize(320, 240);
  board.Clear();
  world.event(1).Draw(board);
  int32_t drawn = 0, outside = 0;
  for (int y = 0; y < 240; ++y)
    for (int x = 0; x < 320; ++x) {
      if (board.ScanLine(y)[x] == 0) continue;
      // Tile (4, 3) covers x 64 to 79 and y 48 to 63. A drawn pixel beyond it would mean a wrong
      // offset or an extra copy.
      const bool inCell = x >= 64 && x < 80 && y >= 48 && y < 64;
      ++(inCell ? drawn : outside);
    }
  EXPECT_GT(drawn, 0);
  EXPECT_EQ(outside, 0) << "one cell, and no copies on a looping map";
  // The sheet belongs to the map's own tile graphic, so an opacity left changed by an event would
  // also affect the tiles drawn after it.
  EXPECT_EQ(GameMap->GetChipsetGraphic().FSheet->FOpacity, 255) << "the opacity is put back";
}

TEST(GameCharacterTerrain, TheTerrainUnderTheFeetDecidesTheDrawModeOnTheHerosLevel) {
  MapWorld world;
  world.file().FLowerLayer.SetTile(5, 5, 5002);
  world.chipset().SetTerrain(TQelChipSetItem::TileIndex(5002), 2);
  // Mode 3 applies only to a character on the hero's level with its feet on the ground: layer 0
  // and a jump both give 0.
  DbGround->GetOrAdd(2)->FDrawMode = 3;
  addEvents(world, {{5, 5}});
  world.enter(0, 0);
  TQelgEventItem& wader = world.event(1);
  EXPECT_EQ(wader.GetTerrainId(), 2);
  EXPECT_EQ(wader.GetTerrainDrawMode(), 0) << "below the hero";
  wader.FLayer = 1;
  EXPECT_EQ(wader.GetTerrainDrawMode(), 3);
  wader.FJumping = 1;
  EXPECT_EQ(wader.GetTerrainDrawMode(), 0) << "in the air";
}

TEST(GameCharacterSaveRecord, ReadsBackEqual) {
  MapWorld world;
  world.enter(0, 0);
  TQelgCharacter character(0);
  character.SetPosition(3, 4, 5);
  character.FDirection = kDirUpLeft;
  character.FSpeed = 5;
  character.FFlashLevel = 12.5;
  character.FSpriteName = "Hero";
  character.FThroughNow = 1;
  route(character, {1, 2, 3}, 6, true);
  const std::vector<uint8_t> bytes = fixtures::recordBytes(character);
  TQelgCharacter copy(0);
  fixtures::loadRecord(copy, bytes);
  EXPECT_EQ(fixtures::recordBytes(copy), bytes);
  EXPECT_EQ(copy.FMoveRoute.CommandCount(), 3);
  EXPECT_EQ(copy.FSpriteName, "Hero");
  EXPECT_EQ(copy.FDirection, kDirUpLeft);

  TQelgCharacter origin(0);
  // The copy still has FX 4 from the first record. If zeros were left out when writing, loading
  // the second record would not reset it.
  fixtures::loadRecord(copy, fixtures::recordBytes(origin));
  EXPECT_EQ(copy.FX, 0) << "a position of 0 is written all the same";
}

TEST(GameCharacterSaveRecord, ADamagedRecordLoadsInsideSafeRanges) {
  MapWorld world;
  // A looping map makes the screen position fold the huge coordinates as well, which is where
  // plain 32-bit sums would overflow.
  world.resize(20, 15, 3);
  world.enter(0, 0);
  TQelgCharacter damaged(0);
  damaged.FX = INT32_MAX - 1;
  damaged.FY = INT32_MIN + 1;
  damaged.FJumpFromX = INT32_MIN + 1;
  damaged.FJumping = 1;
  damaged.FStepProgress = INT32_MAX - 1;
  damaged.FFlashLevel = 1e300;
  damaged.FFlashFrames = -1;
  damaged.FSpriteName = builder::kBuilderCharSet;
  TQelgCharacter loaded(0);
  fixtures::loadRecord(loaded, fixtures::recordBytes(damaged));
  EXPECT_EQ(loaded.FStepProgress, 256);
  EXPECT_EQ(loaded.FFlashLevel, 0);
  EXPECT_EQ(loaded.FFlashFrames, 0);
  // Neither the position on the screen nor the drawing overflows.
  loaded.GetScreenX();
  loaded.GetScreenY();
  TCaldraBoard board;
  board.SetSize(320, 240);
  loaded.Draw(board);
  // Marks the character as not yet updated in this frame, so that Update does its work. Progress
  // below 256 afterwards shows that the jump goes on from the limited value.
  loaded.FUpdated = 0;
  loaded.Update();
  EXPECT_LT(loaded.FStepProgress, 256);
}
