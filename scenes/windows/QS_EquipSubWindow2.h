#pragma once

#include "scenes/windows/QS_Window.h"

class TQelEquipWindow;

// The equipment page's five slots with what the hero wears in each; its cursor picks the slot.
class TQelEquipSubWindow2 : public TQelWindow {
 public:
  void Attach(TQelEquipWindow& Page);
  void Refresh() override;

  TQelEquipWindow* FPage = nullptr;
};
