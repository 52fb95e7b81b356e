#pragma once

#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>

#include "media/CaldraBoard.h"
#include "media/Geometry.h"
#include "platform/Platform.h"

// The whole-game reset: unwinds every scene, window and script back to the idle host, which
// starts the game's main callback afresh. Carries no message.
class ECaldraDrawReset : public std::runtime_error {
 public:
  ECaldraDrawReset() : std::runtime_error("") {}
};

// The silent exception: the error handler shows nothing for it.
class EAbort : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Raised when the program is ending, so that the game loop unwinds without a message.
class ECaldraDrawAbort : public EAbort {
 public:
  ECaldraDrawAbort() : EAbort("") {}
};

// メモリが足りません
inline constexpr char kOutOfMemoryMessage[] =
    "\x83\x81\x83\x82\x83\x8A\x82\xAA\x91\xAB\x82\xE8\x82\xDC\x82\xB9\x82\xF1";

enum TScreenMode { smWindow, smFullScreen };

// The game's device: the frame clock, the idle host that runs the game's main callback, the
// error handler, and the window or full screen that shows the 320 x 240 screen board.
class TCaldraDraw : private platform::EventHandler {
 public:
  explicit TCaldraDraw(platform::Backend& backend);
  ~TCaldraDraw() override;
  TCaldraDraw(const TCaldraDraw&) = delete;
  TCaldraDraw& operator=(const TCaldraDraw&) = delete;

  // Frame clock.
  int32_t GetFrameRate() const { return FFrameRate; }
  void SetFrameRate(int32_t Value);
  int32_t GetMaxLag() const { return FMaxLag; }
  void SetMaxLag(int32_t Value);
  int32_t Elapsed() const;
  int32_t GetLag() const;
  // The frame loops draw a frame only while they are less than half the maximum lag behind.
  bool LagAllowsDrawing() const { return GetLag() < FMaxLag / 2; }
  void ResetTiming();
  void WaitFrame();
  void ProcessMessages();
  [[noreturn]] void Reset();

  // Idle host: runs until the program ends. Each pass runs the main callback and a frame wait;
  // a reset ends the pass, any other error goes to AppException.
  void Run();
  void AppIdle();
  void AppException(const std::exception& E);
  // Closes the main window: the close hooks run, the display is given back, and the next
  // message dispatch ends the game loop.
  void Close();
  bool Terminated() const { return FTerminated; }

  // Display. The setters only store their value until Initialize.
  void Initialize();
  TScreenMode GetScreenMode() const { return FScreenMode; }
  void SetScreenMode(TScreenMode Value);
  void ToggleScreenMode();
  bool GetScreenZoom() const { return FScreenZoom; }
  void SetScreenZoom(bool Value);
  bool GetLowResolution() const { return FLowResolution; }
  void SetLowResolution(bool Value);
  void Present();
  TPoint GetBoardCursorPos() const;
  void SetBoardCursorPos(TPoint P);
  // The caption of the window and of error boxes (code page 932).
  const std::string& GetTitle() const { return FTitle; }
  void SetTitle(const std::string& Title);

  // The presentation rectangle for a mode, in display or window pixels.
  static TRect DestRectFor(TScreenMode Mode, bool LowResolution, bool Zoom);

  // Kept until the device is destroyed, so a frame drawn after closing still has a target.
  std::unique_ptr<TCaldraBoard> FBoard;
  TRect FDestRect;
  bool FInMain = false;
  std::function<void()> OnMain;
  std::function<void()> OnModeChange;
  // The main window's own close query; it may refuse closing.
  std::function<void(bool& CanClose)> OnCloseQuery;

 private:
  void keyDown(platform::Key Key, bool Alt, bool Repeat) override;
  void closeRequested() override { Close(); }
  void exposed() override { Present(); }
  void activeChanged(bool Active) override { UpdateCursor(Active); }

  void ApplyScreenMode();
  void LayoutWindow();
  void UpdateCursor(bool Active);
  [[noreturn]] void RaiseDrawAbort();
  double DueTime() const;

  platform::Backend& FBackend;
  TScreenMode FScreenMode = smFullScreen;
  bool FScreenZoom = false;
  bool FLowResolution = true;
  bool FInitialized = false;
  bool FClosed = false;
  bool FTerminated = false;
  bool FScreenSaverActive = false;
  std::string FTitle;
  uint32_t FStartTick = 0;
  int32_t FFrameBase = 0;
  int32_t FFrameCount = 0;
  double FFramePeriod = 50;
  int32_t FFrameRate = 20;
  int32_t FMaxLag = 4;
};

// The one device; set by its owner, the main form.
extern TCaldraDraw* GameDraw;
