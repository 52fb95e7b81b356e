/*
 * Runs short hand-built scripts through the foreground, parallel and battle interpreters, with the
 * windows, inn and battle replaced by FakeSceneServices. Each script line has a code, an indent
 * and parameters, and Mark lines leave ids behind, so the list of ids shows which lines ran and in
 * what order. Step tries one line and returns false while something holds the script;
 * UpdateForeground and Update run a whole game frame. The interpreters share the switches,
 * variables, input and scene services, so a test sets these first and reads them back afterwards.
 */
#include "state/RunFlags.h"
#include "state/script/QGD_Scripter.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "builder/DatabaseBuilder.h"
#include "builder/ScriptBuilder.h"
#include "data/QD_CommonEvent.h"
#include "data/QD_Map.h"
#include "data/QD_MonGroup.h"
#include "state/QGD_System.h"
#include "tests/fixtures/FakeSceneServices.h"
#include "tests/fixtures/GameState.h"
#include "tests/fixtures/HeadlessHost.h"
#include "tests/fixtures/RecordBytes.h"
#include "tests/fixtures/RecordingSonrel.h"
#include "tests/fixtures/ScopedGlobal.h"
#include "tests/fixtures/ScriptRun.h"

namespace {

using builder::Script;
using builder::ScriptLine;
using testing::ElementsAre;
using testing::IsEmpty;

using fixtures::kBlockEndCode;
using fixtures::Mark;

// The members come up in the order host, sound recorder, scenes, state and go down in reverse, so
// the game state lives entirely within the lives of the other three.
class ScripterTest : public testing::Test {
 protected:
  // Starts the script as the foreground interpreter's one frame.
  TQelgScriptData& start(const TQelEventScriptList& script, int32_t eventId = 0) {
    GameScripter->StartScript(eventId, script);
    // The reference is good only while this frame exists; take a new one after each start.
    return GameScripter->TopFrame();
  }

  // maxSteps is what ends the run for scripts that loop forever and for parallel scripts, which
  // begin again at their end.
  static std::vector<int32_t> marks(TQelgBaseScripter& scripter, int maxSteps = 100) {
    return fixtures::runMarks(scripter, maxSteps);
  }

  void pressF10() {
    // Stamped with the backend's present time and passed on by ProcessMessages, so the press is
    // there for the next update. There is no release, so the key stays down.
    host.backend.press(host.backend.ticks(), platform::Key::F10);
    host.draw.ProcessMessages();
  }

  fixtures::HeadlessHost host;
  fixtures::RecordingSonrel sonrel;
  fixtures::FakeSceneServices scenes;
  fixtures::GameState state;
};

// ---- Flow ----

struct FlowCase {
  const char* name;
  std::vector<ScriptLine> script;
  std::vector<int32_t> marks;
  // Endless scripts set their own limit, and their expected ids depend on it. In the case of two
  // loops, step 1 opens the loop and each round then takes three steps (mark, block end, loop
  // end), because the loop end returns to the line after the opening. The marks fall on steps 2,
  // 5, 8 and 11, so 12 steps give four.
  int maxSteps = 100;
};

// GoogleTest finds this by argument lookup and prints the case's name on failure, where it would
// otherwise dump the bytes of the struct.
void PrintTo(const FlowCase& c, std::ostream* os) {
  *os << c.name;
}

// Adds the table parameter to the common fixture, so each row runs with fresh host, scenes and
// game state.
class FlowTest : public ScripterTest, public testing::WithParamInterface<FlowCase> {};

TEST_P(FlowTest, RunsTheLinesInTheirOrder) {
  // Switch 1 is on and switch 2 is left unset, so {0, 1, 0} is a branch that holds and {0, 2, 0}
  // one that does not.
  GameSystem->SetSwitch(1, 1);
  GameSystem->SetVariable(1, 5);
  start(Script(GetParam().script));
  EXPECT_EQ(marks(*GameScripter, GetParam().maxSteps), GetParam().marks);
}

// 12010 opens a branch, 22010 is its else and 22011 its end. 12110 is a label and 12120 jumps to
// one. 12210 and 22210 enclose a loop and 12220 breaks out of it. 12310 ends the event. A body
// sits one indent deeper than its opening line and finishes with kBlockEndCode. Note the break
// before a nested loop: it goes to the first loop end below it, here the inner one, so mark 2 runs
// and the outer loop continues.
const FlowCase kFlowCases[] = {
    {"branch true runs its block, skips the else",
     {{12010, 0, {0, 1, 0}},
      Mark(1, 1),
      {kBlockEndCode, 1},
      {22010, 0},
      Mark(1, 2),
      {kBlockEndCode, 1},
      {22011, 0},
      Mark(0, 3)},
     {1, 3}},
    {"branch false runs the else",
     {{12010, 0, {0, 2, 0}},
      Mark(1, 1),
      {kBlockEndCode, 1},
      {22010, 0},
      Mark(1, 2),
      {kBlockEndCode, 1},
      {22011, 0},
      Mark(0, 3)},
     {2, 3}},
    {"switch tested off",
     {{12010, 0, {0, 2, 1}}, Mark(1, 1), {kBlockEndCode, 1}, {22011, 0}, Mark(0, 2)},
     {1, 2}},
    {"nested branches",
     {{12010, 0, {0, 1, 0}},
      {12010, 1, {0, 2, 0}},
      Mark(2, 1),
      {kBlockEndCode, 2},
      {22010, 1},
      Mark(2, 2),
      {kBlockEndCode, 2},
      {22011, 1},
      {kBlockEndCode, 1},
      {22011, 0},
      Mark(0, 3)},
     {2, 3}},
    {"jump to a label",
     {Mark(0, 1), {12120, 0, {7}}, Mark(0, 2), {12110, 0, {7}}, Mark(0, 3)},
     {1, 3}},
    {"jump to the first of two equal labels",
     {{12110, 0, {7}},
      Mark(0, 1),
      {12120, 0, {8}},
      {12110, 0, {8}},
      Mark(0, 2),
      {12110, 0, {8}},
      Mark(0, 3)},
     {1, 2, 3}},
    {"jump to a missing label goes on", {{12120, 0, {9}}, Mark(0, 1)}, {1}},
    {"two loops in a row: the first loops on itself",
     {{12210, 0},
      Mark(1, 1),
      {kBlockEndCode, 1},
      {22210, 0},
      {12210, 0},
      Mark(1, 2),
      {kBlockEndCode, 1},
      {22210, 0}},
     {1, 1, 1, 1},
     12},
    {"loop end without a loop goes on", {Mark(0, 1), {22210, 0}, Mark(0, 2)}, {1, 2}},
    {"break leaves the loop",
     {{12210, 0}, Mark(1, 1), {12220, 1}, Mark(1, 2), {kBlockEndCode, 1}, {22210, 0}, Mark(0, 3)},
     {1, 3}},
    {"break before a nested loop lands after the nested loop's end",
     {{12210, 0},
      {12220, 1},
      {12210, 1},
      Mark(2, 1),
      {kBlockEndCode, 2},
      {22210, 1},
      Mark(1, 2),
      {kBlockEndCode, 1},
      {22210, 0},
      Mark(0, 3)},
     {2, 2},
     9},
    {"break without a loop end stops on the end line", {Mark(0, 1), {12220, 0}, Mark(0, 2)}, {1}},
    {"comment lines are passed over with the comment",
     {{12410, 0}, {22410, 0}, {22410, 0}, Mark(0, 1)},
     {1}},
    {"end event ends the frame", {Mark(0, 1), {12310, 0}, Mark(0, 2)}, {1}},
    {"a code without a handler does nothing", {{20110, 0}, {10, 0, {1, 2, 3}}, Mark(0, 1)}, {1}},
};

// GoogleTest allows no spaces or punctuation in test names, so the index serves as the name and
// the readable text comes from PrintTo.
INSTANTIATE_TEST_SUITE_P(Scripts, FlowTest, testing::ValuesIn(kFlowCases),
                         [](const testing::TestParamInfo<FlowCase>& info) {
                           return "Case" + std::to_string(info.index);
                         });

TEST_F(ScripterTest, ConditionKindsAndComparisons) {
  struct Case {
    std::vector<int32_t> params;
    bool holds;
  };
  GameSystem->SetSwitch(1, 1);
  GameSystem->SetVariable(1, 5);
  GameSystem->SetVariable(2, 7);
  // Kind 0 tests a switch, with a last value of 0 for on and 1 for off; switch 99 was never set
  // and reads as off. Kind 1 tests a variable against a constant or, when the third value is 1,
  // against another variable. The last value picks the comparison: 0 equal, 1 at least, 2 at most,
  // 3 above, 4 below, 5 not equal. So {1, 1, 1, 2, 4} asks whether 5 < 7. An unknown comparison or
  // kind does not hold.
  const Case cases[] = {
      {{0, 1, 0}, true},
      {{0, 1, 1}, false},
      {{0, 99, 1}, true},
      {{1, 1, 0, 5, 0}, true},
      {{1, 1, 0, 5, 1}, true},
      {{1, 1, 0, 6, 1}, false},
      {{1, 1, 0, 5, 2}, true},
      {{1, 1, 0, 4, 2}, false},
      {{1, 1, 0, 4, 3}, true},
      {{1, 1, 0, 5, 3}, false},
      {{1, 1, 0, 6, 4}, true},
      {{1, 1, 0, 5, 4}, false},
      {{1, 1, 0, 4, 5}, true},
      {{1, 1, 0, 5, 5}, false},
      {{1, 1, 1, 2, 4}, true},
      {{1, 1, 0, 5, 6}, false},
      {{8}, false},
      {{9}, false},
      {{42}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.params));
    TQelgScriptData& frame = start(Script({{12010, 0, c.params}, {kBlockEndCode, 1}, {22011, 0}}));
    ASSERT_TRUE(GameScripter->Step());
    // The branch notes its outcome at its own indent, 0 for taken and 1 for not taken, and the
    // else and case lines go by this cell.
    EXPECT_EQ(frame.FBranchPath.at(0), c.holds ? 0 : 1);
    EXPECT_EQ(frame.FLineIndex, c.holds ? 1 : 2);
  }
}

TEST_F(ScripterTest, ActionKeyAndMusicLoopConditions) {
  TQelgScriptData& frame = start(Script({{12010, 0, {8}}, {kBlockEndCode, 1}, {22011, 0}}));
  // Kind 8 reads this flag of the frame, not the state of the keys.
  frame.FStartedByActionKey = 1;
  GameScripter->Step();
  EXPECT_EQ(frame.FBranchPath[0], 0);
  // Lines up a single answer of 1 for the music query that kind 9 makes.
  sonrel.script(fixtures::RecordingSonrel::Query::MusicLooping, {1});
  // The second start replaces the first frame, so the result is read through a new reference.
  TQelgScriptData& again = start(Script({{12010, 0, {9}}, {kBlockEndCode, 1}, {22011, 0}}));
  GameScripter->Step();
  EXPECT_EQ(again.FBranchPath[0], 0);
}

TEST_F(ScripterTest, CaseLinesRunTheBlockWhoseValueTheCellHolds) {
  struct Case {
    const char* name;
    std::vector<int32_t> codes;  // the case lines, then the block's end line
    std::vector<int32_t> values;
  };
  const Case cases[] = {
      {"choice", {20140, 20140, 20140, 20141}, {0, 1, 2}},
      {"battle", {20710, 20711, 20712, 20713}, {0, 1, 2}},
      {"shop", {20720, 20721, 20722}, {0, 1}},
      {"inn", {20730, 20731, 20732}, {0, 1}},
  };
  for (const Case& c : cases) {
    for (size_t chosen = 0; chosen < c.values.size(); ++chosen) {
      SCOPED_TRACE(std::string(c.name) + " " + std::to_string(chosen));
      // Builds one block per value, each with a mark equal to its value, then the closing line and
      // mark 9. For the choice with 1 chosen, blocks 0 and 2 are skipped and the marks are 1, 9.
      // Mark 9 shows that the script leaves the whole group properly.
      std::vector<ScriptLine> lines;
      for (size_t i = 0; i < c.values.size(); ++i) {
        lines.push_back({c.codes[i], 0, {static_cast<int32_t>(i)}});
        lines.push_back(Mark(1, static_cast<int32_t>(i)));
        lines.push_back({kBlockEndCode, 1});
      }
      // codes has one entry more than values: the line that closes the group.
      lines.push_back({c.codes.back(), 0});
      lines.push_back(Mark(0, 9));
      TQelgScriptData& frame = start(Script(lines));
      // Puts the answer in the cell for indent 0, the indent of the case lines, before any line
      // runs.
      frame.ResultCell(0).Set(static_cast<uint8_t>(c.values[chosen]));
      EXPECT_THAT(marks(*GameScripter), ElementsAre(static_cast<int32_t>(chosen), 9));
    }
  }
}

TEST_F(ScripterTest, CaseWithoutABlockEndFailsWithTheIndexError) {
  TQelgScriptData& frame = start(Script({{20140, 1, {0}}, Mark(2, 1)}));
  // The cell holds 1 and the only case asks for 0, so the interpreter looks for a block end to
  // skip to and runs off the list.
  frame.ResultCell(1).Set(1);
  EXPECT_THAT(fixtures::raisedMessage([] { GameScripter->Step(); }),
              testing::HasSubstr("List index out of bounds"));
}

TEST_F(ScripterTest, BranchAtAnIndentNoScriptReachesFailsWithTheIndexError) {
  // One indent below the range and one far above it. Both must raise before the branch path is
  // indexed or grown to that size.
  for (int32_t indent : {-1, 0x7FFFFFFF}) {
    SCOPED_TRACE(indent);
    start(Script({{12010, indent, {0, 1, 0}}}));
    EXPECT_THAT(fixtures::raisedMessage([] { GameScripter->Step(); }),
                testing::HasSubstr("List index out of bounds"));
  }
}

// ---- Calls ----

TEST_F(ScripterTest, CallRunsACommonEventAndReturns) {
  // 12330 with {0, id} calls a common event. Marks 10 and 11 falling between 1 and 2 show that the
  // caller resumes on the line after the call.
  builder::setCommonEventScript(3, Script({Mark(0, 10), Mark(0, 11)}));
  start(Script({Mark(0, 1), {12330, 0, {0, 3}}, Mark(0, 2)}));
  EXPECT_THAT(marks(*GameScripter), ElementsAre(1, 10, 11, 2));
}

TEST_F(ScripterTest, CallOfAMissingScriptRaisesItsTablesMessage) {
  start(Script({{12330, 0, {0, 77}}}));
  EXPECT_EQ(fixtures::raisedMessage([] { GameScripter->Step(); }), "Invalid Common Event");
  // {1, event, page} calls a page of a map event. Event 77 is missing here, so the page is not
  // what fails.
  start(Script({{12330, 0, {1, 77, 1}}}));
  EXPECT_EQ(fixtures::raisedMessage([] { GameScripter->Step(); }), "Invalid Event!");
  // Event 4 now exists with page 1 only, which leaves page 9 as the one thing wrong.
  builder::setMapEventScript(4, 1, Script({}));
  start(Script({{12330, 0, {1, 4, 9}}}));
  EXPECT_EQ(fixtures::raisedMessage([] { GameScripter->Step(); }), "Invalid Event Page");
}

TEST_F(ScripterTest, CallsStopAtTheLimitOfFrames) {
  // The event calls itself, so every step adds a frame and none ever ends.
  builder::setCommonEventScript(1, Script({{12330, 0, {0, 1}}}));
  start(Script({{12330, 0, {0, 1}}}));
  for (int i = 0; i < TQelgBaseScripter::kCallLimit; ++i) ASSERT_TRUE(GameScripter->Step());
  // The starting frame plus kCallLimit calls. The refused call below must leave this count as it
  // is.
  EXPECT_EQ(GameScripter->FFrames.Count(), 1001);
  EXPECT_EQ(fixtures::raisedMessage([] { GameScripter->Step(); }), "Event Call Limit Crossover");
  EXPECT_EQ(GameScripter->FFrames.Count(), 1001);
}

// ---- Blocking ----

TEST_F(ScripterTest, MessageCommandsWaitForTheWindowUnlessItReopensInPlace) {
  struct Case {
    bool visible;
    int32_t closeState;
    bool continuing;
    bool messageRuns;
    bool sceneRuns;
  };
  // A message command runs when no window is visible, or when the window is in close state 1 and
  // the message continues in place. A scene command needs the window gone in every case, so only
  // the first row lets it run.
  const Case cases[] = {
      {false, 0, false, true, true},  {true, 0, false, false, false}, {true, 0, true, false, false},
      {true, 1, false, false, false}, {true, 1, true, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.visible << c.closeState << c.continuing);
    // Sets the window before starting, so each code meets the same state with a new one-line
    // script.
    const auto runs = [&](int32_t code) {
      scenes.visible = c.visible;
      scenes.closeState = c.closeState;
      scenes.continuing = c.continuing;
      start(Script({{code, 0}}));
      return GameScripter->Step();
    };
    for (int32_t code : {10110, 10120, 10130, 10140, 10150}) {
      EXPECT_EQ(runs(code), c.messageRuns) << code;
    }
    // A line that needs no window runs in all five states: an open window does not hold Step by
    // itself.
    start(Script({Mark(0, 1)}));
    EXPECT_TRUE(GameScripter->Step());
    // Only the holding is checked: once let through, these commands need the scenes' world.
    if (c.sceneRuns) continue;
    for (int32_t code : {10710, 10720, 10740, 10810, 10830, 11010, 11020, 11110, 11120, 11130,
                         11560, 11910, 11950, 12420, 12510}) {
      EXPECT_FALSE(runs(code)) << code;
      // A held line stays current and is tried again on the next step, so the command is delayed
      // and not lost.
      EXPECT_EQ(GameScripter->TopFrame().FLineIndex, 0) << code;
    }
  }
}

TEST_F(ScripterTest, WaitFramesHoldEachInterpreterThatManyFrames) {
  const TQelEventScriptList script = Script({Mark(0, 1), Mark(0, 2), Mark(0, 3)});
  TQelgRegularScripter regular;
  TQelgBattleScripter& battle = *GameBattleScripter;
  // The three types have different entry points for a frame, so the loop holds base pointers and
  // picks the call by comparing them.
  for (TQelgBaseScripter* scripter :
       std::vector<TQelgBaseScripter*>{GameScripter, &regular, &battle}) {
    scripter->StartScript(0, script);
    scripter->FWaitFrames = 3;
    for (int frame = 0; frame < 3; ++frame) {
      if (scripter == GameScripter) GameScripter->UpdateForeground();
      if (scripter == &regular) regular.Update();
      if (scripter == &battle) battle.Update();
      // Three waiting frames run no line, and the count reaches 0 on the third. Scripts go on only
      // with the update after that, below.
      EXPECT_EQ(scripter->TopFrame().FLineIndex, 0);
    }
    EXPECT_EQ(scripter->FWaitFrames, 0);
  }
  GameScripter->UpdateForeground();
  regular.Update();
  battle.Update();
  EXPECT_FALSE(GameScripter->IsRunning());
  EXPECT_FALSE(battle.IsRunning());
  EXPECT_EQ(regular.TopFrame().FLineIndex, 0);  // one pass, rewound
}

TEST_F(ScripterTest, ForegroundStopsWhenTheSceneChanges) {
  start(Script({Mark(0, 1), Mark(0, 2)}));
  // The scene is changed before the update, yet one line still runs: the check comes after a line,
  // so the line that caused a change completes and the next one waits.
  GameSystem->FScene = kSceneMenu;
  GameScripter->UpdateForeground();
  EXPECT_EQ(GameScripter->TopFrame().FLineIndex, 1);
}

TEST_F(ScripterTest, ForegroundRunsNoLineWhileTheWindowIsOpen) {
  start(Script({Mark(0, 1)}));
  scenes.visible = true;
  GameScripter->UpdateForeground();
  EXPECT_EQ(GameScripter->TopFrame().FLineIndex, 0);
  // The window is still visible but in close state 1, and that is enough to let the lines run
  // again.
  scenes.closeState = 1;
  GameScripter->UpdateForeground();
  EXPECT_FALSE(GameScripter->IsRunning());
}

TEST_F(ScripterTest, EveryRunLoopStopsAfterItsLineBudget) {
  TQelgRegularScripter regular;
  // 15000 marks are more than one budget and fewer than two, so the first update stops part-way
  // and the second foreground update below reaches the end.
  regular.StartScript(0, Script(std::vector<ScriptLine>(15000, Mark(0, 1))));
  regular.Update();
  EXPECT_EQ(regular.TopFrame().FLineIndex, TQelgBaseScripter::kLineBudget);
  GameBattleScripter->StartScript(0, Script(std::vector<ScriptLine>(15000, Mark(0, 1))));
  GameBattleScripter->Update();
  EXPECT_EQ(GameBattleScripter->TopFrame().FLineIndex, TQelgBaseScripter::kLineBudget);
  start(Script(std::vector<ScriptLine>(15000, Mark(0, 1))));
  GameScripter->UpdateForeground();
  // The index stays where the budget ran out, so the next frame continues from there and skips
  // nothing.
  EXPECT_EQ(GameScripter->TopFrame().FLineIndex, TQelgBaseScripter::kLineBudget);
  GameScripter->UpdateForeground();
  EXPECT_FALSE(GameScripter->IsRunning());
}

TEST_F(ScripterTest, KeyInputWaitStoresTheKeyOnceTheWindowHasClosed) {
  start(Script({Mark(0, 1)}));
  GameScripter->FKeyInputWait = 1;
  GameScripter->FKeyInputVariable = 300;
  GameScripter->FKeyAcceptDecision = 1;
  // A value no key check here produces, so a write to the variable shows at once.
  GameSystem->SetVariable(300, 9);
  scenes.visible = true;
  EXPECT_FALSE(GameScripter->Step());
  // While the window is visible the keys are not even read, and the old value stays.
  EXPECT_EQ(GameSystem->GetVariable(300), 9);
  scenes.visible = false;
  EXPECT_FALSE(GameScripter->Step());
  // With the window gone, each try without a key writes 0 and the wait goes on.
  EXPECT_EQ(GameSystem->GetVariable(300), 0);
  GameInput->FPressed = kButtonDecision;
  // The key is stored, the wait ends and the same step runs the mark line, hence true.
  EXPECT_TRUE(GameScripter->Step());
  EXPECT_EQ(GameSystem->GetVariable(300), kKeyDecision);
  EXPECT_FALSE(GameScripter->FKeyInputWait);
}

TEST_F(ScripterTest, KeyCodesByAcceptanceAndPrecedence) {
  struct Case {
    bool waiting;
    InputButtons pressed;
    InputButtons held;
    int32_t direction;
    bool directions, decision, cancel;
    int32_t code;
  };
  // When waiting, only FPressed counts; otherwise FHeld and FDirection do, with directions laid
  // out as on a number pad (8 up, 4 left). Cancel wins over decision, and decision over
  // directions. Among directions pressed together, up beats down, right beats left and left beats
  // down. A kind of key that is not accepted drops out, so the next one can win: decision with
  // cancel refused gives decision.
  const Case cases[] = {
      {true, kButtonUp | kButtonDown, 0, 0, true, true, true, kKeyUp},
      {true, kButtonRight | kButtonLeft, 0, 0, true, true, true, kKeyRight},
      {true, kButtonLeft | kButtonDown, 0, 0, true, true, true, kKeyLeft},
      {true, kButtonDown, 0, 0, true, true, true, kKeyDown},
      {true, kButtonDown, 0, 0, false, true, true, kKeyNone},
      {true, kButtonDown | kButtonDecision, 0, 0, true, true, true, kKeyDecision},
      {true, kButtonDecision | kButtonCancel, 0, 0, true, true, true, kKeyCancel},
      {true, kButtonDecision | kButtonCancel, 0, 0, true, true, false, kKeyDecision},
      {true, 0, kButtonDecision, 8, true, true, true, kKeyNone},
      {false, 0, 0, 8, true, true, true, kKeyUp},
      {false, 0, 0, 4, true, true, true, kKeyLeft},
      {false, 0, 0, 4, false, true, true, kKeyNone},
      {false, kButtonCancel, kButtonDecision, 6, true, true, true, kKeyDecision},
      {false, 0, kButtonCancel | kButtonDecision, 2, true, true, true, kKeyCancel},
  };
  for (const Case& c : cases) {
    // Every input is set in every case, because one interpreter and one input object serve the
    // whole table.
    GameInput->FPressed = c.pressed;
    GameInput->FHeld = c.held;
    GameInput->FDirection = c.direction;
    GameScripter->FKeyAcceptDirections = c.directions;
    GameScripter->FKeyAcceptDecision = c.decision;
    GameScripter->FKeyAcceptCancel = c.cancel;
    EXPECT_EQ(GameScripter->ReadKeyCode(c.waiting), c.code)
        << c.waiting << " " << c.pressed << " " << c.held << " " << c.direction;
  }
}

TEST_F(ScripterTest, InnIsPaidByTheFirstStepAfterTheWindowClosed) {
  TQelgScriptData& frame = start(Script({Mark(0, 1), Mark(0, 2)}));
  scenes.inn = TInnOffer{50, frame.ResultCell(0)};
  // The answer is already in the cell while the window is open, so the first step below is held by
  // the window and not by a missing answer.
  frame.ResultCell(0).Set(TInnResult::kStay);
  scenes.visible = true;
  EXPECT_FALSE(GameScripter->Step());
  scenes.visible = false;
  EXPECT_TRUE(GameScripter->Step());
  // The offer is taken out of the scenes before the rest, so a later step finds nothing to pay for
  // a second time.
  EXPECT_FALSE(scenes.inn);
  EXPECT_THAT(scenes.calls, ElementsAre("TakeInnOffer", "RestAtInn"));
}

TEST_F(ScripterTest, InnCancelledPaysNothing) {
  TQelgScriptData& frame = start(Script({Mark(0, 1)}));
  scenes.inn = TInnOffer{50, frame.ResultCell(0)};
  frame.ResultCell(0).Set(TInnResult::kCancel);
  EXPECT_TRUE(GameScripter->Step());
  // The offer is used up on a cancel as well, only without the rest.
  EXPECT_THAT(scenes.calls, ElementsAre("TakeInnOffer"));
}

TEST_F(ScripterTest, EscapeEndsTheFrameWhenTheBattleWasEscaped) {
  for (TBattleResult result :
       {TBattleResult::kVictory, TBattleResult::kEscape, TBattleResult::kDefeat}) {
    SCOPED_TRACE(int{ResultByte(result)});
    TQelgScriptData& frame = start(Script({{20710, 0},
                                           Mark(1, 0),
                                           {kBlockEndCode, 1},
                                           {20711, 0},
                                           Mark(1, 1),
                                           {kBlockEndCode, 1},
                                           {20712, 0},
                                           Mark(1, 2),
                                           {kBlockEndCode, 1},
                                           {20713, 0}}));
    // The battle's result cell is set to this frame's cell, which ties the battle to the script
    // that is running.
    scenes.battle.FResultCell = frame.ResultCell(0);
    frame.ResultCell(0).Set(result);
    GameScripter->FEndOnEscape = 1;
    const std::vector<int32_t> seen = marks(*GameScripter);
    // The flag is spent by any result, so it cannot end a later script.
    EXPECT_FALSE(GameScripter->FEndOnEscape);
    if (result == TBattleResult::kEscape) {
      // The frame ends before its escape case is reached, so not even mark 1 appears. After a
      // victory or defeat the block of that result runs, and its mark equals the result byte.
      EXPECT_THAT(seen, IsEmpty());
      EXPECT_FALSE(GameScripter->IsRunning());
    } else {
      EXPECT_THAT(seen, ElementsAre(ResultByte(result)));
    }
  }
}

// ---- Test play ----

TEST_F(ScripterTest, F10InATestPlayEndsOneFramePerGameFrame) {
  builder::setCommonEventScript(1, Script({Mark(0, 10)}));
  start(Script({{12330, 0, {0, 1}}, Mark(0, 1)}));
  GameScripter->Step();
  // The caller and the common event it has just called.
  ASSERT_EQ(GameScripter->FFrames.Count(), 2);
  pressF10();
  GameScripter->UpdateForeground();  // not a test play: F10 means nothing
  EXPECT_FALSE(GameScripter->IsRunning());

  // F10 is not pressed a second time: the press from above is still held and takes effect now that
  // test play is on.
  start(Script({{12330, 0, {0, 1}}, Mark(0, 1)}));
  GameScripter->Step();
  const fixtures::ScopedGlobal testPlay(TestPlayMode, true);
  // An open window holds script lines, but it must not hold the abort.
  scenes.visible = true;
  GameScripter->UpdateForeground();
  // One update ends the top frame only and starts closing the window; the calling frame goes with
  // the next update.
  EXPECT_EQ(GameScripter->FFrames.Count(), 1);
  EXPECT_EQ(scenes.closeState, 1);
  GameScripter->UpdateForeground();
  EXPECT_FALSE(GameScripter->IsRunning());
  // With no frame left, the held key has nothing to end and must do no harm.
  GameScripter->UpdateForeground();
  EXPECT_FALSE(GameScripter->IsRunning());
}

TEST_F(ScripterTest, F10AbortCancelsThePendingInnOfTheEndedFrame) {
  TQelgScriptData& frame = start(Script({Mark(0, 1)}));
  scenes.inn = TInnOffer{50, frame.ResultCell(0)};
  // The answer is to stay, so the rest would be paid if the frame's end did not cancel it.
  frame.ResultCell(0).Set(TInnResult::kStay);
  const fixtures::ScopedGlobal testPlay(TestPlayMode, true);
  scenes.visible = true;
  pressF10();
  GameScripter->UpdateForeground();
  ASSERT_FALSE(GameScripter->IsRunning());
  ASSERT_TRUE(scenes.inn);
  // Ending the frame kills the cell, but the offer remains in the scenes until some interpreter
  // steps with the window gone.
  EXPECT_FALSE(scenes.inn->FResultCell.IsLive());
  scenes.finishClosing();
  TQelgRegularScripter other;
  other.StartScript(0, Script({Mark(0, 1)}));
  // Another interpreter clears up the old offer. The cell is dead, so the stay is not seen and no
  // RestAtInn follows, and this script's own line still runs.
  EXPECT_TRUE(other.Step());
  EXPECT_FALSE(scenes.inn);
  EXPECT_THAT(scenes.calls, ElementsAre("MessageClose", "TakeInnOffer"));
}

// ---- Message queue ----

TEST_F(ScripterTest, QueuedMessagesShowInPagesOfFourLines) {
  struct Case {
    const char* name;
    std::vector<std::string> queue;
    std::vector<std::string> shown;
    size_t left;
  };
  // An empty entry is used up where it stands. In {"a", "", "b"} it closes the page after a, and
  // only b is left for the next page.
  const Case cases[] = {
      {"empty entry at the start is dropped", {"", "a", "b"}, {"a", "b"}, 0},
      {"empty entry in a page ends it", {"a", "", "b"}, {"a"}, 1},
      {"four lines a page", {"a", "b", "c", "d", "e"}, {"a", "b", "c", "d"}, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The previous case left its page open; the window has to be gone before the next page can
    // show.
    scenes.finishClosing();
    scenes.pool.assign(c.queue.begin(), c.queue.end());
    // Drops the message wait left by the previous case.
    GameScripter->Clear();
    GameScripter->UpdateForeground();
    EXPECT_EQ(scenes.lines, c.shown);
    EXPECT_EQ(scenes.pool.size(), c.left);
    EXPECT_TRUE(GameScripter->FMessageWait);
    EXPECT_FALSE(GameSystem->FShowFace);
  }
}

TEST_F(ScripterTest, QueueOfEmptyEntriesClosesTheWindowAgain) {
  scenes.pool = {"", ""};
  GameScripter->UpdateForeground();
  // The window opens before the entries are looked at, so a queue with nothing to show has to
  // close it again and must not leave a wait behind.
  EXPECT_THAT(scenes.calls, ElementsAre("MessageOpen", "MessageClose"));
  EXPECT_FALSE(GameScripter->FMessageWait);
}

TEST_F(ScripterTest, QueueWaitsForTheOpenWindowAndHoldsTheScript) {
  start(Script({Mark(0, 1)}));
  scenes.visible = true;
  scenes.pool = {"a"};
  // Close state 0: the window is open for someone else's text, so the page stays in the queue.
  GameScripter->UpdateForeground();
  EXPECT_THAT(scenes.calls, IsEmpty());
  // A close under way cannot be cancelled: the page waits for the window to go.
  scenes.closeState = 2;
  GameScripter->UpdateForeground();
  EXPECT_THAT(scenes.calls, IsEmpty());
  // In close state 1 the window can be taken over, so the page shows. The script still stands on
  // its first line, because the page now has to be read.
  scenes.closeState = 1;
  GameScripter->UpdateForeground();
  EXPECT_THAT(scenes.lines, ElementsAre("a"));
  EXPECT_EQ(GameScripter->TopFrame().FLineIndex, 0);
}

// ---- Parallel scripts ----

TEST_F(ScripterTest, ParallelScriptRunsOnePassAFrame) {
  TQelgRegularScripter regular;
  regular.StartScript(0, Script({Mark(0, 1), {12310, 0}, Mark(0, 2)}));
  // Five steps make mark, end, mark, end, mark. 12310 ends the pass and sends the script back to
  // its start, so mark 2 is not reached.
  EXPECT_THAT(marks(regular, 5), ElementsAre(1, 1, 1));
  EXPECT_TRUE(regular.IsRunning());
  // Three lines: a frame's budget would leave the index at 10000 mod 3 = 1.
  regular.StartScript(0, Script({Mark(0, 1), Mark(0, 2)}));
  regular.Update();
  EXPECT_EQ(regular.TopFrame().FLineIndex, 0);
  regular.Update();
  EXPECT_EQ(regular.TopFrame().FLineIndex, 0);
}

TEST_F(ScripterTest, ParallelScriptWaitsForItsMessage) {
  TQelgRegularScripter regular;
  regular.StartScript(0, Script({Mark(0, 1)}));
  // Set by hand, as if this script had shown the message that is now open.
  regular.FMessageWait = 1;
  scenes.visible = true;
  regular.Update();
  EXPECT_EQ(regular.TopFrame().FLineIndex, 0);
  scenes.visible = false;
  regular.Update();
  // The wait clears itself on the first update that finds the window gone.
  EXPECT_FALSE(regular.FMessageWait);
}

TEST_F(ScripterTest, ParallelCallReturnsToTheCaller) {
  builder::setCommonEventScript(2, Script({Mark(0, 20)}));
  TQelgRegularScripter regular;
  regular.StartScript(0, Script({{12330, 0, {0, 2}}, Mark(0, 1)}));
  // Five steps are enough for one full pass and too few to reach mark 20 again.
  EXPECT_THAT(marks(regular, 5), ElementsAre(20, 1));
}

// ---- Battle pages ----

TQelBattleEventPageItem& addPage(int32_t group, int32_t page, uint8_t flags, int32_t markId) {
  // Group and page are made on first use. All pages get the same conditions (switch 1, switch 2,
  // variable 3 against 10), so a case chooses among them with the flag bits alone.
  TQelBattleEventPageItem& item = *DbMonGroup->GetOrAdd(group)->FPages.GetOrAdd(page);
  item.FTrigger.FFlags = flags;
  item.FTrigger.FSwitchA = 1;
  item.FTrigger.FSwitchB = 2;
  item.FTrigger.FVariable = 3;
  item.FTrigger.FValue = 10;
  item.FScript.Assign(Script({Mark(0, markId)}));
  return item;
}

TEST_F(ScripterTest, BattlePageStartsWhenEverySetBitHolds) {
  struct Case {
    uint8_t flags;
    bool switchA, switchB;
    int32_t variable;
    bool starts;
  };
  // Bit 1 needs switch A, bit 2 switch B, and bit 4 the variable at 10 or above, so 9 fails and 10
  // passes. Bits combine as "and": the last row fails on switch B alone. A page with no bit set
  // does not start, even when all conditions hold.
  const Case cases[] = {
      {0, true, true, 99, false},        {1, true, false, 0, true},
      {1, false, true, 0, false},        {2, false, true, 0, true},
      {4, false, false, 10, true},       {4, false, false, 9, false},
      {1 | 2 | 4, true, true, 11, true}, {1 | 2 | 4, true, false, 11, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(int{c.flags});
    DbMonGroup->Clear();
    addPage(1, 1, c.flags, 1);
    GameSystem->SetSwitch(1, c.switchA);
    GameSystem->SetSwitch(2, c.switchB);
    GameSystem->SetVariable(3, c.variable);
    // A page that has started does not start again in the same battle, so every case needs a
    // cleared interpreter.
    GameBattleScripter->Clear();
    GameBattleScripter->CheckBattlePages(1);
    EXPECT_EQ(GameBattleScripter->IsRunning(), c.starts);
    EXPECT_EQ(GameBattleScripter->FPageStarted[1], c.starts);
  }
}

TEST_F(ScripterTest, BattlePagesStartOneACallAndOnceABattle) {
  DbMonGroup->Clear();
  addPage(1, 1, 1, 1);
  addPage(1, 2, 1, 2);
  // This page's condition holds as well, yet its mark must not turn up: page 101 is past the pages
  // that are checked.
  addPage(1, 101, 1, 101);
  GameSystem->SetSwitch(1, 1);
  std::vector<int32_t> seen;
  // The first call starts page 1 and the second page 2, although both were ready from the
  // beginning. The last two calls find nothing new.
  for (int call = 0; call < 4; ++call) {
    GameBattleScripter->CheckBattlePages(1);
    for (int32_t id : marks(*GameBattleScripter)) seen.push_back(id);
  }
  EXPECT_THAT(seen, ElementsAre(1, 2));
  // Clears the record of started pages, as for a new battle, so page 1 is first in line again.
  GameBattleScripter->ResetPageFlags();
  GameBattleScripter->CheckBattlePages(1);
  EXPECT_THAT(marks(*GameBattleScripter), ElementsAre(1));
  EXPECT_EQ(fixtures::raisedMessage([] { GameBattleScripter->CheckBattlePages(9); }),
            "Invalid Monsters Group");
}

TEST_F(ScripterTest, BattleFrameEndFlushesInput) {
  GameBattleScripter->StartScript(0, Script({}));
  // The key is down before the battle script's frame ends, and the clock moves on so that its
  // press is due by the next input update.
  host.backend.press(host.backend.ticks(), platform::Key::Return);
  host.draw.ProcessMessages();
  host.backend.advance(20);
  GameBattleScripter->Update();
  GameInput->Update();
  // Without the flush, the key pressed during the event would be read as a new press right after
  // it.
  EXPECT_EQ(GameInput->FPressed, 0);
}

// ---- Result cells ----

TEST_F(ScripterTest, ResultCellDiesWithItsFrame) {
  TQelgScriptData& frame = start(Script({Mark(0, 1)}));
  const TResultCell cell = frame.ResultCell(2);
  cell.Set(7);
  // Setting the cell at indent 2 lengthens the path to three levels, so a cell may be taken deeper
  // than the script has gone so far.
  EXPECT_EQ(frame.FBranchPath.at(2), 7);
  EXPECT_EQ(frame.FBranchDepth, 3);
  GameScripter->EndFrame();
  EXPECT_FALSE(cell.IsLive());
  // Writing to a dead cell does nothing, so a window or battle that finishes late cannot disturb
  // another frame.
  cell.Set(1);
  EXPECT_EQ(cell.Get(), std::nullopt);
  // A cell made without a frame holds no value at all, not even 0.
  EXPECT_FALSE(TResultCell().Holds(0));
}

}  // namespace
