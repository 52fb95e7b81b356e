/*
 * Keeps a tile set's terrain and passability tables, turns map tile ids into indices of them and
 * describes the record's chunks. Terrain is held as little-endian byte pairs and so is reached
 * through TerrainAt and SetTerrain, while passability takes one byte per entry. The HasCustom
 * tests compare the tables with what Clear sets up and decide whether a table is described on
 * writing.
 */
#include "data/QD_ChipSet.h"

#include <algorithm>

#include "media/ByteOrder.h"

TQelChipSet* DbChipSet = nullptr;

namespace {

constexpr uint8_t kOpenPass = 15;
// All four directions, drawn above the characters.
constexpr uint8_t kEmptyUpperPass = 31;

}  // namespace

void TQelChipSetItem::DescribeField(int32_t id, TCatalogVarData& varData, bool reading) {
  switch (id) {
    case 1:
      varData.SetString(&FName, true);
      break;
    case 2:
      varData.SetString(&FImageName, true);
      break;
    case 3:
      // When reading, the table has to be described whatever it holds, since the defaults still in
      // place would otherwise hide the stored chunk.
      if (reading || HasCustomTerrain()) varData.SetFixed(&FTerrain);
      break;
    case 4:
      if (reading || HasCustomLowerPass()) varData.SetFixed(&FLowerPass);
      break;
    case 5:
      if (reading || HasCustomUpperPass()) varData.SetFixed(&FUpperPass);
      break;
    case 11:
      varData.SetInteger(&FAnimType, 0);
      break;
    case 12:
      varData.SetInteger(&FAnimSpeed, 0);
      break;
  }
}

void TQelChipSetItem::Clear() {
  FName.clear();
  FImageName.clear();
  for (int index = 0; index < kChipCount; ++index) SetTerrain(index, 1);
  FLowerPass.fill(kOpenPass);
  FUpperPass.fill(kOpenPass);
  FUpperPass[0] = kEmptyUpperPass;
  FAnimType = 0;
  FAnimSpeed = 0;
}

int32_t TQelChipSetItem::TerrainAt(int32_t index) const {
  if (index < 0 || index >= kChipCount) return 0;
  return readLe16(&FTerrain[index * 2]);
}

int32_t TQelChipSetItem::LowerPassAt(int32_t index) const {
  return index >= 0 && index < kChipCount ? FLowerPass[index] : 0;
}

int32_t TQelChipSetItem::UpperPassAt(int32_t index) const {
  return index >= 0 && index < kUpperCount ? FUpperPass[index] : 0;
}

void TQelChipSetItem::SetTerrain(int32_t index, int32_t terrain) {
  if (index < 0 || index >= kChipCount) return;
  writeLe16(&FTerrain[index * 2], static_cast<uint16_t>(terrain));
}

// Waters span 1000 ids each, animated tiles and autotiles 50 each: 2999 gives 2, 3149 gives 5 and
// 4599 gives 17. Lower tiles start at 5000, which gives 18. Ids from 10000 index the upper table
// instead and are clamped to 0 to 143.
int32_t TQelChipSetItem::TileIndex(int32_t id) {
  if (id < 3000) return id / 1000;
  if (id < 4000) return (id - 3000) / 50 + 3;
  if (id < 5000) return (id - 4000) / 50 + 6;
  if (id >= 10000) return std::clamp(id - 10000, 0, kUpperCount - 1);
  return id - 4982;
}

bool TQelChipSetItem::HasCustomTerrain() const {
  for (int index = 0; index < kChipCount; ++index) {
    if (TerrainAt(index) != 1) return true;
  }
  return false;
}

bool TQelChipSetItem::HasCustomLowerPass() const {
  return std::any_of(FLowerPass.begin(), FLowerPass.end(),
                     [](uint8_t pass) { return pass != kOpenPass; });
}

bool TQelChipSetItem::HasCustomUpperPass() const {
  return std::any_of(FUpperPass.begin() + 1, FUpperPass.end(),
                     [](uint8_t pass) { return pass != kOpenPass; });
}
