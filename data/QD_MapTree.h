#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "data/Catalog.h"
#include "data/QD_Music.h"
#include "data/QD_Table.h"
#include "media/Geometry.h"

// The map tree ("QLM_RT.qmt"): every map and area with its place in the tree, its music, battle
// background, permissions and random encounters, the display order, and the start positions of
// the party and the vehicles.

inline constexpr const char* kMapTreeFileName = "QLM_RT.qmt";

// One monster group met at random.
class TQelEncountItem : public TCatalogItem {
 public:
  explicit TQelEncountItem(int32_t id) : TCatalogItem(id) { Clear(); }
  void DescribeField(int32_t id, TCatalogVarData& varData, bool reading) override;
  void Clear() override;

  int32_t FMonGroup;
};

class TQelEncount : public TCatalogOf<TQelEncountItem> {};

// Node types and the three-way modes of the tree items.
inline constexpr uint8_t kNodeArea = 2;
inline constexpr uint8_t kModeAsParent = 0;

class TQelMapTreeItem : public TCatalogItem {
 public:
  explicit TQelMapTreeItem(int32_t id) : TCatalogItem(id) { Clear(); }
  void DescribeField(int32_t id, TCatalogVarData& varData, bool reading) override;
  void Clear() override;

  bool IsArea() const { return FNodeType == kNodeArea; }
  // The area's rectangle on its parent map, right and bottom exclusive.
  TRect AreaRect() const;
  void SetAreaRect(const TRect& Rect);
  bool AreaContains(int32_t X, int32_t Y) const;

  int32_t FParent;
  int32_t FInfo3;
  uint8_t FNodeType;
  int32_t FInfo5;
  int32_t FInfo6;
  uint8_t FInfo7;
  uint8_t FMusicMode;  // 0 as the parent, 1 keep what plays, 2 play FMusic
  TQelMusic FMusic;
  uint8_t FBackdropMode;  // 0 as the parent, 1 the terrain's, 2 FBackdropName
  std::string FBackdropName;
  uint8_t FTeleportMode;  // 0 as the parent, 1 allowed, 2 forbidden; the same for the next two
  uint8_t FEscapeMode;
  uint8_t FSaveMode;
  TQelEncount FEncounters;
  int32_t FEncounterSteps;
  std::array<uint8_t, 16> FAreaRect;  // int32 left, top, right, bottom, little-endian
  bool FModified = false;
};

class TQelMapStartPosition : public TCatalogBaseItem {
 public:
  TQelMapStartPosition() { Clear(); }
  void DescribeField(int32_t id, TCatalogVarData& varData, bool reading) override;
  void Clear() override;

  int32_t FPartyMap, FPartyX, FPartyY;
  int32_t FBoatMap, FBoatX, FBoatY;
  int32_t FShipMap, FShipX, FShipY;
  int32_t FAirshipMap, FAirshipX, FAirshipY;
};

class TQelMapTree : public TQelTable<TQelMapTreeItem> {
 public:
  TQelMapTree();

  // Reads the game folder's map tree, first deleting the scratch copies of the maps of a tree
  // already loaded. Raises the file-open error, EHeaderError, EReadError, or "Invalid Map" for
  // a display order naming a map the tree lacks.
  void Load();
  // Everything after the header.
  void LoadFromStream(TStream& stream) override;
  void SaveToStream(TStream& stream) override;

  // "Invalid Map" when there is no such item.
  TQelMapTreeItem& Find(int32_t Id) const { return GetByID(Id); }
  TQelMapTreeItem& ItemAt(int32_t Index) const { return GetAt(Index); }

  std::vector<TQelMapTreeItem*> FOrder;  // items of the tree in display order
  int32_t FActiveMap = 0;
  std::unique_ptr<TQelMapStartPosition> FStartPosition;
};

// Loaded once by the main form, which owns it.
extern TQelMapTree* MapTree;
