#include "media/CaldraDraw.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <new>

TCaldraDraw* GameDraw = nullptr;

namespace {

// Clears a flag when the scope ends, however it ends.
class FlagScope {
 public:
  explicit FlagScope(bool& flag) : flag_(flag) { flag_ = true; }
  ~FlagScope() { flag_ = false; }
  FlagScope(const FlagScope&) = delete;
  FlagScope& operator=(const FlagScope&) = delete;

 private:
  bool& flag_;
};

}  // namespace

TCaldraDraw::TCaldraDraw(platform::Backend& backend)
    : FBoard(std::make_unique<TCaldraBoard>()), FBackend(backend), FStartTick(backend.ticks()) {
  FBoard->SetSize(platform::kBoardWidth, platform::kBoardHeight);
}

TCaldraDraw::~TCaldraDraw() {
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
  return FFrameBase + FFrameCount * FFramePeriod;
}

int32_t TCaldraDraw::GetLag() const {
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
      FBackend.idleUntil(FStartTick +
                         static_cast<uint32_t>(static_cast<int64_t>(std::floor(Due)) + 1));
    }
    if (++FFrameCount >= FFrameRate) {
      FFrameBase += 1000;
      FFrameCount = 0;
    }
    if (Elapsed() > T0 + 2 * FFramePeriod) ResetTiming();
    if (FBackend.isActive()) return;
    // In the background the game stands still and spends no time.
    FBackend.waitForEvent();
    ResetTiming();
  }
}

void TCaldraDraw::ProcessMessages() {
  FBackend.pumpEvents(*this);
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
    FBackend.showErrorBox(FTitle, E.what());
  }
  FTerminated = true;
}

void TCaldraDraw::Close() {
  if (FClosed) return;
  bool CanClose = true;
  if (OnCloseQuery) OnCloseQuery(CanClose);
  if (!CanClose) return;
  if (FInitialized) FBackend.setScreenSaverEnabled(FScreenSaverActive);
  FClosed = true;
  FTerminated = true;
}

void TCaldraDraw::Initialize() {
  FScreenSaverActive = FBackend.screenSaverEnabled();
  FBackend.setScreenSaverEnabled(false);
  FInitialized = true;
  ApplyScreenMode();
  UpdateCursor(FBackend.isActive());
}

TRect TCaldraDraw::DestRectFor(TScreenMode Mode, bool LowResolution, bool Zoom) {
  if (Mode == smFullScreen && LowResolution) return {0, 0, 320, 240};
  if (Zoom) return {0, 0, 640, 480};
  if (Mode == smFullScreen) return {160, 120, 480, 360};
  return {0, 0, 320, 240};
}

void TCaldraDraw::ApplyScreenMode() {
  if (FScreenMode == smFullScreen) {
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
  const TPoint P = GetBoardCursorPos();
  FScreenMode = Value;
  ApplyScreenMode();
  SetBoardCursorPos(P);
  ResetTiming();
}

void TCaldraDraw::ToggleScreenMode() {
  SetScreenMode(FScreenMode == smFullScreen ? smWindow : smFullScreen);
}

void TCaldraDraw::SetScreenZoom(bool Value) {
  if (Value == FScreenZoom) return;
  FScreenZoom = Value;
  if (!FInitialized) return;
  if (FScreenMode == smFullScreen) {
    FDestRect = DestRectFor(FScreenMode, FLowResolution, FScreenZoom);
  } else {
    LayoutWindow();
  }
  ResetTiming();
}

void TCaldraDraw::SetLowResolution(bool Value) {
  if (Value == FLowResolution) return;
  FLowResolution = Value;
  if (FInitialized && FScreenMode == smFullScreen) ApplyScreenMode();
}

void TCaldraDraw::Present() {
  if (!FInitialized || FClosed) return;
  FBackend.present(FBoard->Bits(), FBoard->GetWidth(),
                   {FDestRect.Left, FDestRect.Top, FDestRect.Right, FDestRect.Bottom});
}

// In board pixels whatever the mode, so the pointer stays over the same spot of the picture.
TPoint TCaldraDraw::GetBoardCursorPos() const {
  const platform::Point P = FBackend.cursorPosition();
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
  if (!FInMain) return;
  // A held key toggles the mode once, not at the keyboard's repeat rate.
  if (Key == platform::Key::F4 && !Alt && !Repeat) ToggleScreenMode();
  if (Key == platform::Key::Return && Alt && !Repeat) ToggleScreenMode();
  if (Key == platform::Key::F5 && !Repeat) SetScreenZoom(!FScreenZoom);
  if (Key == platform::Key::F12) Reset();
}
