#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "media/CaldraBoard.h"
#include "media/Geometry.h"

// Screen transition numbers as the database and the scripts store them.
inline constexpr uint8_t kTransitionFade = 0;
inline constexpr uint8_t kTransitionInstant = 19;
inline constexpr int kTransitionSteps = 41;

// The base of every scene: its own update is called by the frame loop by scene number, its
// picture is drawn by Draw. It owns the two work boards that the screen transitions blend or
// cut between, and the blocking effects (fades, transitions, the battle flash) that run their
// own frames inside one call and keep the frame pace of the device.
class TCaldraSheet;

// The sheet's screen-tone control takes the screen's tone and, as its blend, the screen flash.
void ApplyScreenColour(TCaldraSheet* Sheet);

class TQelScene {
 public:
  TQelScene();
  virtual ~TQelScene();
  TQelScene(const TQelScene&) = delete;
  TQelScene& operator=(const TQelScene&) = delete;

  // Back to the scene's initial state; overrides call this one.
  virtual void Reset();
  // The whole picture of the scene onto the screen board, at the board's brightness.
  virtual void Draw() = 0;

  // One frame of a blocking loop: draw and present unless the device lags, then wait.
  void PresentFrame();
  void FadeIn(double Step);
  void FadeOut(double Step);
  // Shows the scene's picture over what the screen holds now, or erases the screen to black.
  void ShowScreen(uint8_t Type);
  void EraseScreen(uint8_t Type);
  void RunTransition(bool Show, uint8_t Type);
  void CrossFade();
  // One step of the mosaic and wave transitions from Board onto the screen.
  void DrawMosaicStep(const TCaldraBoard& Board, int N);
  void DrawWaveStep(const TCaldraBoard& Board, int N);
  // The double flash that announces a battle.
  void FlashTwice();
  // The whole screen in the window skin's background colour, as the menu screens show it.
  static void FillWithBackground();
  // The screen board cleared to black and shown at once.
  static void ClearScreen();
  // How a new game or a load begins: the decision sound, the music fading out while the scene
  // leaves, and a silent pause of 64 frames.
  static void LeaveWithMusicFaded(const std::function<void()>& Leave);

  std::unique_ptr<TCaldraBoard> FFromBoard;
  std::unique_ptr<TCaldraBoard> FToBoard;

 private:
  void FinishEffect();
  void RunStepTransition(bool Show, uint8_t Type);
  void CopyPieces(bool Show, uint8_t Type, int Step, const std::vector<int>& Order);
  void ComposeStep(bool Show, uint8_t Type, int Step);
  void ComposeZoomStep(bool Show, int Step);
};
