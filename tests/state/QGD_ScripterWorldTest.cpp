/*
 * Runs the script interpreter against a small built map and checks what its commands change in the
 * world around it. Events are first written to the map file and the party then enters the map;
 * after that a test pushes a script as a frame and advances it with a single step, a foreground
 * update, a whole world frame or a run that collects marks. A mark is a numbered trace left by a
 * script line, so the collected list shows which lines ran and in what order. The interpreter,
 * switches, variables, party and heroes are reached through globals shared with the fixture. The
 * save tests turn an interpreter into record bytes, load them into a fresh one and compare the
 * two.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "builder/DatabaseBuilder.h"
#include "builder/MapBuilder.h"
#include "builder/ScriptBuilder.h"
#include "data/QD_CommonEvent.h"
#include "data/QD_Map.h"
#include "data/QD_MonGroup.h"
#include "data/QD_Monster.h"
#include "state/QGD_System.h"
#include "state/RunFlags.h"
#include "state/actors/QGD_Monster.h"
#include "state/actors/QGD_PartyInfo.h"
#include "state/actors/QGD_Player.h"
#include "state/script/QGD_CommonEvent.h"
#include "state/script/QGD_Scripter.h"
#include "state/world/QGD_Event.h"
#include "state/world/QGD_Map.h"
#include "tests/fixtures/HeadlessHost.h"
#include "tests/fixtures/RecordBytes.h"
#include "tests/fixtures/ScopedGlobal.h"
#include "tests/fixtures/ScriptRun.h"
#include "tests/state/MapWorld.h"

// The interpreter on a running map: map events, the party, heroes and the saved state.
namespace {

using builder::Script;
using builder::ScriptLine;
using fixtures::kBlockEndCode;
using fixtures::Mark;
using fixtures::runMarks;
using testing::ElementsAre;

class ScripterWorldTest : public testing::Test {
 protected:
  // Events 1 to count on the map file, each with one action-key page running the script, then
  // the party enters the map at (0, 0).
  void enterWithEvents(int32_t count, const TQelEventScriptList& script = Script({})) {
    for (int32_t i = 0; i < count; ++i) {
      TQelEventItem& event = builder::addEvent(world.file(), 2 + i, 2, "");
      event.FPages.PageAt(0).FScript.Assign(script);
    }
    world.enter(0, 0);
  }

  // Returns the frame just pushed, so a test can reach its result cells and branch path. An
  // eventId of 0 means the script belongs to no map event, as with a common event.
  TQelgScriptData& start(const TQelEventScriptList& script, int32_t eventId = 0) {
    GameScripter->StartScript(eventId, script);
    return GameScripter->TopFrame();
  }

  // Members are built in this order and destroyed in reverse, so the host exists before the world
  // and outlives it.
  fixtures::HeadlessHost host;
  maptest::MapWorld world;
};

// ---- Map events ----

TEST_F(ScripterWorldTest, CallRunsAMapEventPageNamedDirectlyOrByVariables) {
  enterWithEvents(5);
  builder::setMapEventScript(4, 2, Script({Mark(0, 42)}));
  builder::setMapEventScript(5, 1, Script({Mark(0, 51)}));
  GameSystem->SetVariable(7, 4);
  GameSystem->SetVariable(8, 2);
  // The same command names its target in three ways. Mode 1 takes event 4, page 2 directly; mode 2
  // reads variables 7 and 8, which hold 4 and 2, and reaches the same page; event number 10005
  // means the event that owns the running script, here 5. The expected marks are therefore 42, 42
  // and 51.
  start(Script({{12330, 0, {1, 4, 2}}, {12330, 0, {2, 7, 8}}, {12330, 0, {1, 10005, 1}}}), 5);
  // One step carries out just the first call, so the called page's frame is on top and bears the
  // id of event 4 rather than that of the caller, 5.
  EXPECT_TRUE(GameScripter->Step());
  EXPECT_EQ(GameScripter->TopFrame().FEventId, 4);
  EXPECT_THAT(runMarks(*GameScripter), ElementsAre(42, 42, 51));
}

TEST_F(ScripterWorldTest, PendingMapEventRunsBeforeTheAutostartCommonEvent) {
  enterWithEvents(1, Script({Mark(0, 1)}));
  TQelCommonEventItem& common = DbCommonEvent->GetByID(1);
  common.FTrigger = TQelCommonEventItem::kAutostart;
  common.FScript.Assign(Script({Mark(0, 2)}));
  world.event(1).Start();
  world.scenes.visible = true;  // the open window lets the scripts start but run no line
  GameScripter->UpdateForeground();
  ASSERT_EQ(GameScripter->FFrames.Count(), 2);
  // The common event's frame lies at the bottom with id 0 and the map event's frame is above it.
  // Since the top frame runs first, mark 1 comes before mark 2.
  EXPECT_EQ(GameScripter->FFrames.GetFrame(0).FEventId, 0);
  EXPECT_EQ(GameScripter->TopFrame().FEventId, 1);
  EXPECT_FALSE(world.event(1).FStartPending);
  world.scenes.visible = false;
  EXPECT_THAT(runMarks(*GameScripter), ElementsAre(1, 2));
}

TEST_F(ScripterWorldTest, OnlyTheFirstActivePendingEventStarts) {
  enterWithEvents(3, Script({Mark(0, 1)}));
  // The flag is set directly so that the inactive event is pending too. The scan drops the request
  // of event 1 without starting it, starts event 2 and stops there, which leaves event 3 pending
  // for a later update.
  for (int32_t id : {1, 2, 3}) world.event(id).FStartPending = 1;
  world.event(1).FActive = 0;
  world.scenes.visible = true;
  GameScripter->UpdateForeground();
  ASSERT_EQ(GameScripter->FFrames.Count(), 1);
  EXPECT_EQ(GameScripter->TopFrame().FEventId, 2);
  EXPECT_FALSE(world.event(1).FStartPending);
  EXPECT_TRUE(world.event(3).FStartPending);
}

TEST_F(ScripterWorldTest, EndOfAnEventsScriptFreesTheEventAndTheFace) {
  enterWithEvents(1, Script({Mark(0, 1)}));
  TQelgEventItem& event = world.event(1);
  event.Start();
  // Turned after the start, so that the comparison with FDirection below shows the end of the
  // script restoring the facing. The single update starts the script, runs it and ends it.
  event.FFacing = 3;
  GameSystem->FFaceName = "Faces";  // cleared when the event starts, before any file is read
  GameScripter->UpdateForeground();
  EXPECT_FALSE(GameScripter->IsRunning());
  EXPECT_FALSE(event.FExecuting);
  EXPECT_EQ(event.FFacing, event.FDirection);
  EXPECT_TRUE(GameSystem->FFaceName.empty());
}

TEST_F(ScripterWorldTest, ErasedEventStopsItsParallelScriptButNotTheForeground) {
  enterWithEvents(2);
  // Command 12320 deactivates the event that owns the script. In the foreground the lines after it
  // still run, so mark 1 is collected.
  start(Script({{12320, 0}, Mark(0, 1)}), 1);
  EXPECT_THAT(runMarks(*GameScripter), ElementsAre(1));
  EXPECT_FALSE(world.event(1).FActive);

  TQelgRegularScripter parallel;
  parallel.StartScript(2, Script({{12320, 0}, Mark(0, 1), Mark(0, 2)}));
  parallel.Update();
  // The index moved from 0 to 1, past the erase, and the update then stopped before the first
  // mark. The frame is still there; it has just not gone on.
  EXPECT_EQ(parallel.TopFrame().FLineIndex, 1);
  EXPECT_FALSE(world.event(2).FActive);
}

TEST_F(ScripterWorldTest, EraseInACommonEventTouchesNoEvent) {
  enterWithEvents(1);
  // Started with event id 0, so the erase command has no event to act on and the script simply
  // continues.
  start(Script({{12320, 0}, Mark(0, 1)}));
  EXPECT_THAT(runMarks(*GameScripter), ElementsAre(1));
  EXPECT_TRUE(world.event(1).FActive);
}

TEST_F(ScripterWorldTest, WaitForMovesHoldsWhileAForcedRouteRuns) {
  enterWithEvents(1);
  start(Script({Mark(0, 1)}));
  GameScripter->FWaitForMoves = 1;
  world.event(1).FCustomRoute = 1;
  world.event(1).FRouteDone = 0;
  EXPECT_FALSE(GameScripter->Step());
  // A finished route no longer holds the script even though FCustomRoute is still set on the
  // event. The party is then made the sole reason to wait, and for it a set FCustomRoute is
  // enough.
  world.event(1).FRouteDone = 1;
  world.party.FCustomRoute = 1;
  EXPECT_FALSE(GameScripter->Step());
  world.party.FCustomRoute = 0;
  // With neither the event nor the party holding it, the step goes through and clears the wait
  // flag itself.
  EXPECT_TRUE(GameScripter->Step());
  EXPECT_FALSE(GameScripter->FWaitForMoves);
}

TEST_F(ScripterWorldTest, KeyInputWaitEndsWhenThePageRefreshEndsItsScript) {
  // Page 2 of the parallel event takes over once variable 7 holds the decision key's code:
  // the refresh of the key-input wait clears the very interpreter that waits.
  TQelEventItem& event = builder::addEvent(world.file(), 2, 2, "");
  event.FPages.PageAt(0).FTrigger = kTriggerParallel;
  event.FPages.PageAt(0).FScript.Assign(Script({Mark(0, 1)}));
  TQelEventPageItem& second = *event.FPages.GetOrAdd(2);
  second.FCondition.FFlags = TQelEventCondition::kVariable;
  second.FCondition.FVariable = 7;
  second.FCondition.FValue = kKeyDecision;
  world.enter(0, 0);
  // This must be the event's own interpreter, not a local one, because the page change clears the
  // interpreter that belongs to the event. The wait fields are set by hand in place of running a
  // key-input command.
  TQelgRegularScripter& scripter = *world.event(1).FScripter;
  scripter.StartScript(1, event.FPages.PageAt(0).FScript);
  scripter.FKeyInputWait = 1;
  scripter.FKeyInputVariable = 7;
  scripter.FKeyAcceptDecision = 1;
  GameInput->FPressed = kButtonDecision;
  // The step stores the key code in variable 7, which makes page 2 valid and empties this
  // interpreter while its step is still in progress. It has to return false and touch no frame
  // afterwards.
  EXPECT_FALSE(scripter.Step());
  EXPECT_FALSE(scripter.IsRunning());
  EXPECT_EQ(GameSystem->GetVariable(7), kKeyDecision);
  EXPECT_EQ(world.event(1).PageNumber(), 2);
}

TEST_F(ScripterWorldTest, CommandThatChangesItsOwnEventsPageEndsTheParallelScript) {
  TQelEventItem& event = builder::addEvent(world.file(), 2, 2, "");
  event.FPages.PageAt(0).FTrigger = kTriggerParallel;
  // The first line turns switch 1 on, which is the condition of page 2. The script thus removes
  // the page it is running from, and its interpreter must be stopped by the end of the same frame.
  event.FPages.PageAt(0).FScript.Assign(Script({{10210, 0, {0, 1, 0, 0}}, Mark(0, 1)}));
  TQelEventPageItem& second = *event.FPages.GetOrAdd(2);
  second.FCondition.FFlags = TQelEventCondition::kSwitchA;
  second.FCondition.FSwitchA = 1;
  world.enter(0, 0);
  world.frame();
  EXPECT_TRUE(GameSystem->GetSwitch(1));
  EXPECT_EQ(world.event(1).PageNumber(), 2);
  EXPECT_FALSE(world.event(1).FScripter->IsRunning());
}

TEST_F(ScripterWorldTest, F10AbortCancelsThePartysForcedRoute) {
  enterWithEvents(1);
  start(Script({Mark(0, 1)}));
  world.party.FCustomRoute = 1;
  const fixtures::ScopedGlobal testPlay(TestPlayMode, true);
  host.backend.press(host.backend.ticks(), platform::Key::F10);
  // The key press is queued at the backend and has to pass through message processing before the
  // foreground update can see it.
  host.draw.ProcessMessages();
  GameScripter->UpdateForeground();
  EXPECT_FALSE(GameScripter->IsRunning());
  EXPECT_FALSE(world.party.FCustomRoute);
}

TEST_F(ScripterWorldTest, InnStayPaysThePrice) {
  enterWithEvents(1);
  GamePartyInfo->FGold = 120;
  TQelgScriptData& frame = start(Script({Mark(0, 1)}));
  // The offer and the frame share result cell 0. Setting it to kStay below plays the part of the
  // player's answer, and the next step then takes 50 from 120 gold, leaving 70.
  world.scenes.inn = TInnOffer{50, frame.ResultCell(0)};
  frame.ResultCell(0).Set(TInnResult::kStay);
  EXPECT_TRUE(GameScripter->Step());
  EXPECT_EQ(GamePartyInfo->FGold, 70);
  EXPECT_THAT(world.scenes.calls, ElementsAre("TakeInnOffer", "RestAtInn"));
}

// ---- Conditions on the party, heroes and characters ----

TEST_F(ScripterWorldTest, ConditionsOnThePartyHeroesAndCharacters) {
  enterWithEvents(1);
  world.event(1).FFacing = 1;
  world.party.FFacing = 2;
  world.party.riddenVehicle = kVehicleShip;
  // The timer counts frames, and 600 of them equal 10 seconds in the conditions below, at 60
  // frames a second.
  GamePartyInfo->FTimerFrames = 600;
  GamePartyInfo->FGold = 500;
  GamePartyInfo->AddItem(1, 1);
  GamePartyInfo->AddMember(1);
  TQelgPlayerItem& hero = GamePlayer->GetHero(1);
  hero.FLevel = 7;
  hero.FMaxHpBonus = 200;
  hero.LearnSkill(1);
  hero.AddCondition(1);
  hero.FHp = 30;
  // Read from the hero rather than written out, so the name cases do not depend on the database
  // text.
  const std::string name = hero.GetName();
  struct Case {
    std::vector<int32_t> params;
    std::string text;
    bool holds;
  };
  // In the timer and gold rows a last parameter of 0 asks for at least the value and 1 for at
  // most, both including equality: 500 gold passes both tests against 500, but fails "at least
  // 501" and "at most 499". In the facing rows 10001 stands for the party and 10005 for the event
  // running the script.
  const Case cases[] = {
      {{2, 10, 0}, "", true},    {{2, 11, 0}, "", false},
      {{2, 10, 1}, "", true},    {{2, 9, 1}, "", false},
      {{3, 500, 0}, "", true},   {{3, 501, 0}, "", false},
      {{3, 500, 1}, "", true},   {{3, 499, 1}, "", false},
      {{4, 1, 0}, "", true},     {{4, 1, 1}, "", false},
      {{4, 2, 1}, "", true},     {{5, 1, 0}, "", true},
      {{5, 1, 1}, name, true},   {{5, 1, 1}, name + "x", false},
      {{5, 1, 2, 7}, "", true},  {{5, 1, 2, 8}, "", false},
      {{5, 1, 3, 30}, "", true}, {{5, 1, 3, 31}, "", false},
      {{5, 1, 4, 1}, "", true},  {{5, 1, 4, 2}, "", false},
      {{5, 1, 5, 1}, "", false}, {{5, 1, 6, 1}, "", true},
      {{5, 1, 6, 2}, "", false}, {{5, 1, 7}, "", false},
      {{6, 1, 1}, "", true},     {{6, 1, 2}, "", false},
      {{6, 10001, 2}, "", true}, {{6, 10005, 1}, "", true},
      {{7, 0}, "", false},       {{7, 1}, "", true},
      {{7, 2}, "", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.params) + " " + c.text);
    TQelgScriptData& frame =
        start(Script({{12010, 0, c.params, c.text}, {kBlockEndCode, 1}, {22011, 0}}), 1);
    ASSERT_TRUE(GameScripter->Step());
    // The branch path stores the outcome at the indentation of the condition, here 0: the value 0
    // means it held and 1 means the else branch is taken.
    EXPECT_EQ(frame.FBranchPath.at(0), c.holds ? 0 : 1);
  }
  GamePartyInfo->RemoveMember(1);
  start(Script({{12010, 0, {5, 1, 0}}, {kBlockEndCode, 1}, {22011, 0}}));
  GameScripter->Step();
  EXPECT_EQ(GameScripter->TopFrame().FBranchPath[0], 1);
  // No event 77 is on the map, so the step raises an error instead of treating the condition as
  // false.
  start(Script({{12010, 0, {6, 77, 0}}}));
  EXPECT_EQ(fixtures::raisedMessage([] { GameScripter->Step(); }), "Invalid Event!");
}

TEST_F(ScripterWorldTest, BattlePageConditionsOnTurnsFatigueAndHeroHp) {
  GamePartyInfo->AddMember(1);
  TQelgPlayerItem& hero = GamePlayer->GetHero(1);
  hero.FMaxHpBonus = 199;
  const int32_t maxHp = hero.GetMaxHp();
  // With fewer than 100 points the rounding further down could lift 49 percent to the 50 percent
  // limit: for a maximum of 50 it gives (2450 + 99) / 100 = 25, which is exactly half.
  ASSERT_GE(maxHp, 100);
  struct Case {
    uint8_t flags;
    int32_t turns;
    int32_t hpPercent;
    bool starts;
  };
  const Case cases[] = {
      {TQelBattleEventTrigger::kTurn, 3, 100, true},
      {TQelBattleEventTrigger::kTurn, 4, 100, false},
      {TQelBattleEventTrigger::kHeroHp, 0, 50, true},
      {TQelBattleEventTrigger::kHeroHp, 0, 49, false},
      {TQelBattleEventTrigger::kFatigue, 0, 100, true},
      {TQelBattleEventTrigger::kMonsterHp, 0, 50, true},
      {TQelBattleEventTrigger::kMonsterHp, 0, 49, false},
  };
  DbMonster->GetByID(1).FMaxHp = 200;
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << int{c.flags} << " " << c.turns << " " << c.hpPercent);
    // The group is rebuilt for each case, so the page set up here is the sole candidate to start.
    DbMonGroup->Clear();
    TQelBattleEventPageItem& page = *DbMonGroup->GetOrAdd(1)->FPages.GetOrAdd(1);
    page.FTrigger.FFlags = c.flags;
    // Turn conditions start at FTurnB and repeat in steps of FTurnA: turn 3 is 1 + 2 and matches,
    // while turn 4 falls between 3 and 5.
    page.FTrigger.FTurnA = 2;
    page.FTrigger.FTurnB = 1;
    page.FTrigger.FFatigueMin = 0;
    // Taken before this case sets the hero's HP further down, so the limit reflects the HP left by
    // the case before it.
    page.FTrigger.FFatigueMax = GamePartyInfo->GetFatigue();
    // The page counts monsters from 0, like GetMember(0), whereas the group's own list is filled
    // under id 1.
    page.FTrigger.FMonster = 0;
    page.FTrigger.FMonsterHpMin = 50;
    page.FTrigger.FMonsterHpMax = 100;
    page.FTrigger.FHero = 1;
    page.FTrigger.FHeroHpMin = 50;
    page.FTrigger.FHeroHpMax = 100;
    GamePartyInfo->FTurns = c.turns;
    // Rounds up so that a hero at 50 percent is never just below the limit. For a maximum of 199,
    // 50 percent gives 100 points and passes, and 49 percent gives 98 and fails.
    hero.FHp = static_cast<int32_t>((int64_t{maxHp} * c.hpPercent + 99) / 100);
    DbMonGroup->GetByID(1).FMonsters.GetOrAdd(1)->FMonster = 1;
    GameMonster->SetupTroop(1);
    // The monster has 200 HP at most, so twice the percentage is the exact number of points.
    GameMonster->GetMember(0).FHp = c.hpPercent * 2;
    // Drops a page started by the previous case; otherwise IsRunning would report that one.
    GameBattleScripter->Clear();
    GameBattleScripter->CheckBattlePages(1);
    EXPECT_EQ(GameBattleScripter->IsRunning(), c.starts);
  }
}

// ---- Save records ----

TEST_F(ScripterWorldTest, InterpreterRecordReadsBackEqual) {
  builder::setCommonEventScript(1, Script({{10110, 0, {}, "Hello"}, {12010, 2, {1, 3, 0, 4, 2}}}));
  start(Script({{12330, 0, {0, 1}}, Mark(0, 1)}), 6);
  // The step carries out the call to common event 1, so the record holds two frames: the caller
  // with event id 6 and the called script above it.
  GameScripter->Step();
  // Writing cell 2 extends the branch path to three entries, with the skipped cells 0 and 1 filled
  // with 0.
  GameScripter->TopFrame().ResultCell(2).Set(1);
  GameScripter->TopFrame().FStartedByActionKey = 1;
  GameScripter->FMessageWait = 1;
  GameScripter->FEndOnEscape = 1;
  GameScripter->FWaitForMoves = 1;
  GameScripter->FKeyInputWait = 1;
  GameScripter->FKeyInputVariable = 300;
  GameScripter->FKeyAcceptDirections = 1;
  GameScripter->FKeyAcceptCancel = 1;
  GameScripter->FWaitFrames = 12;
  const std::vector<uint8_t> bytes = fixtures::recordBytes(*GameScripter);

  TQelgScripter loaded;
  fixtures::loadRecord(loaded, bytes);
  // Comparing the bytes covers the saved fields together; the checks after it pin down single
  // values.
  EXPECT_EQ(fixtures::recordBytes(loaded), bytes);
  EXPECT_EQ(loaded.FKeyInputVariable, 300);
  ASSERT_EQ(loaded.FFrames.Count(), 2);
  EXPECT_EQ(loaded.TopFrame().FScript.LineAt(0)->FText, "Hello");
  EXPECT_EQ(loaded.TopFrame().FBranchPath, (std::vector<uint8_t>{0, 0, 1}));
  EXPECT_EQ(loaded.FFrames.GetFrame(0).FEventId, 6);
  // After loading, the lines are held in FScript, and the raw bytes are not kept beside them.
  EXPECT_TRUE(loaded.TopFrame().FScriptBytes.empty());
}

TEST_F(ScripterWorldTest, ScriptSavedWithAnotherMapRevisionIsDropped) {
  start(Script({Mark(0, 1)}));
  GameScripter->FWaitFrames = 4;
  const std::vector<uint8_t> bytes = fixtures::recordBytes(*GameScripter);
  // The party's stored count now differs from that of the current map data, which marks the saved
  // script as belonging to another revision.
  world.party.mapSaveCount = CurrentMapData->FSaveCount + 1;
  TQelgScripter loaded;
  // Gives the interpreter a running script beforehand, so that the check below proves the load
  // cleared it instead of finding it empty from the start.
  loaded.StartScript(0, Script({}));
  fixtures::loadRecord(loaded, bytes);
  EXPECT_FALSE(loaded.IsRunning());
  EXPECT_EQ(loaded.FWaitFrames, 0);
}

TEST_F(ScripterWorldTest, KeyInputVariableChunkOfOneByteIsItsLowByte) {
  TQelgScripter loaded;
  fixtures::loadRecord(loaded, fixtures::hexBytes("16 01 C8 00"));
  EXPECT_EQ(loaded.FKeyInputVariable, 200);
  // Two bytes are read as groups of seven bits, 2 * 128 + 44 = 300. The one-byte form above is
  // taken as it stands, giving 200, although its high bit is set.
  fixtures::loadRecord(loaded, fixtures::hexBytes("16 02 82 2C 00"));
  EXPECT_EQ(loaded.FKeyInputVariable, 300);
  fixtures::loadRecord(loaded, fixtures::hexBytes("16 02 82 00 00"));
  EXPECT_EQ(loaded.FKeyInputVariable, 256);
}

TEST_F(ScripterWorldTest, DamagedFrameRecordsStayInsideTheirBlocks) {
  struct Case {
    const char* name;
    const char* bytes;  // one frame record
    int32_t depth;
    int32_t lines;
  };
  // A stored size or depth counts only as far as its block really reaches: the first case claims
  // more branch cells than the two it has and ends with depth 2. Negative sizes count as 0.
  const Case cases[] = {
      {"branch depth above its block", "15 01 32 16 02 01 01 00", 2, 0},
      {"branch depth without a block", "15 02 87 68 00", 0, 0},
      {"script size above its block", "01 01 7F 02 04 00 00 00 00 00", 0, 1},
      {"negative sizes", "01 05 8F FF FF FF 7F 15 05 8F FF FF FF 7F 00", 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TQelgScriptData frame(1);
    fixtures::loadRecord(frame, fixtures::hexBytes(c.bytes));
    EXPECT_EQ(frame.FBranchDepth, c.depth);
    EXPECT_EQ(static_cast<int32_t>(frame.FBranchPath.size()), c.depth);
    EXPECT_EQ(frame.FScript.Count(), c.lines);
    // Cell 4 lies beyond the path in each case, so writing it must lengthen the path whatever
    // depth was loaded.
    frame.ResultCell(4).Set(3);
    EXPECT_EQ(frame.FBranchPath.at(4), 3);
  }
}

TEST_F(ScripterWorldTest, LoadedLineIndexOutsideTheScriptFailsWithTheIndexError) {
  start(Script({}));
  // Loading keeps the frame and its bad index as they are. The error comes only when a step asks
  // the script for that line.
  GameScripter->TopFrame().FLineIndex = 5;
  TQelgScripter loaded;
  fixtures::loadRecord(loaded, fixtures::recordBytes(*GameScripter));
  ASSERT_EQ(loaded.FFrames.Count(), 1);
  EXPECT_THAT(fixtures::raisedMessage([&] { loaded.Step(); }),
              testing::HasSubstr("List index out of bounds"));
}

TEST_F(ScripterWorldTest, FrameIdsAreRenumberedAfterLoading) {
  builder::setCommonEventScript(1, Script({}));
  start(Script({}));
  GameScripter->FFrames.GetOrAdd(2)->FScript.Assign(Script({{12330, 0, {0, 1}}}));
  // Leaves gaps in the ids, 2 and 5, which loading must close to 1 and 2 while keeping the order
  // of the frames.
  GameScripter->FFrames.ItemAt(0)->SetID(2);
  GameScripter->FFrames.ItemAt(1)->SetID(5);
  TQelgScripter loaded;
  fixtures::loadRecord(loaded, fixtures::recordBytes(*GameScripter));
  ASSERT_EQ(loaded.FFrames.Count(), 2);
  EXPECT_EQ(loaded.FFrames.ItemAt(0)->FID, 1);
  EXPECT_EQ(loaded.FFrames.ItemAt(1)->FID, 2);
  loaded.Step();
  ASSERT_EQ(loaded.FFrames.Count(), 3);
  // The call pushes a third frame, which must be both the last in the list and the one that runs
  // next.
  EXPECT_EQ(&loaded.TopFrame(), loaded.FFrames.ItemAt(2));
  // A script built from no lines still counts one line, so this is the called common event's
  // script and not the caller's.
  EXPECT_EQ(loaded.TopFrame().FScript.Count(), 1);
}

}  // namespace
