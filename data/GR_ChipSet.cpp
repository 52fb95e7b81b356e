/*
 * Draws map tiles from one chip set image, working out from the tile id which piece or pieces to
 * copy. Positions in the image are kept in units of 8 pixels and become pixel rectangles only when
 * copying. Water and autotiles are put together from four quarters picked out of tables, while the
 * other tiles are copied whole. Loading an image also measures which tiles are empty or solid, and
 * DrawTile and IsTileOpaque rely on those flags. DrawTile requires a chip set record, given
 * through SetChipSet beforehand.
 */
#include "data/GR_ChipSet.h"

#include <algorithm>
#include <string>

#include "data/CommonUtils.h"
#include "data/ResourceFile.h"

namespace {

using TQuarterTable = std::array<TQuarters, 50>;

// Variants 0 to 15 are the plain cell with the inner-corner pieces in the quarters of the set
// bits of v (1 top-left, 2 top-right, 4 bottom-right, 8 bottom-left); 47 and 48 repeat 0.
constexpr TQuarterTable WaterAQuarters{{
    TQuarters{{{0, 8}, {1, 8}, {0, 9}, {1, 9}}}, TQuarters{{{0, 6}, {1, 8}, {0, 9}, {1, 9}}},
    TQuarters{{{0, 8}, {1, 6}, {0, 9}, {1, 9}}}, TQuarters{{{0, 6}, {1, 6}, {0, 9}, {1, 9}}},
    TQuarters{{{0, 8}, {1, 8}, {0, 9}, {1, 7}}}, TQuarters{{{0, 6}, {1, 8}, {0, 9}, {1, 7}}},
    TQuarters{{{0, 8}, {1, 6}, {0, 9}, {1, 7}}}, TQuarters{{{0, 6}, {1, 6}, {0, 9}, {1, 7}}},
    TQuarters{{{0, 8}, {1, 8}, {0, 7}, {1, 9}}}, TQuarters{{{0, 6}, {1, 8}, {0, 7}, {1, 9}}},
    TQuarters{{{0, 8}, {1, 6}, {0, 7}, {1, 9}}}, TQuarters{{{0, 6}, {1, 6}, {0, 7}, {1, 9}}},
    TQuarters{{{0, 8}, {1, 8}, {0, 7}, {1, 7}}}, TQuarters{{{0, 6}, {1, 8}, {0, 7}, {1, 7}}},
    TQuarters{{{0, 8}, {1, 6}, {0, 7}, {1, 7}}}, TQuarters{{{0, 6}, {1, 6}, {0, 7}, {1, 7}}},
    TQuarters{{{0, 2}, {1, 8}, {0, 3}, {1, 9}}}, TQuarters{{{0, 2}, {1, 6}, {0, 3}, {1, 9}}},
    TQuarters{{{0, 2}, {1, 8}, {0, 3}, {1, 7}}}, TQuarters{{{0, 2}, {1, 6}, {0, 3}, {1, 7}}},
    TQuarters{{{0, 4}, {1, 4}, {0, 9}, {1, 9}}}, TQuarters{{{0, 4}, {1, 4}, {0, 9}, {1, 7}}},
    TQuarters{{{0, 4}, {1, 4}, {0, 7}, {1, 9}}}, TQuarters{{{0, 4}, {1, 4}, {0, 7}, {1, 7}}},
    TQuarters{{{0, 8}, {1, 2}, {0, 9}, {1, 3}}}, TQuarters{{{0, 8}, {1, 2}, {0, 7}, {1, 3}}},
    TQuarters{{{0, 6}, {1, 2}, {0, 9}, {1, 3}}}, TQuarters{{{0, 6}, {1, 2}, {0, 7}, {1, 3}}},
    TQuarters{{{0, 8}, {1, 8}, {0, 5}, {1, 5}}}, TQuarters{{{0, 6}, {1, 8}, {0, 5}, {1, 5}}},
    TQuarters{{{0, 8}, {1, 6}, {0, 5}, {1, 5}}}, TQuarters{{{0, 6}, {1, 6}, {0, 5}, {1, 5}}},
    TQuarters{{{0, 2}, {1, 2}, {0, 3}, {1, 3}}}, TQuarters{{{0, 4}, {1, 4}, {0, 5}, {1, 5}}},
    TQuarters{{{0, 0}, {1, 4}, {0, 3}, {1, 9}}}, TQuarters{{{0, 0}, {1, 4}, {0, 3}, {1, 7}}},
    TQuarters{{{0, 4}, {1, 0}, {0, 9}, {1, 3}}}, TQuarters{{{0, 4}, {1, 0}, {0, 7}, {1, 3}}},
    TQuarters{{{0, 8}, {1, 2}, {0, 5}, {1, 1}}}, TQuarters{{{0, 6}, {1, 2}, {0, 5}, {1, 1}}},
    TQuarters{{{0, 2}, {1, 8}, {0, 1}, {1, 5}}}, TQuarters{{{0, 2}, {1, 6}, {0, 1}, {1, 5}}},
    TQuarters{{{0, 0}, {1, 0}, {0, 3}, {1, 3}}}, TQuarters{{{0, 0}, {1, 4}, {0, 1}, {1, 5}}},
    TQuarters{{{0, 2}, {1, 2}, {0, 1}, {1, 1}}}, TQuarters{{{0, 4}, {1, 0}, {0, 5}, {1, 1}}},
    TQuarters{{{0, 0}, {1, 0}, {0, 1}, {1, 1}}}, TQuarters{{{0, 8}, {1, 8}, {0, 9}, {1, 9}}},
    TQuarters{{{0, 8}, {1, 8}, {0, 9}, {1, 9}}}, TQuarters{{{0, 0}, {1, 0}, {0, 1}, {1, 1}}},
}};

// Same shapes as the table above, variant for variant. Pieces in rows 0 to 7 come from six units
// further right, 48 pixels, while the plain water of rows 8 and 9 is shared by both kinds. For
// variant 1 the top-left quarter is {6, 6} here and {0, 6} above, and the other three are equal.
constexpr TQuarterTable WaterBQuarters{{
    TQuarters{{{0, 8}, {1, 8}, {0, 9}, {1, 9}}}, TQuarters{{{6, 6}, {1, 8}, {0, 9}, {1, 9}}},
    TQuarters{{{0, 8}, {7, 6}, {0, 9}, {1, 9}}}, TQuarters{{{6, 6}, {7, 6}, {0, 9}, {1, 9}}},
    TQuarters{{{0, 8}, {1, 8}, {0, 9}, {7, 7}}}, TQuarters{{{6, 6}, {1, 8}, {0, 9}, {7, 7}}},
    TQuarters{{{0, 8}, {7, 6}, {0, 9}, {7, 7}}}, TQuarters{{{6, 6}, {7, 6}, {0, 9}, {7, 7}}},
    TQuarters{{{0, 8}, {1, 8}, {6, 7}, {1, 9}}}, TQuarters{{{6, 6}, {1, 8}, {6, 7}, {1, 9}}},
    TQuarters{{{0, 8}, {7, 6}, {6, 7}, {1, 9}}}, TQuarters{{{6, 6}, {7, 6}, {6, 7}, {1, 9}}},
    TQuarters{{{0, 8}, {1, 8}, {6, 7}, {7, 7}}}, TQuarters{{{6, 6}, {1, 8}, {6, 7}, {7, 7}}},
    TQuarters{{{0, 8}, {7, 6}, {6, 7}, {7, 7}}}, TQuarters{{{6, 6}, {7, 6}, {6, 7}, {7, 7}}},
    TQuarters{{{6, 2}, {1, 8}, {6, 3}, {1, 9}}}, TQuarters{{{6, 2}, {7, 6}, {6, 3}, {1, 9}}},
    TQuarters{{{6, 2}, {1, 8}, {6, 3}, {7, 7}}}, TQuarters{{{6, 2}, {7, 6}, {6, 3}, {7, 7}}},
    TQuarters{{{6, 4}, {7, 4}, {0, 9}, {1, 9}}}, TQuarters{{{6, 4}, {7, 4}, {0, 9}, {7, 7}}},
    TQuarters{{{6, 4}, {7, 4}, {6, 7}, {1, 9}}}, TQuarters{{{6, 4}, {7, 4}, {6, 7}, {7, 7}}},
    TQuarters{{{0, 8}, {7, 2}, {0, 9}, {7, 3}}}, TQuarters{{{0, 8}, {7, 2}, {6, 7}, {7, 3}}},
    TQuarters{{{6, 6}, {7, 2}, {0, 9}, {7, 3}}}, TQuarters{{{6, 6}, {7, 2}, {6, 7}, {7, 3}}},
    TQuarters{{{0, 8}, {1, 8}, {6, 5}, {7, 5}}}, TQuarters{{{6, 6}, {1, 8}, {6, 5}, {7, 5}}},
    TQuarters{{{0, 8}, {7, 6}, {6, 5}, {7, 5}}}, TQuarters{{{6, 6}, {7, 6}, {6, 5}, {7, 5}}},
    TQuarters{{{6, 2}, {7, 2}, {6, 3}, {7, 3}}}, TQuarters{{{6, 4}, {7, 4}, {6, 5}, {7, 5}}},
    TQuarters{{{6, 0}, {7, 4}, {6, 3}, {1, 9}}}, TQuarters{{{6, 0}, {7, 4}, {6, 3}, {7, 7}}},
    TQuarters{{{6, 4}, {7, 0}, {0, 9}, {7, 3}}}, TQuarters{{{6, 4}, {7, 0}, {6, 7}, {7, 3}}},
    TQuarters{{{0, 8}, {7, 2}, {6, 5}, {7, 1}}}, TQuarters{{{6, 6}, {7, 2}, {6, 5}, {7, 1}}},
    TQuarters{{{6, 2}, {1, 8}, {6, 1}, {7, 5}}}, TQuarters{{{6, 2}, {7, 6}, {6, 1}, {7, 5}}},
    TQuarters{{{6, 0}, {7, 0}, {6, 3}, {7, 3}}}, TQuarters{{{6, 0}, {7, 4}, {6, 1}, {7, 5}}},
    TQuarters{{{6, 2}, {7, 2}, {6, 1}, {7, 1}}}, TQuarters{{{6, 4}, {7, 0}, {6, 5}, {7, 1}}},
    TQuarters{{{6, 0}, {7, 0}, {6, 1}, {7, 1}}}, TQuarters{{{0, 8}, {1, 8}, {0, 9}, {1, 9}}},
    TQuarters{{{0, 8}, {1, 8}, {0, 9}, {1, 9}}}, TQuarters{{{6, 0}, {7, 0}, {6, 1}, {7, 1}}},
}};

// Follows the variants of WaterAQuarters with the plain quarters taken from rows 14 and 15 instead
// of 8 and 9, so deep water shares its edge pieces with the first kind. Only variant 49 departs
// from that: it uses rows 12 and 13, the same pieces that WaterCornerQuarters lists for this kind.
constexpr TQuarterTable DeepWaterQuarters{{
    TQuarters{{{0, 14}, {1, 14}, {0, 15}, {1, 15}}},
    TQuarters{{{0, 6}, {1, 14}, {0, 15}, {1, 15}}},
    TQuarters{{{0, 14}, {1, 6}, {0, 15}, {1, 15}}},
    TQuarters{{{0, 6}, {1, 6}, {0, 15}, {1, 15}}},
    TQuarters{{{0, 14}, {1, 14}, {0, 15}, {1, 7}}},
    TQuarters{{{0, 6}, {1, 14}, {0, 15}, {1, 7}}},
    TQuarters{{{0, 14}, {1, 6}, {0, 15}, {1, 7}}},
    TQuarters{{{0, 6}, {1, 6}, {0, 15}, {1, 7}}},
    TQuarters{{{0, 14}, {1, 14}, {0, 7}, {1, 15}}},
    TQuarters{{{0, 6}, {1, 14}, {0, 7}, {1, 15}}},
    TQuarters{{{0, 14}, {1, 6}, {0, 7}, {1, 15}}},
    TQuarters{{{0, 6}, {1, 6}, {0, 7}, {1, 15}}},
    TQuarters{{{0, 14}, {1, 14}, {0, 7}, {1, 7}}},
    TQuarters{{{0, 6}, {1, 14}, {0, 7}, {1, 7}}},
    TQuarters{{{0, 14}, {1, 6}, {0, 7}, {1, 7}}},
    TQuarters{{{0, 6}, {1, 6}, {0, 7}, {1, 7}}},
    TQuarters{{{0, 2}, {1, 14}, {0, 3}, {1, 15}}},
    TQuarters{{{0, 2}, {1, 6}, {0, 3}, {1, 15}}},
    TQuarters{{{0, 2}, {1, 14}, {0, 3}, {1, 7}}},
    TQuarters{{{0, 2}, {1, 6}, {0, 3}, {1, 7}}},
    TQuarters{{{0, 4}, {1, 4}, {0, 15}, {1, 15}}},
    TQuarters{{{0, 4}, {1, 4}, {0, 15}, {1, 7}}},
    TQuarters{{{0, 4}, {1, 4}, {0, 7}, {1, 15}}},
    TQuarters{{{0, 4}, {1, 4}, {0, 7}, {1, 7}}},
    TQuarters{{{0, 14}, {1, 2}, {0, 15}, {1, 3}}},
    TQuarters{{{0, 14}, {1, 2}, {0, 7}, {1, 3}}},
    TQuarters{{{0, 6}, {1, 2}, {0, 15}, {1, 3}}},
    TQuarters{{{0, 6}, {1, 2}, {0, 7}, {1, 3}}},
    TQuarters{{{0, 14}, {1, 14}, {0, 5}, {1, 5}}},
    TQuarters{{{0, 6}, {1, 14}, {0, 5}, {1, 5}}},
    TQuarters{{{0, 14}, {1, 6}, {0, 5}, {1, 5}}},
    TQuarters{{{0, 6}, {1, 6}, {0, 5}, {1, 5}}},
    TQuarters{{{0, 2}, {1, 2}, {0, 3}, {1, 3}}},
    TQuarters{{{0, 4}, {1, 4}, {0, 5}, {1, 5}}},
    TQuarters{{{0, 0}, {1, 4}, {0, 3}, {1, 15}}},
    TQuarters{{{0, 0}, {1, 4}, {0, 3}, {1, 7}}},
    TQuarters{{{0, 4}, {1, 0}, {0, 15}, {1, 3}}},
    TQuarters{{{0, 4}, {1, 0}, {0, 7}, {1, 3}}},
    TQuarters{{{0, 14}, {1, 2}, {0, 5}, {1, 1}}},
    TQuarters{{{0, 6}, {1, 2}, {0, 5}, {1, 1}}},
    TQuarters{{{0, 2}, {1, 14}, {0, 1}, {1, 5}}},
    TQuarters{{{0, 2}, {1, 6}, {0, 1}, {1, 5}}},
    TQuarters{{{0, 0}, {1, 0}, {0, 3}, {1, 3}}},
    TQuarters{{{0, 0}, {1, 4}, {0, 1}, {1, 5}}},
    TQuarters{{{0, 2}, {1, 2}, {0, 1}, {1, 1}}},
    TQuarters{{{0, 4}, {1, 0}, {0, 5}, {1, 1}}},
    TQuarters{{{0, 0}, {1, 0}, {0, 1}, {1, 1}}},
    TQuarters{{{0, 14}, {1, 14}, {0, 15}, {1, 15}}},
    TQuarters{{{0, 14}, {1, 14}, {0, 15}, {1, 15}}},
    TQuarters{{{0, 12}, {1, 12}, {0, 13}, {1, 13}}},
}};

// Offsets inside one autotile block of 6 by 8 units, 48 by 64 pixels. Variants 0 to 15 use the
// same corner bits as the water tables: variant 5, top-left and bottom-right, swaps in {4, 0} and
// {5, 1} and keeps the plain {3, 4} and {2, 5}. The quarters stand in the order top-left,
// top-right, bottom-left, bottom-right, which DrawQuarters relies on.
constexpr TQuarterTable AutotileQuarters{{
    TQuarters{{{2, 4}, {3, 4}, {2, 5}, {3, 5}}}, TQuarters{{{4, 0}, {3, 4}, {2, 5}, {3, 5}}},
    TQuarters{{{2, 4}, {5, 0}, {2, 5}, {3, 5}}}, TQuarters{{{4, 0}, {5, 0}, {2, 5}, {3, 5}}},
    TQuarters{{{2, 4}, {3, 4}, {2, 5}, {5, 1}}}, TQuarters{{{4, 0}, {3, 4}, {2, 5}, {5, 1}}},
    TQuarters{{{2, 4}, {5, 0}, {2, 5}, {5, 1}}}, TQuarters{{{4, 0}, {5, 0}, {2, 5}, {5, 1}}},
    TQuarters{{{2, 4}, {3, 4}, {4, 1}, {3, 5}}}, TQuarters{{{4, 0}, {3, 4}, {4, 1}, {3, 5}}},
    TQuarters{{{2, 4}, {5, 0}, {4, 1}, {3, 5}}}, TQuarters{{{4, 0}, {5, 0}, {4, 1}, {3, 5}}},
    TQuarters{{{2, 4}, {3, 4}, {4, 1}, {5, 1}}}, TQuarters{{{4, 0}, {3, 4}, {4, 1}, {5, 1}}},
    TQuarters{{{2, 4}, {5, 0}, {4, 1}, {5, 1}}}, TQuarters{{{4, 0}, {5, 0}, {4, 1}, {5, 1}}},
    TQuarters{{{0, 4}, {1, 4}, {0, 5}, {1, 5}}}, TQuarters{{{0, 4}, {5, 0}, {0, 5}, {1, 5}}},
    TQuarters{{{0, 4}, {1, 4}, {0, 5}, {5, 1}}}, TQuarters{{{0, 4}, {5, 0}, {0, 5}, {5, 1}}},
    TQuarters{{{2, 2}, {3, 2}, {2, 3}, {3, 3}}}, TQuarters{{{2, 2}, {3, 2}, {2, 3}, {5, 1}}},
    TQuarters{{{2, 2}, {3, 2}, {4, 1}, {3, 3}}}, TQuarters{{{2, 2}, {3, 2}, {4, 1}, {5, 1}}},
    TQuarters{{{4, 4}, {5, 4}, {4, 5}, {5, 5}}}, TQuarters{{{4, 4}, {5, 4}, {4, 1}, {5, 5}}},
    TQuarters{{{4, 0}, {5, 4}, {4, 5}, {5, 5}}}, TQuarters{{{4, 0}, {5, 4}, {4, 1}, {5, 5}}},
    TQuarters{{{2, 6}, {3, 6}, {2, 7}, {3, 7}}}, TQuarters{{{4, 0}, {3, 6}, {2, 7}, {3, 7}}},
    TQuarters{{{2, 6}, {5, 0}, {2, 7}, {3, 7}}}, TQuarters{{{4, 0}, {5, 0}, {2, 7}, {3, 7}}},
    TQuarters{{{0, 4}, {5, 4}, {0, 5}, {5, 5}}}, TQuarters{{{2, 2}, {3, 2}, {2, 7}, {3, 7}}},
    TQuarters{{{0, 2}, {1, 2}, {0, 3}, {1, 3}}}, TQuarters{{{0, 2}, {1, 2}, {0, 3}, {5, 1}}},
    TQuarters{{{4, 2}, {5, 2}, {4, 3}, {5, 3}}}, TQuarters{{{4, 2}, {5, 2}, {4, 1}, {5, 3}}},
    TQuarters{{{4, 6}, {5, 6}, {4, 7}, {5, 7}}}, TQuarters{{{4, 0}, {5, 6}, {4, 7}, {5, 7}}},
    TQuarters{{{0, 6}, {1, 6}, {0, 7}, {1, 7}}}, TQuarters{{{0, 6}, {5, 0}, {0, 7}, {1, 7}}},
    TQuarters{{{0, 2}, {5, 2}, {0, 3}, {5, 3}}}, TQuarters{{{0, 2}, {1, 2}, {0, 7}, {1, 7}}},
    TQuarters{{{0, 6}, {5, 6}, {0, 7}, {5, 7}}}, TQuarters{{{4, 2}, {5, 2}, {4, 7}, {5, 7}}},
    TQuarters{{{0, 2}, {5, 2}, {0, 7}, {5, 7}}}, TQuarters{{{2, 4}, {3, 4}, {2, 5}, {3, 5}}},
    TQuarters{{{2, 4}, {3, 4}, {2, 5}, {3, 5}}}, TQuarters{{{0, 0}, {1, 0}, {0, 1}, {1, 1}}},
}};
// Indexed by the thousands of the tile id, so the order must match ids 0, 1000 and 2000.
const std::array<const TQuarterTable*, 3> kWaterTables{&WaterAQuarters, &WaterBQuarters,
                                                       &DeepWaterQuarters};

// The pieces that replace the quarters whose corner bit is set, for each water kind.
constexpr std::array<TQuarters, 3> WaterCornerQuarters{
    TQuarters{{{0, 10}, {1, 10}, {0, 11}, {1, 11}}},
    TQuarters{{{0, 10}, {1, 10}, {0, 11}, {1, 11}}},
    TQuarters{{{0, 12}, {1, 12}, {0, 13}, {1, 13}}}};

constexpr int kUnit = 8;
constexpr int kAnimatedTiles = 3;
constexpr int kAutotiles = 12;
// The chips in front are three waters, three animated tiles and twelve autotiles; a change to
// either count above has to be carried over here and into the offsets of lowerChipIndex.
constexpr int kFirstLowerChip = 18;

TQuarter lowerTileOrigin(int k) {
  // Tiles stand six to a row and 16 rows to a column, 96 in all, and each column is 12 units wide.
  // Tile 100 is the fifth in the top row of the second column, at units (44, 0) or pixels (352,
  // 0). k % 6 needs no reduction by 96 first, because 96 is a multiple of 6.
  return {static_cast<int8_t>(24 + (k / 96) * 12 + (k % 6) * 2),
          static_cast<int8_t>(((k % 96) / 6) * 2)};
}

TQuarter upperTileOrigin(int k) {
  // Upper tiles continue the same grid halfway down the second column, hence the 48: tile 0 lies
  // at units (36, 16), and tile 48 opens the next column at (48, 0).
  return {static_cast<int8_t>(36 + ((k + 48) / 96) * 12 + (k % 6) * 2),
          static_cast<int8_t>((((k + 48) % 96) / 6) * 2)};
}

// A modulo that stays in 0..n-1 for a negative frame counter too.
int wrap(int value, int n) {
  // The remainder takes the sign of value in C++: -1 % 4 is -1, which the added n turns into 3.
  return (value % n + n) % n;
}

// The chip index of a lower-layer id, or -1 for ids that draw nothing.
int lowerChipIndex(int id) {
  if (id < 0) return -1;
  if (id < 3000) return id / 1000;
  // Ids come in runs of 50 variants per tile: 3072 belongs to the second animated tile and gives
  // 4, 4123 to the third autotile and gives 8. Gaps between the runs, such as 3150 to 3999, give
  // -1 so that they are not taken for a chip of the next group.
  if (id < 3000 + 50 * kAnimatedTiles) return (id - 3000) / 50 + 3;
  if (id < 4000) return -1;
  if (id < 4000 + 50 * kAutotiles) return (id - 4000) / 50 + 6;
  if (id < 5000) return -1;
  if (id < 5000 + TQelChipSetItem::kChipCount - kFirstLowerChip) return id - 4982;
  return -1;
}

}  // namespace

TRect QuarterSourceRect(int BlockX, int BlockY, TQuarter Quarter) {
  return Bounds((BlockX + Quarter.X) * kUnit, (BlockY + Quarter.Y) * kUnit, kUnit, kUnit);
}

TRect BlockSourceRect(int BlockX, int BlockY, TQuarter Quarter) {
  return Bounds((BlockX + Quarter.X) * kUnit, (BlockY + Quarter.Y) * kUnit, 2 * kUnit, 2 * kUnit);
}

TQelChipSetGraphic::TQelChipSetGraphic() : FSheet(std::make_unique<TCaldraSheet>()) {
  FSheet->SetSize(kWidth, kHeight);
}

void TQelChipSetGraphic::SetChipSet(TQelChipSetItem* Record) {
  // The record is kept by pointer and read again on each water draw, so it has to stay alive while
  // tiles are drawn; without one DrawTile raises the assertion failure.
  FChipSet = Record;
  LoadImage(Record ? Record->FImageName : std::string());
}

void TQelChipSetGraphic::LoadImage(const std::string& Name) {
  if (Name == FImageName) return;
  FImageName = Name;
  FSheet->Clear();
  FSheet->LoadFromFile(FindResourceFile(Name, "ChipSet", ImageExtensions), true);
  // Must come after the load, as it reads the new picture; otherwise the flags would describe the
  // old tiles.
  ComputeChipFlags();
}

void TQelChipSetGraphic::ComputeChipFlags() {
  const TCaldraSheet& sheet = *FSheet;
  // The two areas together hold the pieces of all three water kinds in all animation columns.
  // Since the kinds borrow pieces from each other and move through the columns, they get a single
  // shared answer.
  const bool watersSolid =
      sheet.IsAreaSolid(Bounds(0, 0, 96, 64)) && sheet.IsAreaSolid(Bounds(0, 64, 48, 64));
  for (int index = 0; index < kFirstLowerChip; ++index) {
    TChip& chip = FChips[index];
    chip.X = ChipBlockOrigins[index].X;
    chip.Y = ChipBlockOrigins[index].Y;
    chip.Empty = false;
    // The height of 64 covers the four frames of an animated tile or the eight rows of an
    // autotile. The whole block is measured at once, so one see-through spot makes every frame or
    // variant of that tile count as not solid.
    const int width = index < 3 ? 0 : index < kFirstAutotileChip ? 16 : 48;
    chip.Solid = index < 3 ? watersSolid
                           : sheet.IsAreaSolid(Bounds(chip.X * kUnit, chip.Y * kUnit, width, 64));
  }
  for (int k = 0; k < TQelChipSetItem::kChipCount - kFirstLowerChip; ++k) {
    const TQuarter origin = lowerTileOrigin(k);
    const TRect cell = BlockSourceRect(origin.X, origin.Y, {0, 0});
    FChips[kFirstLowerChip + k] = {origin.X, origin.Y, sheet.IsAreaEmpty(cell),
                                   sheet.IsAreaSolid(cell)};
  }
  for (int k = 0; k < TQelChipSetItem::kUpperCount; ++k) {
    const TQuarter origin = upperTileOrigin(k);
    // IsTileOpaque looks only at the lower chips, so the solid flag is not measured here and stays
    // false.
    FUpperChips[k] = {origin.X, origin.Y,
                      sheet.IsAreaEmpty(BlockSourceRect(origin.X, origin.Y, {0, 0})), false};
  }
}

void TQelChipSetGraphic::DrawTile(TCaldraBoard& Board, int X, int Y, int Size, int TileId,
                                  int Frame) {
  if (!FChipSet) AssertionFailure("GR_ChipSet", __LINE__);
  if (TileId < 0 || TileId >= 20000) return;
  if (TileId < 3000) return DrawWater(Board, X, Y, Size, TileId, Frame);
  if (TileId >= 10000) {
    // Upper ids past the last tile are drawn as the last tile, which keeps the index inside
    // FUpperChips.
    const TChip& chip = FUpperChips[std::min(TileId - 10000, TQelChipSetItem::kUpperCount - 1)];
    // An empty tile can be skipped only while the sheet is transparent; otherwise its pixels still
    // have to be painted.
    if (chip.Empty && FSheet->FTransparent) return;
    return DrawWholeTile(Board, X, Y, Size, chip.X, chip.Y);
  }
  const int index = lowerChipIndex(TileId);
  if (index < 0) return;
  const TChip& chip = FChips[index];
  if (index < kFirstAutotileChip) {
    // Animated tiles: a new frame every 6 frames, four in a cycle.
    return DrawWholeTile(Board, X, Y, Size, chip.X, chip.Y + 2 * wrap(Frame / 6, 4));
  }
  if (index < kFirstLowerChip)
    return DrawQuarters(Board, X, Y, Size, chip.X, chip.Y, AutotileQuarters[TileId % 50]);
  if (chip.Empty && FSheet->FTransparent) return;
  DrawWholeTile(Board, X, Y, Size, chip.X, chip.Y);
}

void TQelChipSetGraphic::DrawWater(TCaldraBoard& Board, int X, int Y, int Size, int TileId,
                                   int Frame) {
  const int kind = TileId / 1000;
  // Id 2237 is deep water with corners 4 and variant 37. Here bit q stands for quarter q, so 4 is
  // the bottom-left, whereas in the variant numbers 4 is the bottom-right.
  const int corners = (TileId % 1000) / 50;
  TQuarters quarters = (*kWaterTables[kind])[TileId % 50];
  for (int q = 0; q < 4; ++q)
    if (corners & (1 << q)) quarters[q] = WaterCornerQuarters[kind][q];
  // At frame 40 a nonzero speed gives step 3 and zero gives step 1. With step 3, type 0 is back at
  // column 1, and other types start over at column 0.
  const int step = FChipSet->FAnimSpeed != 0 ? Frame / 12 : Frame / 24;
  static constexpr std::array<int, 4> kBackAndForth{0, 1, 2, 1};
  const int column = FChipSet->FAnimType == 0 ? kBackAndForth[wrap(step, 4)] : wrap(step, 3);
  // Columns are two units, 16 pixels, apart. Shifting comes last so that the corner pieces swapped
  // in above move along with the rest.
  for (TQuarter& quarter : quarters) quarter.X = static_cast<int8_t>(quarter.X + 2 * column);
  DrawQuarters(Board, X, Y, Size, 0, 0, quarters);
}

void TQelChipSetGraphic::DrawWholeTile(TCaldraBoard& Board, int X, int Y, int Size, int BlockX,
                                       int BlockY) {
  Board.StretchDraw(Bounds(X, Y, Size, Size), *FSheet, BlockSourceRect(BlockX, BlockY, {0, 0}));
}

void TQelChipSetGraphic::DrawQuarters(TCaldraBoard& Board, int X, int Y, int Size, int BlockX,
                                      int BlockY, const TQuarters& Quarters) {
  const int h = Size / 2;
  const TQuarter first = Quarters[0];
  const bool oneSquare =
      Quarters[1] == TQuarter{static_cast<int8_t>(first.X + 1), first.Y} &&
      Quarters[2] == TQuarter{first.X, static_cast<int8_t>(first.Y + 1)} &&
      Quarters[3] == TQuarter{static_cast<int8_t>(first.X + 1), static_cast<int8_t>(first.Y + 1)};
  // Four neighbouring quarters, as in the plain variant 0, form one 16 by 16 square and are copied
  // in a single call. It covers 2 * h pixels a side, the same area the four separate quarters
  // fill, also when Size is odd: 15 gives 14 both ways.
  if (oneSquare) {
    Board.StretchDraw(Bounds(X, Y, 2 * h, 2 * h), *FSheet, BlockSourceRect(BlockX, BlockY, first));
    return;
  }
  for (int q = 0; q < 4; ++q)
    Board.StretchDraw(Bounds(X + (q % 2) * h, Y + (q / 2) * h, h, h), *FSheet,
                      QuarterSourceRect(BlockX, BlockY, Quarters[q]));
}

bool TQelChipSetGraphic::IsTileOpaque(int TileId) const {
  const int index = lowerChipIndex(TileId);
  return index >= 0 && FChips[index].Solid;
}

void TQelChipSetGraphic::SetTransparent(bool Flag) {
  FSheet->FTransparent = Flag;
}

void TQelChipSetGraphic::SetOpacityLevel(int Level) {
  // Level 3 gives 165, and from level 9 on the result is held at 0, as 255 - 270 would be
  // negative.
  FSheet->FOpacity = std::clamp(255 - 30 * Level, 0, 255);
}
