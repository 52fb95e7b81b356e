/*
 * Checks how map events choose their page, start their scripts, move by themselves, run parallel
 * scripts and are saved, and does the same for common events. Conditions are set in the map file
 * or database before entering, then switches, variables or party data are changed in the running
 * game, and RefreshPages makes the events look at them again. The page found decides trigger,
 * look, movement and script, so most checks read PageNumber or what follows from it. Common events
 * need no refresh: their switch is read when they are asked.
 */
#include "state/world/QGD_Event.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "builder/DatabaseBuilder.h"
#include "builder/MapBuilder.h"
#include "builder/ScriptBuilder.h"
#include "state/QGD_System.h"
#include "state/Random.h"
#include "state/actors/QGD_PartyInfo.h"
#include "state/script/QGD_CommonEvent.h"
#include "state/script/QGD_Scripter.h"
#include "state/world/QGD_Map.h"
#include "tests/fixtures/RecordBytes.h"
#include "tests/state/MapWorld.h"

using maptest::MapWorld;

namespace {

// A script that has more than its end line, so that its event can start.
TQelEventScriptList someScript() {
  return builder::Script({{12410, 0, {}, "note"}});
}

TQelEventItem& addEvent(MapWorld& world, int32_t x, int32_t y) {
  return builder::addEvent(world.file(), x, y, builder::kBuilderCharSet);
}

// Page n of the event, made with the defaults when missing.
TQelEventPageItem& page(TQelEventItem& event, int32_t n) {
  return *event.FPages.GetOrAdd(n);
}

void requireSwitch(TQelEventPageItem& page, int32_t number) {
  // Adds the bit with an or, so conditions already set on the page stay.
  page.FCondition.FFlags |= TQelEventCondition::kSwitchA;
  page.FCondition.FSwitchA = number;
}

// Walls all round (x, y).
void boxIn(MapWorld& world, int32_t x, int32_t y) {
  // Slot 1 is upper tile 10001, the one placed on the eight tiles around (x, y).
  world.chipset().FUpperPass[1] = 0x00;
  for (int32_t dx = -1; dx <= 1; ++dx)
    for (int32_t dy = -1; dy <= 1; ++dy)
      if (dx != 0 || dy != 0) world.file().FUpperLayer.SetTile(x + dx, y + dy, 10001);
}

}  // namespace

TEST(GameEventPage, TheHighestQualifyingPageWins) {
  MapWorld world;
  TQelEventItem& event = addEvent(world, 5, 5);
  // Page 2 needs switch 1 and page 3 needs variable 2 to be at least 5. Pages are tried from the
  // highest number down, so page 3 hides page 2 until the variable falls to 4.
  requireSwitch(page(event, 2), 1);
  TQelEventPageItem& third = page(event, 3);
  third.FCondition.FFlags = TQelEventCondition::kVariable;
  third.FCondition.FVariable = 2;
  third.FCondition.FValue = 5;
  world.enter(0, 0);
  EXPECT_EQ(world.event(1).PageNumber(), 1) << "a page without conditions";
  GameSystem->SetVariable(2, 5);
  GameMap->FEvents.RefreshPages();
  EXPECT_EQ(world.event(1).PageNumber(), 3);
  GameSystem->SetSwitch(1, 1);
  GameMap->FEvents.RefreshPages();
  EXPECT_EQ(world.event(1).PageNumber(), 3) << "pages 2 and 3 qualify";
  GameSystem->SetVariable(2, 4);
  GameMap->FEvents.RefreshPages();
  EXPECT_EQ(world.event(1).PageNumber(), 2);
}

TEST(GameEventPage, EveryConditionBitIsTested) {
  const struct {
    const char* what;
    uint8_t flag;
    std::function<void(TQelEventCondition&)> set;
    // Kept as a function because it has to run after the map is entered, once page 1 has been seen
    // to win.
    std::function<void()> makeTrue;
  } cases[] = {
      {"switch A", TQelEventCondition::kSwitchA, [](auto& c) { c.FSwitchA = 3; },
       [] { GameSystem->SetSwitch(3, 1); }},
      {"switch B", TQelEventCondition::kSwitchB, [](auto& c) { c.FSwitchB = 4; },
       [] { GameSystem->SetSwitch(4, 1); }},
      {"variable at least", TQelEventCondition::kVariable,
       [](auto& c) {
         c.FVariable = 5;
         c.FValue = -2;
       },
       [] { GameSystem->SetVariable(5, -2); }},
      {"item held", TQelEventCondition::kItem, [](auto& c) { c.FItem = 1; },
       [] { GamePartyInfo->AddItem(1, 1); }},
      {"hero in the party", TQelEventCondition::kHero, [](auto& c) { c.FHero = 1; },
       [] { GamePartyInfo->AddMember(1); }},
      {"timer at most", TQelEventCondition::kTimer, [](auto& c) { c.FTimer = 10; },
       [] { GamePartyInfo->SetTimer(10); }},
  };
  for (const auto& c : cases) {
    MapWorld world;
    // These lines make the condition false at first. A variable at 0 would already be at least -2,
    // and a timer at 0 already at most 10, so they start at -3 and 11; hero 1 is taken out of the
    // party for the same reason.
    if (c.flag == TQelEventCondition::kVariable) GameSystem->SetVariable(5, -3);
    if (c.flag == TQelEventCondition::kTimer) GamePartyInfo->SetTimer(11);
    if (c.flag == TQelEventCondition::kHero) GamePartyInfo->RemoveMember(1);
    TQelEventPageItem& second = page(addEvent(world, 5, 5), 2);
    second.FCondition.FFlags = c.flag;
    c.set(second.FCondition);
    world.enter(0, 0);
    EXPECT_EQ(world.event(1).PageNumber(), 1) << c.what;
    c.makeTrue();
    GameMap->FEvents.RefreshPages();
    EXPECT_EQ(world.event(1).PageNumber(), 2) << c.what;
  }
}

TEST(GameEventPage, WithoutAQualifyingPageTheEventIsNotThere) {
  MapWorld world;
  // The only page needs switch 9, so at first no page is left. The event then blocks nobody,
  // cannot be triggered and is passed over by the frame update until the switch brings its page
  // back.
  requireSwitch(page(addEvent(world, 5, 5), 1), 9);
  world.enter(0, 0);
  TQelgEventItem& event = world.event(1);
  EXPECT_EQ(event.PageNumber(), 0);
  EXPECT_EQ(event.PageTrigger(), kTriggerNone);
  EXPECT_TRUE(event.FThroughNow);
  // An arbitrary count that an update would change.
  event.FStopCount = 7;
  world.frame();
  EXPECT_EQ(event.FStopCount, 7) << "not updated";
  GameSystem->SetSwitch(9, 1);
  GameMap->FEvents.RefreshPages();
  EXPECT_EQ(event.PageNumber(), 1);
  EXPECT_FALSE(event.FThroughNow);
}

TEST(GameEventPage, APageChangeResetsTheDirectionOnlyOfAStandingEvent) {
  MapWorld world;
  TQelEventItem& event = addEvent(world, 5, 5);
  page(event, 1).FDirection = kDirDown;
  TQelEventPageItem& second = page(event, 2);
  second.FDirection = kDirLeft;
  requireSwitch(second, 1);
  TQelEventPageItem& third = page(event, 3);
  third.FDirection = kDirLeft;
  requireSwitch(third, 2);
  world.enter(0, 0);
  TQelgEventItem& running = world.event(1);

  // Progress above 0 means the event is in the middle of a step. Resetting its direction now would
  // make it slide the wrong way, so the change to page 2 must leave it alone.
  running.FStepProgress = 100;
  running.FDirection = kDirUp;
  GameSystem->SetSwitch(1, 1);
  GameMap->FEvents.RefreshPages();
  EXPECT_EQ(running.FDirection, kDirUp) << "walking";

  running.FStepProgress = 0;
  // Going back to page 1 while standing takes that page's direction, down, and drops the one set
  // by hand.
  GameSystem->SetSwitch(1, 0);
  GameMap->FEvents.RefreshPages();
  EXPECT_EQ(running.FDirection, kDirDown) << "standing";

  GameSystem->SetSwitch(1, 1);
  GameMap->FEvents.RefreshPages();
  // Set after page 2 has given its own direction. Page 3 asks for the same left as page 2, so the
  // change between them has nothing to reset and up survives.
  running.FDirection = kDirUp;
  GameSystem->SetSwitch(2, 1);
  GameMap->FEvents.RefreshPages();
  EXPECT_EQ(running.PageNumber(), 3);
  EXPECT_EQ(running.FDirection, kDirUp) << "same direction and pattern as the page before";
}

TEST(GameEventPage, AFacingBeyondTheFourSheetRowsStandsForDown) {
  // The sprite row drawn is the facing; rows past 3 belong to another character of the sheet.
  const struct {
    uint8_t stored;
    uint8_t facing;
  } cases[] = {{kDirUp, kDirUp},     {kDirRight, kDirRight},  {kDirDown, kDirDown},
               {kDirLeft, kDirLeft}, {kDirUpRight, kDirDown}, {kDirUpLeft, kDirDown},
               {200, kDirDown}};
  for (const auto& c : cases) {
    // The locked case matters because UpdateFacing leaves a locked facing as it is, so a row
    // outside the sheet could not be put right by a later move.
    for (const uint8_t animation : {0, 4}) {  // free, and the facing locked
      MapWorld world;
      TQelEventPageItem& shown = page(addEvent(world, 5, 5), 1);
      shown.FDirection = c.stored;
      shown.FAnimType = animation;
      world.enter(0, 0);
      const TQelgEventItem& event = world.event(1);
      EXPECT_EQ(event.FFacing, c.facing) << int(c.stored) << " animation " << int(animation);
      EXPECT_EQ(event.FDirection, c.facing) << int(c.stored) << " animation " << int(animation);
    }
  }
}

TEST(GameEventStart, AScriptOfOnlyItsEndNeverStarts) {
  MapWorld world;
  // This event keeps the default script, which has nothing but its end line. The second event
  // differs in its script and place only, so the script is what decides the start.
  page(addEvent(world, 5, 5), 1).FTrigger = kTriggerAutorun;
  TQelEventPageItem& real = page(addEvent(world, 7, 5), 1);
  real.FTrigger = kTriggerAutorun;
  real.FScript = someScript();
  world.enter(0, 0);
  world.frames(3);
  EXPECT_FALSE(world.event(1).FStartPending);
  EXPECT_FALSE(world.event(1).FExecuting);
  EXPECT_TRUE(world.event(2).FStartPending);
  EXPECT_TRUE(world.event(2).FExecuting);
}

TEST(GameEventStart, AStartTurnsTheFacingTowardTheHeroOnly) {
  MapWorld world;
  page(addEvent(world, 5, 5), 1).FScript = someScript();
  world.enter(8, 5);
  TQelgEventItem& event = world.event(1);
  // Facing and direction are kept apart: turning to the hero at (8, 5) changes what is drawn,
  // while the direction the event was moving in stays for when it goes on.
  event.FDirection = kDirUp;
  event.Start();
  EXPECT_TRUE(event.FStartPending);
  EXPECT_EQ(event.FFacing, kDirRight);
  EXPECT_EQ(event.FDirection, kDirUp);
}

TEST(GameEventStart, TouchStartsFromBelowOnTheTileAndFromTheHerosLevelAhead) {
  MapWorld world;
  TQelEventPageItem& below = page(addEvent(world, 10, 5), 1);
  // This event shares the hero's tile on the layer below him, so being stood on is its touch.
  below.FTrigger = kTriggerTouchEither;
  below.FScript = someScript();
  TQelEventPageItem& level = page(addEvent(world, 9, 5), 1);
  level.FTrigger = kTriggerTouchEither;
  // On the hero's own level the event cannot share his tile. Its custom route, move type 6 with
  // the single code 1, makes it push right against him at (10, 5), and the refused step is its
  // touch.
  level.FLayer = 1;
  level.FScript = someScript();
  level.FMoveType = 6;
  level.FFrequency = 8;
  // The temporary vector lives until the end of this statement, so its pointer is good for this
  // call only.
  level.FMoveRoute.SetCommandData(std::vector<uint8_t>{1}.data(), 1);
  world.enter(10, 5);

  // While the foreground interpreter has a script, neither kind of touch may start an event.
  // Clearing it is the only change before the frame in which both start.
  GameScripter->StartScript(0, someScript());
  world.frames(3);
  EXPECT_FALSE(world.event(1).FStartPending) << "not while the foreground runs";
  EXPECT_FALSE(world.event(2).FStartPending) << "not while the foreground runs";
  GameScripter->Clear();

  world.frame();
  EXPECT_TRUE(world.event(1).FStartPending) << "the hero stands on it";
  EXPECT_TRUE(world.event(2).FStartPending) << "it walked into the hero";
  EXPECT_EQ(world.event(2).FX, 9);
  EXPECT_EQ(world.event(2).FFacing, kDirRight);
}

TEST(GameEventMove, ABlockedRandomWalkerKeepsItsDirectionUntilItHasWaitedLongEnough) {
  MapWorld world;
  boxIn(world, 5, 5);
  TQelEventPageItem& walker = page(addEvent(world, 5, 5), 1);
  walker.FMoveType = 1;
  walker.FFrequency = 8;
  world.enter(0, 0);
  // A fixed seed gives the same draws on each run, so the frames checked below are repeatable.
  RandomSeed(7);
  TQelgEventItem& event = world.event(1);
  bool turned = false;
  // A refused step puts direction and facing back, so the draws made while the walls hold the
  // event leave no mark in these 59 frames.
  for (int frame = 0; frame < 59; ++frame) {
    world.frame();
    EXPECT_EQ(event.FDirection, kDirDown) << frame;
    EXPECT_EQ(event.FFacing, kDirDown) << frame;
  }
  // Each draw of 8 or 9 starts the wait again; long enough, a blocked turn stays.
  event.FStopCount = 1000;
  // One draw may give the old direction again, so up to five frames are allowed for a turn that
  // stays.
  for (int frame = 0; frame < 5 && !turned; ++frame) {
    world.frame();
    turned = event.FDirection != kDirDown;
  }
  EXPECT_TRUE(turned);
  EXPECT_EQ(event.FX, 5);
}

TEST(GameEventMove, EventsStandStillWhileTheForegroundRunsUnlessAllowed) {
  for (const bool allowed : {false, true}) {
    MapWorld world;
    TQelEventPageItem& walker = page(addEvent(world, 10, 7), 1);
    walker.FMoveType = 3;
    walker.FFrequency = 8;
    world.enter(0, 0);
    GameSystem->FMessageEventsMove = allowed;
    GameScripter->StartScript(0, someScript());
    world.frames(30);
    // One comparison covers both runs: the event must have left column 10 when movement is
    // allowed, and must still be there when it is not.
    EXPECT_EQ(world.event(1).FX != 10, allowed) << allowed;
  }
}

TEST(GameEventMove, AVerticalWalkerTurnsAroundAtAWall) {
  MapWorld world;
  world.chipset().FUpperPass[1] = 0x00;
  // The wall three rows below the start leaves rows 6 and 7 free. At speed 6 the event has begun
  // its step into row 7 by the sixth frame; after that the only way on is back up.
  world.file().FUpperLayer.SetTile(5, 8, 10001);
  TQelEventPageItem& walker = page(addEvent(world, 5, 5), 1);
  walker.FMoveType = 2;
  walker.FFrequency = 8;
  walker.FSpeed = 6;
  world.enter(0, 0);
  world.frames(6);
  EXPECT_EQ(world.event(1).FY, 7);
  world.frames(40);
  EXPECT_LT(world.event(1).FY, 7) << "it turned back";
}

TEST(GameEventParallel, RunsInItsOwnInterpreterAndStopsWithItsPage) {
  MapWorld world;
  TQelEventItem& event = addEvent(world, 5, 5);
  TQelEventPageItem& parallel = page(event, 1);
  parallel.FTrigger = kTriggerParallel;
  // Two commands besides the end line, so that the script is still running after the first frame.
  parallel.FScript = builder::Script({{12410, 0, {}, "a"}, {12410, 0, {}, "b"}});
  // Page 2 has a script too, but not a parallel trigger. The interpreter staying idle after the
  // change is therefore due to the trigger and not to an empty script.
  page(event, 2).FScript = someScript();
  requireSwitch(page(event, 2), 1);
  world.enter(0, 0);
  TQelgEventItem& running = world.event(1);
  world.frame();
  ASSERT_TRUE(running.FScripter->IsRunning());
  EXPECT_EQ(running.FScripter->TopFrame().FEventId, 1);
  GameSystem->SetSwitch(1, 1);
  GameMap->FEvents.RefreshPages();
  // The refresh itself stops the script; it does not wait for the next frame.
  EXPECT_FALSE(running.FScripter->IsRunning()) << "the old page's script stopped";
  world.frame();
  EXPECT_FALSE(running.FScripter->IsRunning());
}

TEST(GameEventParallel, AScriptThatChangesItsOwnPageEndsThereWithoutTouchingFreedFrames) {
  MapWorld world;
  TQelEventItem& event = addEvent(world, 5, 5);
  TQelEventPageItem& parallel = page(event, 1);
  parallel.FTrigger = kTriggerParallel;
  // Switching on 3 makes page 2 valid while the interpreter is still inside the command that did
  // it. The page change clears the frames it is working on, so it has to stop at once and not go
  // on to the second command.
  parallel.FScript = builder::Script({{10210, 0, {0, 3, 0, 0}},          // switch 3 on
                                      {10220, 0, {0, 1, 0, 0, 0, 7}}});  // v1 = 7
  TQelEventPageItem& after = page(event, 2);
  requireSwitch(after, 3);
  after.FTrigger = kTriggerParallel;
  after.FScript = builder::Script({{10220, 0, {0, 2, 0, 0, 0, 9}}});  // v2 = 9
  world.enter(0, 0);
  world.frame();
  TQelgEventItem& changed = world.event(1);
  EXPECT_EQ(changed.PageNumber(), 2);
  EXPECT_EQ(GameSystem->GetVariable(1), 0) << "the old page's script ended at the switch";
  EXPECT_FALSE(changed.FScripter->IsRunning());
  // The new page waits for the next update, so the two scripts never share a frame: variable 2
  // becomes 9 one frame later, and variable 1 stays 0.
  world.frame();
  EXPECT_EQ(GameSystem->GetVariable(2), 9) << "the new page's script runs in the next frame";
  EXPECT_EQ(GameSystem->GetVariable(1), 0);
}

TEST(GameEventSaveRecord, ReadsBackEqualWhenTheMapFileIsUnchanged) {
  MapWorld world;
  TQelEventItem& event = addEvent(world, 5, 5);
  TQelEventPageItem& parallel = page(event, 1);
  parallel.FTrigger = kTriggerParallel;
  parallel.FScript = someScript();
  world.enter(0, 0);
  world.frame();
  TQelgEventItem& saved = world.event(1);
  // These values differ from what the page would give, so finding them again after the load shows
  // that they came from the saved bytes.
  saved.SetPosition(maptest::kMapId, 8, 9);
  saved.FStartPending = 1;
  saved.FRoutePosition = 3;
  saved.FSpriteIndex = 6;
  const std::vector<uint8_t> bytes = fixtures::listBytes(GameMap->FEvents);

  world.enter(0, 0);
  fixtures::loadList(GameMap->FEvents, bytes);
  EXPECT_EQ(fixtures::listBytes(GameMap->FEvents), bytes);
  // Looked up again after entering and loading, since either may replace the object that saved
  // refers to.
  TQelgEventItem& loaded = world.event(1);
  EXPECT_EQ(loaded.FX, 8);
  EXPECT_EQ(loaded.FRoutePosition, 3);
  EXPECT_EQ(loaded.FSpriteIndex, 6) << "the page is unchanged, so the saved look stays";
  EXPECT_TRUE(loaded.FScripter->IsRunning());
  EXPECT_EQ(loaded.PageNumber(), 1);
}

TEST(GameEventList, LooksUpByNumberAndIndex) {
  MapWorld world;
  addEvent(world, 1, 1);
  world.enter(0, 0);
  // Indexes count from 0 and event numbers from 1. With a single event, index 1 and number 2 are
  // both just past the end.
  EXPECT_EQ(&GameMap->FEvents.GetItem(0), &world.event(1));
  EXPECT_EQ(fixtures::raisedMessage([] { GameMap->FEvents.GetItem(1); }), "Invalid Event!");
  EXPECT_EQ(fixtures::raisedMessage([] { GameMap->FEvents.GetItem(-1); }), "Invalid Event!");
  EXPECT_EQ(fixtures::raisedMessage([] { GameMap->FEvents.FindById(2); }), "Invalid Event!");
  // An event object can only be made for a number that the map has; the constructor raises the
  // same error as the lookups.
  EXPECT_EQ(fixtures::raisedMessage([] { TQelgEventItem stray(5); }), "Invalid Event!");
}

namespace {

TQelCommonEventItem& commonEvent(int32_t id, uint8_t trigger, bool useSwitch) {
  TQelCommonEventItem& event = *DbCommonEvent->GetOrAdd(id);
  event.FTrigger = trigger;
  event.FUseSwitch = useSwitch;
  // Set for each event made here, but it counts only where useSwitch is true.
  event.FSwitch = 6;
  event.FScript = someScript();
  return event;
}

}  // namespace

TEST(GameCommonEvent, RunsByItsTriggerOnlyWhileItsSwitchIsOn) {
  MapWorld world;
  commonEvent(1, TQelCommonEventItem::kAutostart, true);
  commonEvent(2, TQelCommonEventItem::kParallel, true);
  commonEvent(3, TQelCommonEventItem::kParallel, false);
  commonEvent(4, TQelCommonEventItem::kAutostart, false).FScript.Clear();
  // Builds the running list from the database, so it has to follow the commonEvent calls,
  // including the one that clears a script.
  GameCommonEvent->Reset();
  ASSERT_EQ(GameCommonEvent->Count(), 4);
  world.enter(0, 0);
  world.frame();
  EXPECT_FALSE(GameCommonEvent->GetByIndex(0).IsAutorunReady());
  EXPECT_FALSE(GameCommonEvent->GetByIndex(1).FScripter->IsRunning());
  EXPECT_TRUE(GameCommonEvent->GetByIndex(2).FScripter->IsRunning());
  EXPECT_FALSE(GameCommonEvent->GetByIndex(3).IsAutorunReady()) << "no script to run";

  GameSystem->SetSwitch(6, 1);
  // True without a frame or a refresh in between, because readiness is worked out from the switch
  // at the moment of the call.
  EXPECT_TRUE(GameCommonEvent->GetByIndex(0).IsAutorunReady());
  world.frame();
  EXPECT_TRUE(GameCommonEvent->GetByIndex(1).FScripter->IsRunning()) << "in the same frame";
  // A common event belongs to no event of the map, so its script frame carries event number 0.
  EXPECT_EQ(GameCommonEvent->GetByIndex(1).FScripter->TopFrame().FEventId, 0);
  EXPECT_EQ(fixtures::raisedMessage([] { GameCommonEvent->GetByIndex(4); }),
            "Invalid Common Event");
}

TEST(GameCommonEvent, ASavedListLoadsOnlyAgainstTheSameDatabase) {
  MapWorld world;
  commonEvent(1, TQelCommonEventItem::kParallel, false);
  GameCommonEvent->Reset();
  world.enter(0, 0);
  world.frame();
  const std::vector<uint8_t> bytes = fixtures::listBytes(*GameCommonEvent);
  // Added after the bytes were taken, so the saved list knows one common event and the database
  // two.
  commonEvent(2, TQelCommonEventItem::kParallel, false);

  GameCommonEvent->Reset();
  // The count held by the party is compared with the database's own. When they differ, the saved
  // scripts may not fit the present commands, so the list is left as Reset made it.
  world.party.databaseSaveCount = DbSystem->FSaveCount + 1;
  fixtures::loadList(*GameCommonEvent, bytes);
  EXPECT_FALSE(GameCommonEvent->GetByIndex(0).FScripter->IsRunning()) << "fresh";
  EXPECT_EQ(GameCommonEvent->Count(), 2);

  // With equal counts the saved interpreter is restored for the first event, and the second, which
  // has no saved entry, still exists.
  world.party.databaseSaveCount = DbSystem->FSaveCount;
  fixtures::loadList(*GameCommonEvent, bytes);
  EXPECT_TRUE(GameCommonEvent->GetByIndex(0).FScripter->IsRunning());
  EXPECT_EQ(GameCommonEvent->Count(), 2) << "the database's new common event is made";
}
