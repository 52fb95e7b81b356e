#pragma once

#include <cstdint>

#include "scenes/windows/QS_ListWindow.h"

// The party's inventory, two entries a row with their counts, under a help line that describes
// the entry in focus. The menu shows it full-screen, the battle in the band at the bottom. Items
// that cannot be used now are greyed; the scene that opened it reads the choice.
class TQelItemWindow : public TQelListWindow {
 public:
  // HeroId 0 or less: usability by the party's rules (the menu); else by that hero's.
  void Open(int32_t HeroId);
  // 0 when the cursor is on no entry.
  int32_t SelectedItemId() const;
  void UpdateHelp() override;

  void DrawItem(int X, int Y, int Index) override;

  int32_t FHeroId = 0;
};
