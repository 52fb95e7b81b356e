#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "data/Catalog.h"
#include "data/QD_Table.h"

// A tile set: its picture in the folder "ChipSet", the terrain and passability of each chip
// and the water animation.
//
// Chip indices: 0-2 the three waters, 3-5 the animated tiles, 6-17 the autotiles, 18-161 the
// lower tiles; the 144 upper tiles have a table of their own.
class TQelChipSetItem : public TCatalogItem {
 public:
  static constexpr int kChipCount = 162;
  static constexpr int kUpperCount = 144;

  explicit TQelChipSetItem(int32_t id) : TCatalogItem(id) { Clear(); }

  // The three tables cost no bytes while they hold their defaults.
  void DescribeField(int32_t id, TCatalogVarData& varData, bool reading) override;
  void Clear() override;

  // 0 outside the table.
  int32_t TerrainAt(int32_t index) const;
  int32_t LowerPassAt(int32_t index) const;
  int32_t UpperPassAt(int32_t index) const;
  void SetTerrain(int32_t index, int32_t terrain);

  // The table index of a tile id of a map layer.
  static int32_t TileIndex(int32_t id);
  int32_t TerrainOfTile(int32_t id) const { return TerrainAt(TileIndex(id)); }
  int32_t LowerPassOfTile(int32_t id) const { return LowerPassAt(TileIndex(id)); }
  int32_t UpperPassOfTile(int32_t id) const { return UpperPassAt(TileIndex(id)); }

  bool HasCustomTerrain() const;
  bool HasCustomLowerPass() const;
  // Upper tile 0, the empty cell, is not examined.
  bool HasCustomUpperPass() const;

  std::string FImageName;
  // Unsigned 16-bit little-endian terrain ids.
  std::array<uint8_t, kChipCount * 2> FTerrain;
  std::array<uint8_t, kChipCount> FLowerPass;
  std::array<uint8_t, kUpperCount> FUpperPass;
  int32_t FAnimType;
  int32_t FAnimSpeed;
};

class TQelChipSet : public TQelTable<TQelChipSetItem> {
 public:
  TQelChipSet() : TQelTable("Invalid ChipSet") {}
};

extern TQelChipSet* DbChipSet;
