#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "scenes/windows/QS_Window.h"

// The choice of one living monster: its name, one row each.
class TQelBattleMonsterWindow : public TQelWindow {
 public:
  // Opens the window at its place, listing every present monster whose HP is not 0.
  void Fill();
  // The troop index under the cursor.
  int32_t SelectedMonster() const;
  void DrawItem(int X, int Y, int Index) override;

  // Troop indices of the listed monsters. A list, not the ten places a troop usually needs:
  // the monster groups are game data and may place more.
  std::vector<int32_t> FMonsterIndices;
};

// One row per party member: name, top condition, HP and MP.
class TQelBattleStatusWindow : public TQelWindow {
 public:
  // Redraws the rows of the party as it stands now.
  void Fill();

 private:
  void DrawRow(int32_t Slot);
};

// The four-line box of the battle's messages.
class TQelBattleMessageWindow : public TQelWindow {
 public:
  static constexpr int kLines = 4;

  // Opens the box at its place with every line empty.
  void Clear();
  // Line 0 to 3; any other fails the consistency check.
  void SetLine(int32_t Index, const std::string& Text);
  void Refresh() override;

  std::array<std::string, kLines> FLines;
};
