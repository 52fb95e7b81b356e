#pragma once

#include <string>

#include "scenes/windows/QS_Window.h"

// One line of help text.
class TQelHelpWindow : public TQelWindow {
 public:
  void SetText(const std::string& Text);
  void Refresh() override;
  void Hide() override;

  std::string FText;
};
