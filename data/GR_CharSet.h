#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "media/CaldraBoard.h"
#include "media/CaldraSheet.h"

// The cache of character sprite sheets and the drawing of one 24 x 32 cell of a sheet. A sheet
// holds eight characters in four columns and two rows of 72 x 128 blocks; inside a block,
// columns are walking frames and rows directions (up, right, down, left). Sheets stay cached
// across maps: up to nineteen sheets no map uses any more survive a map change.
class TQelCharSetGraphic {
 public:
  static constexpr int kSheetWidth = 288;
  static constexpr int kSheetHeight = 256;
  static constexpr int kCellWidth = 24;
  static constexpr int kCellHeight = 32;

  TQelCharSetGraphic() = default;
  ~TQelCharSetGraphic() { Clear(); }
  TQelCharSetGraphic(const TQelCharSetGraphic&) = delete;
  TQelCharSetGraphic& operator=(const TQelCharSetGraphic&) = delete;

  void Clear();
  void ClearUsedFlags();
  void FreeUnused();
  // The cache index of the sheet, loading it from the folder "CharSet" the first time and
  // marking it used. A sheet that fails to load raises, and stays cached empty.
  int Load(const std::string& Name);
  // The cache index of the name (letter case aside), or -1.
  int IndexOf(const std::string& Name) const;
  TCaldraSheet& GetSheet(int Index);
  int Count() const { return static_cast<int>(FEntries.size()); }

  // Draws the cell with (X, Y) under the middle of the character's feet. Mode is the terrain's:
  // 0 whole, 1 the bottom 11 rows at half opacity, 2 the bottom 16 rows at half opacity, 3 all
  // at half opacity; other modes draw nothing, and so does an index outside the cache.
  void Draw(TCaldraBoard& Board, int X, int Y, int Index, int Character, int Direction, int Frame,
            int Mode);

  struct TEntry {
    std::string Name;
    std::unique_ptr<TCaldraSheet> Sheet;
    bool Used = false;
  };
  std::vector<TEntry> FEntries;  // in cache order
  uint8_t FTransparent = 0;
  int32_t FTransparencyLevel = 0;  // 0 opaque to 7 faint
  uint8_t FGrey = 0;

 private:
  static constexpr int kKeptUnused = 20;
};
