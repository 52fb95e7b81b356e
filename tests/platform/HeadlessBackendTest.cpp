/*
 * Runs the headless backend on its scripted clock. Events are queued with a time, the test moves
 * the clock by advancing, idling or waiting, and pumpEvents then hands the events that are due to
 * a handler. The last test covers the other side, the record kept of presented pictures.
 */
#include "platform/HeadlessBackend.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace {

using platform::HeadlessBackend;
using platform::Key;

// Turns each callback into a short string in one log, so a single comparison covers both the
// content and the order of the calls.
class Recorder : public platform::EventHandler {
 public:
  void keyDown(Key key, bool alt, bool repeat) override {
    log.push_back("key " + std::to_string(int(key)) + (alt ? " alt" : "") +
                  (repeat ? " repeat" : ""));
  }
  void closeRequested() override { log.push_back("close"); }
  void exposed() override { log.push_back("expose"); }
  void activeChanged(bool active) override { log.push_back(active ? "active" : "inactive"); }
  std::vector<std::string> log;
};

TEST(HeadlessBackend, EventsArePumpedOnceTheClockReachesThemInTheOrderScripted) {
  HeadlessBackend backend;
  Recorder recorder;
  // Scripted first but due last: events are sorted by time. At time 20 this one and setActive tie,
  // and the order of scripting decides, so "close" comes before "inactive".
  backend.requestClose(20);
  backend.press(10, Key::AltLeft);
  backend.press(10, Key::F4);
  backend.repeatKey(15, Key::F4);
  backend.setActive(20, false);
  backend.pumpEvents(recorder);
  EXPECT_TRUE(recorder.log.empty());

  backend.idleUntil(100);  // stops at the first scripted event
  EXPECT_EQ(backend.ticks(), 10u);
  backend.pumpEvents(recorder);
  EXPECT_TRUE(backend.isKeyDown(Key::F4));
  backend.advance(10);
  backend.pumpEvents(recorder);
  const std::vector<std::string> expected = {"key " + std::to_string(int(Key::AltLeft)) + " alt",
                                             "key " + std::to_string(int(Key::F4)) + " alt",
                                             "key " + std::to_string(int(Key::F4)) + " alt repeat",
                                             "close", "inactive"};
  EXPECT_EQ(recorder.log, expected);
  // The repeat is no input of its own.
  EXPECT_EQ(backend.takeInputEvents().size(), 3u);
  EXPECT_TRUE(backend.takeInputEvents().empty());
}

TEST(HeadlessBackend, WaitingJumpsToTheNextEventAndRefusesToWaitForNothing) {
  HeadlessBackend backend;
  backend.setActive(5000, true);
  backend.waitForEvent();
  EXPECT_EQ(backend.ticks(), 5000u);
  Recorder recorder;
  backend.pumpEvents(recorder);
  // The only event has been pumped, so a wait could never end; it throws instead.
  EXPECT_THROW(backend.waitForEvent(), std::logic_error);
}

TEST(HeadlessBackend, KeepsTheLatestPresentedPicturesAndCountsThemAll) {
  HeadlessBackend backend;
  backend.enterWindow(320, 240);
  backend.setCaptureLimit(2);
  std::vector<uint16_t> board(320 * 240);
  for (uint16_t frame = 1; frame <= 5; ++frame) {
    // The same buffer is reused for each frame, so a kept picture has to be a copy: the first one
    // must still hold 4 after 5 is written here.
    board[0] = frame;
    backend.advance(1);
    backend.present(board.data(), 320, {0, 0, 320, 240});
  }
  EXPECT_EQ(backend.presentCount(), 5u);
  ASSERT_EQ(backend.presents().size(), 2u);
  // Of five pictures with a limit of two, frames 4 and 5 remain, oldest first.
  EXPECT_EQ(backend.presents()[0].board[0], 4);
  EXPECT_EQ(backend.presents()[1].board[0], 5);
  EXPECT_EQ(backend.presents()[1].time, 5u);
}

}  // namespace
