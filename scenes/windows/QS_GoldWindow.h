#pragma once

#include "scenes/windows/QS_Window.h"

// The party's gold and the currency unit, right-aligned.
class TQelGoldWindow : public TQelWindow {
 public:
  void Refresh() override;
  void Update() override;
};
