#pragma once

#include <cstdint>
#include <memory>

#include "scenes/windows/QS_HelpWindow.h"

// The party's inventory, two entries a row with their counts, under a help line that describes
// the entry in focus. The menu shows it full-screen, the battle in the band at the bottom. Items
// that cannot be used now are greyed; the scene that opened it reads the choice.
class TQelItemWindow : public TQelWindow {
 public:
  TQelItemWindow();
  ~TQelItemWindow() override;

  // HeroId 0 or less: usability by the party's rules (the menu); else by that hero's.
  void Open(int32_t HeroId);
  // 0 when the cursor is on no entry.
  int32_t SelectedItemId() const;
  void UpdateHelp();

  void DrawItem(int X, int Y, int Index) override;
  void Hide() override;
  void Update() override;
  void Draw() override;

  int32_t FHeroId = 0;
  std::unique_ptr<TQelHelpWindow> FHelpWindow;
};
