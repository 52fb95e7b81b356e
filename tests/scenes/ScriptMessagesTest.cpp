// Scripts run by the real interpreter against the real message window, frame by frame as the
// field runs them (input poll, window, interpreter, frame wait), with keys pressed on the
// headless backend.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "builder/ScriptBuilder.h"
#include "state/QGD_System.h"
#include "state/script/QGD_Scripter.h"
#include "tests/scenes/WindowWorld.h"

namespace {

using builder::Script;

class ScriptedMessageTest : public ::testing::Test {
 protected:
  ScriptedMessageTest() { GameSystem->FScene = kSceneField; }

  // Keys tapped so that the poll of that frame sees them newly pressed.
  void tapAt(int frameNumber, platform::Key key) { taps_[frameNumber].push_back(key); }

  void runFrame() {
    ++frame_;
    GameInput->Update();
    MessageWindow->Update();
    GameScripter->UpdateForeground();
    const auto next = taps_.find(frame_ + 1);
    if (next != taps_.end()) {
      // Held at the next poll (so it repeats there too) and let go before the one after.
      const uint32_t now = world.host.backend.ticks();
      for (platform::Key key : next->second) {
        world.host.backend.press(now + 1, key);
        world.host.backend.release(now + 25, key);
      }
    }
    GameDraw->WaitFrame();
  }
  void runUntil(int frameNumber) {
    while (frame_ < frameNumber) runFrame();
  }
  void start(const TQelEventScriptList& script) { GameScripter->StartScript(0, script); }

  scenetest::WindowWorld world;
  TQelMessageWindow& window = *MessageWindow;
  int frame_ = 0;
  std::map<int, std::vector<platform::Key>> taps_;
};

TEST_F(ScriptedMessageTest, AMessageOpensPrintsWaitsPausesAndClosesAtItsFrames) {
  start(Script({{10110, 0, {}, "AB\\.CD\\!EF"}, {20110, 0, {}, "\\C[4]GH"}}));
  runUntil(1);
  EXPECT_TRUE(window.IsVisible());
  EXPECT_EQ(window.FOpenState, 1);
  EXPECT_EQ(window.LineCount(), 2);
  runUntil(7);
  EXPECT_EQ(window.FCharPos, 0);  // still opening
  runUntil(8);
  EXPECT_EQ(window.FCharPos, 2);  // open, and "AB" in the same frame
  runUntil(9);
  EXPECT_EQ(window.FWait, 15);  // the short wait's own frame
  runUntil(24);
  EXPECT_EQ(window.FCharPos, 4);
  runUntil(25);
  EXPECT_EQ(window.FCharPos, 6);  // "CD" after fifteen frames
  runUntil(26);
  EXPECT_TRUE(window.FWaitForKey);
  tapAt(30, platform::Key::Z);
  runUntil(29);
  EXPECT_TRUE(window.FWaitForKey);
  runUntil(30);
  EXPECT_EQ(window.FLineIndex, 1);  // "EF" ends the first line
  runUntil(31);
  EXPECT_EQ(window.FColour, 4);
  EXPECT_TRUE(window.FLineIndex == window.LineCount());
  // A press while the last unit's frame of grace runs is not taken; the next one closes.
  tapAt(32, platform::Key::Z);
  tapAt(35, platform::Key::X);
  runUntil(34);
  EXPECT_TRUE(window.IsOpen());
  EXPECT_TRUE(GameScripter->IsRunning());
  runUntil(35);
  EXPECT_EQ(window.FCloseState, 1);
  EXPECT_FALSE(GameScripter->IsRunning());  // the end line ran as the window began closing
  runUntil(42);
  EXPECT_FALSE(window.IsVisible());
}

TEST_F(ScriptedMessageTest, AChoiceWritesItsBranchAndANumberInputItsVariable) {
  start(Script({{10110, 0, {}, "Go where?"},
                {10140, 0, {2}, ""},
                {20140, 0, {0}, "North"},
                {10110, 1, {}, "North it is"},
                {20140, 0, {1}, "South"},
                {10110, 1, {}, "South it is"},
                {20141, 0, {}, ""},
                {10150, 0, {2, 7}, ""},
                {10110, 0, {}, "Done"}}));
  runUntil(1);
  EXPECT_EQ(window.LineCount(), 3);  // the choices joined the message
  EXPECT_EQ(window.FCancelValue, 2);
  // The choices are printed by frame 20; the cursor is live from then on.
  tapAt(24, platform::Key::Down);
  tapAt(26, platform::Key::Z);
  runUntil(26);
  EXPECT_EQ(GameScripter->TopFrame().FBranchPath.at(0), 1);
  EXPECT_EQ(window.FLines.at(0), "South it is");
  EXPECT_EQ(window.FOpenState, TQelWindow::kOpenSteps);  // reopened in place

  tapAt(36, platform::Key::X);
  runUntil(36);
  EXPECT_EQ(window.FNumberDigits, 2);
  EXPECT_EQ(window.LineCount(), 0);
  tapAt(39, platform::Key::Up);
  tapAt(41, platform::Key::Right);
  tapAt(42, platform::Key::Up);
  tapAt(44, platform::Key::Up);
  tapAt(46, platform::Key::Z);
  runUntil(46);
  EXPECT_EQ(GameSystem->GetVariable(7), 12);
  EXPECT_EQ(window.FLines.at(0), "Done");
}

TEST_F(ScriptedMessageTest, ChoicesThatDoNotFitOpenAWindowOfTheirOwn) {
  start(Script({{10110, 0, {}, "One"},
                {20110, 0, {}, "Two"},
                {20110, 0, {}, "Three"},
                {10140, 0, {0}, ""},
                {20140, 0, {0}, "Yes"},
                {20140, 0, {1}, "No"},
                {20141, 0, {}, ""}}));
  runUntil(1);
  EXPECT_EQ(window.LineCount(), 3);
  EXPECT_EQ(window.FItemCount, 0);
  tapAt(20, platform::Key::Z);
  runUntil(20);
  EXPECT_EQ(window.LineCount(), 2);
  EXPECT_EQ(window.FItemCount, 2);
  EXPECT_EQ(window.FContentTop, 8);
}

TEST_F(ScriptedMessageTest, QueuedLinesArePagedFourAtATime) {
  for (const char* line : {"1", "2", "3", "4", "5"}) MessagePool->Push(line);
  runUntil(1);
  EXPECT_EQ(window.LineCount(), 4);
  EXPECT_EQ(MessagePool->Count(), 1);
  EXPECT_EQ(GameSystem->FShowFace, 0);
  tapAt(15, platform::Key::Z);
  runUntil(15);
  EXPECT_EQ(window.LineCount(), 1);
  EXPECT_EQ(window.FLines.at(0), "5");
  EXPECT_EQ(MessagePool->Count(), 0);
}

TEST_F(ScriptedMessageTest, AChoiceWhoseFrameHasEndedTakesNoAnswer) {
  start(Script({{10140, 0, {1}, ""}, {20140, 0, {0}, "Yes"}, {20141, 0, {}, ""}}));
  runUntil(12);
  ASSERT_TRUE(window.FCursorActive);
  GameScripter->EndFrame();
  ASSERT_FALSE(GameScripter->IsRunning());
  tapAt(14, platform::Key::Z);
  runUntil(14);
  EXPECT_EQ(window.FCloseState, 1);
  EXPECT_FALSE(window.FResultCell->IsLive());
}

}  // namespace
