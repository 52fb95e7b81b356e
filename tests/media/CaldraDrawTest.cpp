/*
 * Checks the frame pacing, main-callback loop and display modes of TCaldraDraw on a headless
 * backend with a simulated clock, so exact milliseconds can be expected. Key presses, activation
 * changes and close requests are queued with the time at which they take effect, and are handled
 * once a wait or ProcessMessages gets there. Loop tests put the game code in OnMain and call
 * run(); the code ends by calling Close and then WaitFrame, which unwinds the callback with an
 * exception. Tests that depend on the offered screen sizes set them on a HeadlessBackend before
 * they initialize a TCaldraDraw of their own.
 */
#include "media/CaldraDraw.h"

#include <gtest/gtest.h>

#include <functional>
#include <new>
#include <stdexcept>
#include <vector>

#include "media/ImageFile.h"
#include "platform/GamePath.h"
#include "tests/fixtures/HeadlessHost.h"
#include "tests/fixtures/TempDir.h"

namespace {

using fixtures::HeadlessHost;
using platform::HeadlessBackend;
using platform::Key;

// Times at which successive frame waits return, counted from a schedule restarted at 500 ms.
std::vector<uint32_t> waitReturns(HeadlessHost& host, int count,
                                  const std::function<void(int)>& beforeWait = {}) {
  // The clock is moved away from 0 so that a schedule based on tick 0 instead of on ResetTiming
  // would give wrong times.
  host.backend.advance(500);
  host.draw.ResetTiming();
  const uint32_t start = host.backend.ticks();
  std::vector<uint32_t> returns;
  for (int n = 0; n < count; ++n) {
    // Stands for the game's work before wait n. Clock time added here is a slow update, so a delay
    // at n == 1 comes after returns[0] and first shows in returns[1].
    if (beforeWait) beforeWait(n);
    host.draw.WaitFrame();
    returns.push_back(host.backend.ticks() - start);
  }
  return returns;
}

// The game loop for a while, then the window closes itself. Gives the mode and zoom that the
// loop ended with (closing leaves full screen).
std::pair<TScreenMode, bool> runUntil(HeadlessHost& host, uint32_t end) {
  std::pair<TScreenMode, bool> last;
  // The callback holds last and end by reference, so the host must not be run again once this
  // function has returned.
  host.draw.OnMain = [&] {
    while (platform::timeAfter(end, host.backend.ticks())) host.draw.WaitFrame();
    last = {host.draw.GetScreenMode(), host.draw.GetScreenZoom()};
    host.draw.Close();
    // Close returns normally; it is this wait that unwinds OnMain and lets run() come back.
    host.draw.WaitFrame();
  };
  host.run();
  return last;
}

// A period of 1000/60 ms is not whole, so adding up a rounded one would drift: 600 x 17 is 10200,
// while frame 600 has to return at 10001. Frame 61 returns exactly 1000 ms after frame 1.
TEST(FrameClock, FramesLandOnTheirDueTimesAndEachSecondMovesTheBaseByExactly1000) {
  HeadlessHost host;
  const std::vector<uint32_t> returns = waitReturns(host, 601);
  // Frame n of a second is due at n x 1000/60 ms; a wait returns in the first millisecond after
  // it. Frame 0 is due at once, so the first wait costs only its 1 ms sleep.
  const std::vector<std::pair<int, uint32_t>> expected = {
      {0, 1},     {1, 17},    {2, 34},     {3, 51},     {30, 501},   {59, 984},
      {60, 1001}, {61, 1017}, {119, 1984}, {120, 2001}, {600, 10001}};
  for (const auto& [frame, time] : expected) EXPECT_EQ(returns[frame], time) << "frame " << frame;
}

TEST(FrameClock, LagBeyondTheMaximumRestartsTheScheduleInsteadOfBursting) {
  HeadlessHost host;
  // An update that takes 25 frame periods: the lag (24) exceeds the maximum of 20.
  const std::vector<uint32_t> returns = waitReturns(host, 5, [&](int n) {
    if (n == 1) {
      // Wait 0 returned at 1 ms, so the clock is now at 418, past the due time of frame 25
      // (416.7). Frame 1 is the next to be waited for, which makes the lag 25 - 1 = 24.
      host.backend.advance(417);
      EXPECT_GT(host.draw.GetLag(), host.draw.GetMaxLag());
    }
  });
  EXPECT_EQ(returns[1], 420u);  // 1 ms sleep, the restart, then the new frame 0
  // The new base is 418 + 1 = 419 ms. The frames after it are due at 435.7, 452.3 and 469, and
  // each wait returns in the millisecond after.
  EXPECT_EQ(returns[2], 436u);
  EXPECT_EQ(returns[3], 453u);
  EXPECT_EQ(returns[4], 470u);
}

TEST(FrameClock, LagWithinTheMaximumIsCaughtUpFrameByFrame) {
  HeadlessHost host;
  const std::vector<uint32_t> returns = waitReturns(host, 20, [&](int n) {
    if (n == 1) {
      // The clock reaches 251 ms, past frame 15 (due at 250) with frame 1 next: a lag of 15 - 1 =
      // 14. That is below the maximum of 20, so the base stays where it was.
      host.backend.advance(250);
      EXPECT_EQ(host.draw.GetLag(), 14);
    }
  });
  // Frames 1 to 16 were due long ago and follow each other after the 1 ms sleep; frame 17 is
  // due at 283.3 ms again.
  for (int n = 1; n <= 16; ++n) EXPECT_EQ(returns[n], 251u + n) << "frame " << n;
  EXPECT_EQ(returns[17], 284u);
  EXPECT_EQ(returns[18], 301u);
}

TEST(FrameClock, TheMainLoopDrawsNothingWhileTheLagIsHalfTheMaximumOrMore) {
  HeadlessHost host;
  std::vector<int> lagAtDraw;
  std::vector<int> skipped;
  waitReturns(host, 40, [&](int n) {
    // Wait 4 returned at 67 ms, so the clock is now at 267, just past frame 16 (266.7), and the
    // lag is 16 - 5 = 11. Before wait 6 it is 10, still half of 20; before wait 7 it is 9 and
    // drawing resumes.
    if (n == 5) host.backend.advance(200);  // twelve periods
    if (host.draw.LagAllowsDrawing()) {
      host.draw.Present();
    } else {
      skipped.push_back(n);
    }
  });
  EXPECT_EQ(host.backend.presentCount(), 40u - skipped.size());
  // The long update ends 11 frames behind; each 1 ms wait after it gains a frame.
  EXPECT_EQ(skipped, (std::vector<int>{5, 6}));
}

TEST(FrameClock, SettersIgnoreARateOfZeroOrLessAndRaiseTheMaximumLagToOne) {
  HeadlessHost host;
  struct Case {
    int32_t rate;
    int32_t expectedRate;
    int32_t lag;
    int32_t expectedLag;
  };
  for (const Case& c :
       {Case{0, 60, 0, 1}, Case{-5, 60, 1, 1}, Case{30, 30, -3, 1}, Case{1, 1, 7, 7}}) {
    // Back to 60 before each case, so a rate that is ignored reads as 60. A lag that is too low is
    // not ignored but raised: 0 and -3 both give 1.
    host.draw.SetFrameRate(60);
    host.draw.SetFrameRate(c.rate);
    host.draw.SetMaxLag(c.lag);
    EXPECT_EQ(host.draw.GetFrameRate(), c.expectedRate) << c.rate;
    EXPECT_EQ(host.draw.GetMaxLag(), c.expectedLag) << c.lag;
  }
}

TEST(FrameClock, TheGameStandsStillInTheBackgroundAndRestartsTheScheduleOnReturn) {
  HeadlessHost host;
  host.backend.advance(500);
  host.draw.ResetTiming();
  host.draw.WaitFrame();  // 501
  // The wait that starts at 501 ms is for a frame due at 516.7. The window goes inactive before
  // that, and the same wait lasts until the return at 5511, which becomes the new base.
  host.backend.setActive(511, false);
  host.backend.setActive(5511, true);
  int frames = 0;
  host.draw.WaitFrame();
  ++frames;
  EXPECT_EQ(host.backend.ticks(), 5512u);  // one wait across the whole background time
  host.draw.WaitFrame();
  ++frames;
  EXPECT_EQ(host.backend.ticks(), 5528u);  // the next frame is due a period after the return
  EXPECT_EQ(frames, 2);
}

TEST(FrameClock, AModeOrZoomChangeDuringAWaitRestartsTheFrameBeingWaitedFor) {
  for (const Key key : {Key::F4, Key::F5}) {
    HeadlessHost host;
    std::vector<uint32_t> returns;
    host.draw.OnMain = [&] {
      host.draw.ResetTiming();
      for (int n = 0; n < 3; ++n) {
        host.draw.WaitFrame();
        returns.push_back(host.backend.ticks());
      }
      host.draw.Close();
      host.draw.WaitFrame();
    };
    // Frame 1 is due at 16.7 ms; the key restarts the schedule at 5 ms, so the wait ends at
    // once and the next frame is due a period after the key.
    host.backend.press(5, key);
    host.run();
    // Wait 1 begins at 1 ms, the key moves the base to 5, the new frame 0 returns at 6, and the
    // next frame is due at 5 + 16.7 = 21.7, hence 22.
    EXPECT_EQ(returns, (std::vector<uint32_t>{1, 6, 22})) << int(key);
  }
}

TEST(FrameClock, FunctionKeysDoNothingBeforeTheGameLoopRuns) {
  HeadlessHost host;
  host.backend.press(0, Key::F12);
  host.backend.press(0, Key::F4);
  EXPECT_NO_THROW(host.draw.ProcessMessages());
  EXPECT_EQ(host.draw.GetScreenMode(), smWindow);
}

// The first run can leave its loop only by an exception. F12 at 100 ms causes one, and the host
// then calls OnMain again from its start; runs lives outside the callback so that the second run
// knows to close.
TEST(IdleHost, F12DuringABlockingFadeStartsTheMainCallbackAfresh) {
  HeadlessHost host;
  int runs = 0;
  host.draw.OnMain = [&] {
    ++runs;
    if (runs == 1) {
      for (;;) {  // a fade that only a reset ends
        host.draw.Present();
        host.draw.WaitFrame();
      }
    }
    host.draw.Close();
    host.draw.WaitFrame();
  };
  host.backend.press(100, Key::F12);
  host.run();
  EXPECT_EQ(runs, 2);
  EXPECT_TRUE(host.backend.errorBoxes().empty());
  EXPECT_FALSE(host.draw.FInMain);
}

TEST(IdleHost, AResetRaisedInsideTheMainCallbackIsSwallowedAndNothingReportsIt) {
  HeadlessHost host;
  int runs = 0;
  host.draw.OnMain = [&] {
    // Reset throws, so the first two runs do not get as far as Close. If it merely set a flag, the
    // first run would close the window and runs would stay at 1.
    if (++runs < 3) host.draw.Reset();
    host.draw.Close();
    host.draw.WaitFrame();
  };
  host.run();
  EXPECT_EQ(runs, 3);
  EXPECT_TRUE(host.backend.errorBoxes().empty());
}

TEST(IdleHost, ClosingTheWindowEndsTheLoopSilentlyAfterTheCloseQuery) {
  HeadlessHost host;
  int queries = 0;
  host.draw.OnCloseQuery = [&](bool& CanClose) {
    // The first request is refused; the game goes on.
    CanClose = ++queries > 1;
    host.draw.Present();
  };
  host.draw.OnMain = [&] {
    // The loop has no exit of its own, so an accepted close has to leave it by an exception, and
    // by one that brings up no error box.
    for (;;) host.draw.WaitFrame();
  };
  host.backend.requestClose(1000);
  host.backend.requestClose(2000);
  host.run();
  EXPECT_EQ(queries, 2);
  EXPECT_GE(host.backend.ticks(), 2000u);
  EXPECT_TRUE(host.backend.errorBoxes().empty());
  // The board stays, but nothing more reaches the screen once the window is closed.
  const size_t presents = host.backend.presentCount();
  host.draw.FBoard->Clear();
  host.draw.Present();
  EXPECT_EQ(host.backend.presentCount(), presents);
}

TEST(IdleHost, AnUnhandledErrorLeavesFullScreenThenShowsOneBoxWithTheTitleAndEnds) {
  struct Case {
    std::function<void()> raise;
    const char* text;  // nullptr: no box
  };
  const std::vector<Case> cases = {
      {[] { throw std::runtime_error("Invalid Monsters Group"); }, "Invalid Monsters Group"},
      {[] { throw std::bad_alloc(); }, kOutOfMemoryMessage},
      {[] { throw EAbort("quiet"); }, nullptr},
  };
  for (const Case& c : cases) {
    HeadlessHost host(smFullScreen);
    host.draw.SetTitle("Sample Quest");
    int runs = 0;
    host.draw.OnMain = [&] {
      ++runs;
      c.raise();
    };
    host.run();
    // Unlike a reset, an error must not start the callback again.
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(host.draw.GetScreenMode(), smWindow);
    EXPECT_FALSE(host.backend.fullScreen());
    if (c.text == nullptr) {
      EXPECT_TRUE(host.backend.errorBoxes().empty());
      continue;
    }
    ASSERT_EQ(host.backend.errorBoxes().size(), 1u);
    EXPECT_EQ(host.backend.errorBoxes()[0].caption, "Sample Quest");
    EXPECT_EQ(host.backend.errorBoxes()[0].text, c.text);
    // Tells whether full screen was on when the box opened. The two mode checks above look at the
    // end state and would also pass if the box had come first.
    EXPECT_FALSE(host.backend.errorBoxes()[0].fullScreen);
  }
}

TEST(IdleHost, TheErrorHandlerPassesAResetOnWithoutABoxOrLeavingFullScreen) {
  HeadlessHost host(smFullScreen);
  EXPECT_THROW(host.draw.AppException(ECaldraDrawReset()), ECaldraDrawReset);
  EXPECT_EQ(host.draw.GetScreenMode(), smFullScreen);
  EXPECT_TRUE(host.backend.errorBoxes().empty());
  EXPECT_FALSE(host.draw.Terminated());
}

TEST(Display, PresentationRectangleForEveryModeAndOfferedSize) {
  using Size = HeadlessBackend::Size;
  struct Case {
    std::vector<Size> offered;
    TScreenMode mode;
    bool zoom;
    TRect rect;
    Size surface;
    // Whether 320 x 240 still counts as available for full screen. It turns false when such a
    // request has been refused, so the window case with only 640 x 480 offered keeps it true: full
    // screen was not asked for there.
    bool lowResolution;
  };
  const std::vector<Size> both = {{320, 240}, {640, 480}};
  const std::vector<Size> only640 = {{640, 480}};
  const std::vector<Case> cases = {
      {both, smFullScreen, true, {0, 0, 320, 240}, {320, 240}, true},
      {both, smFullScreen, false, {0, 0, 320, 240}, {320, 240}, true},
      {only640, smFullScreen, true, {0, 0, 640, 480}, {640, 480}, false},
      {only640, smFullScreen, false, {160, 120, 480, 360}, {640, 480}, false},
      {both, smWindow, true, {0, 0, 640, 480}, {640, 480}, true},
      {only640, smWindow, false, {0, 0, 320, 240}, {320, 240}, true},
  };
  for (const Case& c : cases) {
    HeadlessBackend backend;
    backend.setOfferedModes(c.offered);
    TCaldraDraw draw(backend);
    draw.SetScreenZoom(c.zoom);
    draw.SetScreenMode(c.mode);
    draw.Initialize();
    SCOPED_TRACE(::testing::Message()
                 << "mode " << c.mode << " zoom " << c.zoom << " offered " << c.offered.size());
    // Full screen at 640 x 480 without zoom centres the picture: (640 - 320) / 2 = 160 and (480 -
    // 240) / 2 = 120, and adding 320 x 240 gives the far corner (480, 360).
    EXPECT_EQ(draw.FDestRect, c.rect);
    EXPECT_EQ(backend.surfaceSize(), c.surface);
    EXPECT_EQ(draw.GetLowResolution(), c.lowResolution);
  }
}

TEST(Display, ARefused320ModeFallsBackTo640AndStaysThere) {
  HeadlessBackend backend;
  backend.setOfferedModes({{640, 480}});
  TCaldraDraw draw(backend);
  draw.Initialize();
  draw.SetScreenMode(smWindow);
  draw.SetScreenMode(smFullScreen);
  using Change = HeadlessBackend::DisplayChange;
  // An entry holds full screen or not, the size asked for, and whether it was granted. A new
  // TCaldraDraw starts in full screen without zoom, hence the first request. After the refusal the
  // last change goes straight to 640 x 480.
  EXPECT_EQ(backend.displayChanges(), (std::vector<Change>{{true, {320, 240}, false},
                                                           {true, {640, 480}, true},
                                                           {false, {320, 240}, true},
                                                           {true, {640, 480}, true}}));
}

TEST(Display, ADisplayWithoutEitherFullScreenSizeRaises) {
  HeadlessBackend backend;
  backend.setOfferedModes({});
  TCaldraDraw draw(backend);
  try {
    draw.Initialize();
    FAIL() << "no error";
  } catch (const platform::EDirectDrawError& e) {
    EXPECT_STREQ(e.what(), "DirectDraw Error(DDERR_UNSUPPORTEDMODE)");
  }
}

TEST(Display, ModeAndZoomKeysActOnlyInsideTheGameLoop) {
  struct Step {
    uint32_t time;
    Key key;
    bool down;
    bool repeat = false;
  };
  struct Case {
    const char* name;
    TScreenMode start;
    std::vector<Step> steps;
    TScreenMode mode;
    bool zoom;
  };
  const std::vector<Case> cases = {
      {"F4", smWindow, {{50, Key::F4, true}}, smFullScreen, true},
      {"F4 twice",
       smWindow,
       {{50, Key::F4, true}, {60, Key::F4, false}, {70, Key::F4, true}},
       smWindow,
       true},
      {"F4 held", smWindow, {{50, Key::F4, true}, {90, Key::F4, true, true}}, smFullScreen, true},
      {"Alt+Enter",
       smFullScreen,
       {{50, Key::AltLeft, true}, {60, Key::Return, true}},
       smWindow,
       true},
      {"Enter", smWindow, {{60, Key::Return, true}}, smWindow, true},
      {"Alt+F4", smWindow, {{50, Key::AltRight, true}, {60, Key::F4, true}}, smWindow, true},
      {"F5", smWindow, {{50, Key::F5, true}}, smWindow, false},
  };
  for (const Case& c : cases) {
    HeadlessHost host(c.start);
    // Steps are queued before the loop starts. The latest is at 90 ms, so a run of 200 ms takes
    // them all in before the mode is read.
    for (const Step& s : c.steps) {
      if (s.repeat) {
        host.backend.repeatKey(s.time, s.key);
      } else if (s.down) {
        host.backend.press(s.time, s.key);
      } else {
        host.backend.release(s.time, s.key);
      }
    }
    const auto [mode, zoom] = runUntil(host, 200);
    EXPECT_EQ(mode, c.mode) << c.name;
    EXPECT_EQ(zoom, c.zoom) << c.name;
  }
}

TEST(Display, ZoomChangesTheWindowButNotALowResolutionFullScreen) {
  HeadlessHost window;
  window.draw.SetScreenZoom(false);
  EXPECT_EQ(window.backend.surfaceSize(), (HeadlessBackend::Size{320, 240}));
  EXPECT_EQ(window.draw.FDestRect, (TRect{0, 0, 320, 240}));

  HeadlessHost full(smFullScreen);
  // The picture fills a 320 x 240 screen with or without zoom, so the backend must not be asked
  // for another display change.
  const size_t changes = full.backend.displayChanges().size();
  full.draw.SetScreenZoom(false);
  EXPECT_EQ(full.draw.FDestRect, (TRect{0, 0, 320, 240}));
  EXPECT_EQ(full.backend.displayChanges().size(), changes);
}

// A board whose every pixel differs from its neighbours.
void fillPattern(TCaldraBoard& board) {
  // The value wraps at 16 bits (the last pixel is 81343 - 65536 = 15807), yet neighbours still
  // differ, by 7 across and 331 down. The + 1 keeps the first pixel from being black like the
  // border.
  for (int y = 0; y < board.GetHeight(); ++y) {
    for (int x = 0; x < board.GetWidth(); ++x) board.ScanLine(y)[x] = uint16_t(x * 7 + y * 331 + 1);
  }
}

TEST(Display, PresentStretchesTheBoardWithoutSmoothingOrCentresItOnBlack) {
  HeadlessHost zoomed;
  fillPattern(*zoomed.draw.FBoard);
  zoomed.draw.Present();
  const auto doubled = HeadlessBackend::composeSurface(zoomed.backend.presents().back());
  for (const auto& [x, y] :
       std::vector<std::pair<int, int>>{{0, 0}, {1, 0}, {319, 239}, {77, 130}}) {
    const uint16_t expected = zoomed.draw.FBoard->ScanLine(y)[x];
    // Walks the 2 x 2 block of one board pixel: (77, 130) covers columns 154 and 155 of rows 260
    // and 261.
    for (int d = 0; d < 4; ++d) {
      EXPECT_EQ(doubled[size_t(2 * y + d / 2) * 640 + 2 * x + d % 2], expected) << x << "," << y;
    }
  }

  HeadlessBackend backend;
  backend.setOfferedModes({{640, 480}});
  TCaldraDraw draw(backend);
  draw.Initialize();
  fillPattern(*draw.FBoard);
  draw.Present();
  const auto centred = HeadlessBackend::composeSurface(backend.presents().back());
  for (const auto& [x, y] :
       std::vector<std::pair<int, int>>{{0, 0}, {159, 119}, {480, 200}, {300, 360}}) {
    EXPECT_EQ(centred[size_t(y) * 640 + x], 0) << x << "," << y;
  }
  // The picture takes columns 160 to 479 and rows 120 to 359. These are two of its corners, while
  // the black points above include some just one step outside.
  EXPECT_EQ(centred[size_t(120) * 640 + 160], draw.FBoard->ScanLine(0)[0]);
  EXPECT_EQ(centred[size_t(359) * 640 + 479], draw.FBoard->ScanLine(239)[319]);
}

TEST(Display, APresentedPictureIsWrittenAsTheScreenShowedIt) {
  HeadlessHost host;
  host.draw.FBoard->FillRect({0, 0, 320, 240}, CaldraRgb(0, 0, 255));
  // Right and bottom are exclusive, so this is the single pixel (10, 20). The zoomed window shows
  // it in columns 20 and 21 of rows 40 and 41.
  host.draw.FBoard->FillRect({10, 20, 11, 21}, CaldraRgb(255, 0, 0));
  host.draw.Present();
  fixtures::TempDir dir;
  fixtures::writePresentedPng(host.backend.presents().back(), dir.path() / "frame.png");
  Bitmap picture;
  LoadImageFile(picture, platform::toGamePath(dir.path() / "frame.png"));
  ASSERT_EQ(picture.width(), 640);
  ASSERT_EQ(picture.height(), 480);
  ASSERT_EQ(picture.bitsPerPixel(), 24);
  const auto at = [&](int x, int y) {
    // Pixels are compared with each other and not with fixed colours, so neither the channel order
    // nor the rounding to 16-bit colour matters.
    const uint8_t* p = picture.row(y) + 3 * x;
    return std::vector<int>{p[0], p[1], p[2]};
  };
  const std::vector<int> red = at(21, 41);
  EXPECT_EQ(red, at(20, 40));
  EXPECT_NE(red, at(22, 40));
  EXPECT_NE(red, at(20, 42));
  EXPECT_EQ(at(0, 0), at(639, 479));
}

TEST(Display, CursorHiddenWhileActiveAndScreenSaverHeldOffUntilClosing) {
  HeadlessHost host;
  EXPECT_FALSE(host.backend.cursorVisible());
  EXPECT_FALSE(host.backend.screenSaverEnabled());
  host.backend.setActive(0, false);
  // setActive queues the change, and the cursor follows once the messages are processed.
  host.draw.ProcessMessages();
  EXPECT_TRUE(host.backend.cursorVisible());
  host.backend.setActive(0, true);
  host.draw.ProcessMessages();
  EXPECT_FALSE(host.backend.cursorVisible());
  host.draw.Close();
  EXPECT_TRUE(host.backend.screenSaverEnabled());
  EXPECT_THROW(host.draw.ProcessMessages(), ECaldraDrawAbort);
}

TEST(Display, TheMouseStaysOverTheSamePointOfThePictureAcrossModeChanges) {
  HeadlessHost host;
  // In the zoomed window this is over board pixel (50, 25). Full screen shows the board unscaled,
  // so the cursor has to move to (50, 25) and be doubled again on the way back.
  host.backend.setCursorPosition({100, 50});
  host.draw.SetScreenMode(smFullScreen);
  EXPECT_EQ(host.backend.cursorPosition(), (platform::Point{50, 25}));
  EXPECT_EQ(host.draw.GetBoardCursorPos(), (TPoint{50, 25}));
  host.draw.SetScreenMode(smWindow);
  EXPECT_EQ(host.backend.cursorPosition(), (platform::Point{100, 50}));
}

}  // namespace
