#pragma once

#include <memory>

#include "scenes/windows/QS_Window.h"

// The end-game question in a box of its own above the answers; the window itself holds the
// answers, and answer 0 ends the game.
class TQelEndWindow : public TQelWindow {
 public:
  TQelEndWindow();
  ~TQelEndWindow() override;

  void Open();

  void DrawItem(int X, int Y, int Index) override;
  void Update() override;
  void Draw() override;
  void Hide() override;

  std::unique_ptr<TQelWindow> FQuestionBox;
};
