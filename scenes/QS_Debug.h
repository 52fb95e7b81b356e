#pragma once

#include <cstdint>
#include <memory>

#include "scenes/QS_Scene.h"
#include "scenes/windows/QS_Window.h"

// The debug scene of a test play: every switch and variable of the database in pages of 100,
// switches turned on and off, variables typed digit by digit. Where it stands is kept for the
// whole run: a whole-game reset leaves it.
extern int32_t DebugMode;  // 0 switches, 1 variables
extern int32_t DebugSwitchCursor;
extern int32_t DebugVariableCursor;
extern int32_t DebugRightIndex;

// The ten ranges of ten IDs of the current page.
class TQelDebugLeftWindow : public TQelWindow {
 public:
  void Open();
  void DrawItem(int X, int Y, int Index) override;
};

// The ten switches or variables of the selected range.
class TQelDebugRightWindow : public TQelWindow {
 public:
  void Open();
  void DrawItem(int X, int Y, int Index) override;
};

// One variable value as a sign and six digits, each turned up and down on its own.
class TQelDebugValueWindow : public TQelWindow {
 public:
  static constexpr int32_t kLimit = 999999;

  void Open();
  void Update() override;

  int32_t FValue = 0;

 private:
  void EditDigit(int Column, int Step);
  void DrawValue();
};

class TQelDebugScene : public TQelScene {
 public:
  TQelDebugScene();

  void Reset() override;
  void SetUp();
  void Update();
  void Leave();
  void Draw() override;

  bool FSetUp = false;
  std::unique_ptr<TQelDebugLeftWindow> FLeftWindow;
  std::unique_ptr<TQelDebugRightWindow> FRightWindow;
  std::unique_ptr<TQelDebugValueWindow> FValueWindow;

 private:
  void UpdateLeft();
  void UpdateRight();
  void UpdateValue();
  void TurnPage(bool Forward);
};

extern TQelDebugScene* DebugScene;
