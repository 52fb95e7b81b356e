#pragma once

#include "scenes/GameWindows.h"

// The party's gold and the currency unit, right-aligned.
class TQelGoldWindow : public TQelWindow {
 public:
  void Refresh() override;
  void Update() override;
};
