#pragma once

#include <cstdint>

#include "scenes/windows/QS_Window.h"

class TQelEquipWindow;

// The colour of a parameter against its value before a change: 2 higher, 3 lower, 0 equal.
int CompareParameterColor(int32_t New, int32_t Current);

// The equipment page's preview: the hero's attack, defence, spirit and agility as they are, and
// while an item is in focus, as they would be with it worn.
class TQelEquipSubWindow1 : public TQelWindow {
 public:
  void Attach(TQelEquipWindow& Page);
  void Refresh() override;
  // The values the hero has now, in the column after the arrows; nothing while no item is in
  // focus.
  void DrawPreview();

  TQelEquipWindow* FPage = nullptr;
  int32_t FCurrentAttack = 0;
  int32_t FCurrentDefense = 0;
  int32_t FCurrentSpirit = 0;
  int32_t FCurrentAgility = 0;
};
