/*
 * Drives the game: the main loop, the frame schedule, screen modes, the pointer and movie
 * playback, over a platform backend. Run repeats AppIdle, which calls OnMain and then WaitFrame.
 * Events are dispatched inside ProcessMessages, so a key press may switch the mode or throw in the
 * middle of a wait. Control leaves the game code by exception: a reset is caught in AppIdle and
 * starts the next pass, while other errors reach AppException and end the loop. The modes share
 * FDestRect, which both Present and the pointer conversion rely on.
 */
#include "media/CaldraDraw.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <new>
#include <utility>
#include <vector>

#include "platform/Movie.h"

TCaldraDraw* GameDraw = nullptr;

namespace {

// Clears a flag when the scope ends, however it ends.
class FlagScope {
 public:
  // The flag ends up false whatever it was before, so scopes on one flag must not be nested;
  // AppIdle returns early when it is already set.
  explicit FlagScope(bool& flag) : flag_(flag) { flag_ = true; }
  ~FlagScope() { flag_ = false; }
  FlagScope(const FlagScope&) = delete;
  FlagScope& operator=(const FlagScope&) = delete;

 private:
  bool& flag_;
};

// Runs the clean-up when the scope ends, however it ends.
template <class Action>
class ScopeExit {
 public:
  explicit ScopeExit(Action action) : action_(std::move(action)) {}
  // Runs during unwinding as well, so the action must not throw.
  ~ScopeExit() { action_(); }
  ScopeExit(const ScopeExit&) = delete;
  ScopeExit& operator=(const ScopeExit&) = delete;

 private:
  Action action_;
};

// Script data names the rectangle; beyond this its corners would not add up.
constexpr int32_t kMovieCoordinateLimit = 1 << 15;
// The largest picture the display shows: the board doubled.
constexpr int32_t kMaxMoviePictureWidth = 2 * platform::kBoardWidth;
constexpr int32_t kMaxMoviePictureHeight = 2 * platform::kBoardHeight;
// A movie's picture may be due long after the last; messages are still dispatched meanwhile.
constexpr uint32_t kMovieMessagePeriod = 100;

}  // namespace

TCaldraDraw::TCaldraDraw(platform::Backend& backend)
    : FBoard(std::make_unique<TCaldraBoard>()), FBackend(backend), FStartTick(backend.ticks()) {
  FBoard->SetSize(platform::kBoardWidth, platform::kBoardHeight);
}

TCaldraDraw::~TCaldraDraw() {
  // Gives the screen saver its old setting back, unless Close has already done so.
  if (FInitialized && !FClosed) FBackend.setScreenSaverEnabled(FScreenSaverActive);
}

void TCaldraDraw::SetFrameRate(int32_t Value) {
  if (Value <= 0) return;
  FFrameRate = Value;
  FFramePeriod = 1000.0 / Value;
}

void TCaldraDraw::SetMaxLag(int32_t Value) {
  FMaxLag = std::max(Value, 1);
}

int32_t TCaldraDraw::Elapsed() const {
  return static_cast<int32_t>(FBackend.ticks() - FStartTick);
}

double TCaldraDraw::DueTime() const {
  // Multiplying from a base, rather than adding up periods, keeps rounding from piling up. At 60
  // frames a second, frame 30 is due 500 ms after the base.
  return FFrameBase + FFrameCount * FFramePeriod;
}

int32_t TCaldraDraw::GetLag() const {
  // Counted in frames and negative when ahead of schedule. At 60 frames a second, 40 ms late is
  // 2.4 periods, which rounds to 2.
  return static_cast<int32_t>(std::nearbyint((Elapsed() - DueTime()) / FFramePeriod));
}

void TCaldraDraw::ResetTiming() {
  FFrameBase = Elapsed();
  FFrameCount = 0;
}

void TCaldraDraw::WaitFrame() {
  for (;;) {
    FBackend.sleep(1);
    // Frames missed beyond the limit are given up rather than raced through.
    if (GetLag() > FMaxLag) ResetTiming();
    const int32_t T0 = Elapsed();
    for (;;) {
      ProcessMessages();
      // Read again after every dispatch: a mode change there restarts the schedule.
      const double Due = DueTime();
      if (Elapsed() > Due) break;
      // The wait above ends strictly after Due, so the wake-up is the first whole millisecond past
      // it: 34 for a due time of 33.33.
      FBackend.idleUntil(FStartTick +
                         static_cast<uint32_t>(static_cast<int64_t>(std::floor(Due)) + 1));
    }
    // After a full second of frames the base moves on by exactly 1000 ms, so a period that isn't a
    // whole number doesn't drift.
    if (++FFrameCount >= FFrameRate) {
      FFrameBase += 1000;
      FFrameCount = 0;
    }
    // A wait of more than two periods, such as a long dispatch, restarts the schedule so the game
    // doesn't rush to catch up.
    if (Elapsed() > T0 + 2 * FFramePeriod) ResetTiming();
    if (FBackend.isActive()) return;
    // In the background the game stands still and spends no time.
    FBackend.waitForEvent();
    ResetTiming();
  }
}

void TCaldraDraw::ProcessMessages() {
  FBackend.pumpEvents(*this);
  // Close only sets the flag during dispatch; the throw here is what unwinds the running game
  // code.
  if (FTerminated) RaiseDrawAbort();
}

void TCaldraDraw::RaiseDrawAbort() {
  FTerminated = true;
  throw ECaldraDrawAbort();
}

void TCaldraDraw::Reset() {
  throw ECaldraDrawReset();
}

void TCaldraDraw::Run() {
  while (!FTerminated) {
    try {
      AppIdle();
    } catch (const std::exception& E) {
      AppException(E);
    }
  }
}

void TCaldraDraw::AppIdle() {
  if (FInMain) return;
  const FlagScope InMain(FInMain);
  try {
    if (OnMain) OnMain();
    WaitFrame();
  } catch (const ECaldraDrawReset&) {
    // The next pass starts the main callback afresh, which resets the game.
  }
}

void TCaldraDraw::AppException(const std::exception& E) {
  if (dynamic_cast<const ECaldraDrawReset*>(&E) != nullptr) Reset();
  // Full screen is left before the message box is shown. If that fails it is just logged, so the
  // first error still gets reported.
  if (FScreenMode == smFullScreen) {
    try {
      SetScreenMode(smWindow);
    } catch (const std::exception& Failure) {
      std::fprintf(stderr, "leaving full screen failed: %s\n", Failure.what());
    }
  }
  if (dynamic_cast<const std::bad_alloc*>(&E) != nullptr) {
    FBackend.showErrorBox(FTitle, kOutOfMemoryMessage);
  } else if (dynamic_cast<const EAbort*>(&E) == nullptr) {
    // An EAbort ends the program without a message.
    FBackend.showErrorBox(FTitle, E.what());
  }
  FTerminated = true;
}

void TCaldraDraw::Close() {
  if (FClosed) return;
  bool CanClose = true;
  if (OnCloseQuery) OnCloseQuery(CanClose);
  // The handler can refuse, and then nothing has changed yet. Later calls return at the top, so
  // the screen saver setting is restored once.
  if (!CanClose) return;
  if (FInitialized) FBackend.setScreenSaverEnabled(FScreenSaverActive);
  FClosed = true;
  FTerminated = true;
}

void TCaldraDraw::Initialize() {
  // The old setting must be read before the saver is turned off. FInitialized is set ahead of
  // ApplyScreenMode because Present does nothing without it, and OnModeChange may want to draw.
  FScreenSaverActive = FBackend.screenSaverEnabled();
  FBackend.setScreenSaverEnabled(false);
  FInitialized = true;
  ApplyScreenMode();
  UpdateCursor(FBackend.isActive());
}

TRect TCaldraDraw::DestRectFor(TScreenMode Mode, bool LowResolution, bool Zoom) {
  if (Mode == smFullScreen && LowResolution) return {0, 0, 320, 240};
  if (Zoom) return {0, 0, 640, 480};
  // Centres the unzoomed board on a 640 x 480 screen: (640 - 320) / 2 = 160 and (480 - 240) / 2 =
  // 120.
  if (Mode == smFullScreen) return {160, 120, 480, 360};
  return {0, 0, 320, 240};
}

void TCaldraDraw::ApplyScreenMode() {
  if (FScreenMode == smFullScreen) {
    // A refused 320 x 240 mode clears the flag, so the next test goes on to try 640 x 480. Only a
    // refusal there is an error.
    if (FLowResolution && !FBackend.enterFullScreen(320, 240)) FLowResolution = false;
    if (!FLowResolution && !FBackend.enterFullScreen(640, 480)) {
      throw platform::EDirectDrawError("UNSUPPORTEDMODE");
    }
    FDestRect = DestRectFor(FScreenMode, FLowResolution, FScreenZoom);
  } else {
    LayoutWindow();
  }
  if (OnModeChange) OnModeChange();
}

void TCaldraDraw::LayoutWindow() {
  FDestRect = DestRectFor(smWindow, FLowResolution, FScreenZoom);
  FBackend.enterWindow(FDestRect.Width(), FDestRect.Height());
}

void TCaldraDraw::SetScreenMode(TScreenMode Value) {
  if (Value == FScreenMode) return;
  if (!FInitialized) {
    FScreenMode = Value;
    return;
  }
  // Must be read before the mode changes, as the conversion uses FDestRect. Set again afterwards,
  // it puts the pointer back over the same board pixel.
  const TPoint P = GetBoardCursorPos();
  FScreenMode = Value;
  ApplyScreenMode();
  SetBoardCursorPos(P);
  if (FMoviePlaying) Present();
  // The time the switch took must not count as lag.
  ResetTiming();
}

void TCaldraDraw::ToggleScreenMode() {
  SetScreenMode(FScreenMode == smFullScreen ? smWindow : smFullScreen);
}

void TCaldraDraw::SetScreenZoom(bool Value) {
  if (Value == FScreenZoom) return;
  FScreenZoom = Value;
  if (!FInitialized) return;
  // In full screen the zoom just moves the picture's rectangle; a window has to be resized as
  // well.
  if (FScreenMode == smFullScreen) {
    FDestRect = DestRectFor(FScreenMode, FLowResolution, FScreenZoom);
  } else {
    LayoutWindow();
  }
  if (FMoviePlaying) Present();
  ResetTiming();
}

void TCaldraDraw::SetLowResolution(bool Value) {
  if (Value == FLowResolution) return;
  FLowResolution = Value;
  if (FInitialized && FScreenMode == smFullScreen) ApplyScreenMode();
}

void TCaldraDraw::Present() {
  if (!FInitialized || FClosed) return;
  const platform::Rect Dest{FDestRect.Left, FDestRect.Top, FDestRect.Right, FDestRect.Bottom};
  if (!FMoviePlaying) {
    FBackend.present(FBoard->Bits(), FBoard->GetWidth(), Dest);
    return;
  }
  const TRect Place = PlaceVideoWindow();
  FBackend.presentMovie(FBoard->Bits(), FBoard->GetWidth(), Dest, FMoviePicture,
                        {Place.Left, Place.Top, Place.Right, Place.Bottom});
}

TRect TCaldraDraw::PlaceVideoWindow() const {
  const TRect& R = FMovieRect;
  const TRect& D = FDestRect;
  // The movie rectangle is in board pixels. On a 640-wide picture at the origin, {10, 20, 110, 80}
  // becomes {20, 40, 220, 160}; on the centred 320-wide one it is only shifted by (160, 120).
  const int32_t Scale = D.Width() == 640 ? 2 : 1;
  return {D.Left + Scale * R.Left, D.Top + Scale * R.Top, D.Left + Scale * R.Right,
          D.Top + Scale * R.Bottom};
}

void TCaldraDraw::PlayMovie(const std::string& FileName, int32_t X, int32_t Y, int32_t Width,
                            int32_t Height) {
  const std::unique_ptr<platform::Movie> Movie = platform::Movie::openFile(FileName);
  const auto Limit = [](int32_t Value, int32_t Low) {
    return std::clamp(Value, Low, kMovieCoordinateLimit);
  };
  X = Limit(X, -kMovieCoordinateLimit);
  Y = Limit(Y, -kMovieCoordinateLimit);
  FMovieRect = {X, Y, X + Limit(Width, 0), Y + Limit(Height, 0)};
  // Set up before the sound is opened, so EndMovie also runs when opening fails or a dispatch
  // throws.
  const ScopeExit Cleanup([this] { EndMovie(); });
  FBackend.openMovieSound();
  FMoviePlaying = true;
  std::vector<int16_t> Sound;
  uint64_t SoundFrames = 0;
  const auto QueueSound = [&] {
    // The samples come two to a frame, so the count is half the vector's size.
    FBackend.queueMovieSound(Sound.data(), Sound.size() / 2);
    SoundFrames += Sound.size() / 2;
    Sound.clear();
  };
  uint32_t Start = FBackend.ticks();
  while (Movie->nextPicture(Sound)) {
    // The sound is queued before waiting for the picture, so that it doesn't run dry during the
    // wait.
    QueueSound();
    WaitForMovieTime(Start, Movie->pictureTime());
    ShowMoviePicture(*Movie);
  }
  // The movie ends with its sound, which runs on past the last picture.
  QueueSound();
  WaitForMovieTime(Start, static_cast<uint32_t>(std::min<uint64_t>(
                                 SoundFrames * 1000 / platform::kMovieSoundRate, INT32_MAX)));
}

void TCaldraDraw::WaitForMovieTime(uint32_t& Start, uint32_t Time) {
  for (;;) {
    ProcessMessages();
    if (!FBackend.isActive()) {
      // In the background the movie stands still, and goes on where it stood.
      const uint32_t PausedAt = FBackend.ticks();
      FBackend.pauseMovieSound(true);
      while (!FBackend.isActive()) {
        FBackend.waitForEvent();
        ProcessMessages();
      }
      FBackend.pauseMovieSound(false);
      // Start belongs to the caller, so a pause delays the later pictures too. With Start 1000 and
      // a pause from 5000 to 8000, Start becomes 4000.
      Start += FBackend.ticks() - PausedAt;
    }
    const uint32_t Due = Start + Time;
    const uint32_t Now = FBackend.ticks();
    if (!platform::timeAfter(Due, Now)) return;
    const uint32_t Wake = Now + kMovieMessagePeriod;
    // Sleeps until the picture is due, but no longer than one message period at a time.
    FBackend.idleUntil(platform::timeAfter(Due, Wake) ? Wake : Due);
  }
}

void TCaldraDraw::ShowMoviePicture(platform::Movie& Movie) {
  const TRect Place = PlaceVideoWindow();
  const int32_t Width = std::min(Place.Width(), kMaxMoviePictureWidth);
  const int32_t Height = std::min(Place.Height(), kMaxMoviePictureHeight);
  if (Width > 0 && Height > 0) {
    Movie.scalePicture(Width, Height, FMoviePicture);
  } else {
    // Without a visible area the picture is emptied, yet Present still runs and shows the board.
    FMoviePicture = {};
  }
  Present();
}

void TCaldraDraw::EndMovie() {
  FMoviePlaying = false;
  FMovieRect = {};
  FMoviePicture = {};
  FBackend.closeMovieSound();
  // Frames weren't counted during the movie, so its length would otherwise show up as lag.
  ResetTiming();
}

// In board pixels whatever the mode, so the pointer stays over the same spot of the picture.
TPoint TCaldraDraw::GetBoardCursorPos() const {
  const platform::Point P = FBackend.cursorPosition();
  // On a 640-wide picture at the origin, pointer x 100 gives board x 50. The max keeps an empty
  // rectangle from dividing by zero.
  return {(P.x - FDestRect.Left) * platform::kBoardWidth / std::max(FDestRect.Width(), 1),
          (P.y - FDestRect.Top) * platform::kBoardHeight / std::max(FDestRect.Height(), 1)};
}

void TCaldraDraw::SetBoardCursorPos(TPoint P) {
  FBackend.setCursorPosition({FDestRect.Left + P.X * FDestRect.Width() / platform::kBoardWidth,
                              FDestRect.Top + P.Y * FDestRect.Height() / platform::kBoardHeight});
}

void TCaldraDraw::SetTitle(const std::string& Title) {
  FTitle = Title;
  FBackend.setTitle(Title);
}

void TCaldraDraw::UpdateCursor(bool Active) {
  FBackend.setCursorVisible(!Active);
}

void TCaldraDraw::keyDown(platform::Key Key, bool Alt, bool Repeat) {
  // FInMain covers both OnMain and the wait after it; keys arriving at other times are ignored, so
  // Reset has AppIdle above it to catch the throw.
  if (!FInMain) return;
  // A held key toggles the mode once, not at the keyboard's repeat rate.
  if (Key == platform::Key::F4 && !Alt && !Repeat) ToggleScreenMode();
  if (Key == platform::Key::Return && Alt && !Repeat) ToggleScreenMode();
  if (Key == platform::Key::F5 && !Repeat) SetScreenZoom(!FScreenZoom);
  if (Key == platform::Key::F12) Reset();
}
