#pragma once

#include <cstdint>
#include <string>

#include "data/Catalog.h"
#include "data/QD_Table.h"

// One terrain kind: damage and encounters per step, the battle backdrop, what vehicles may do
// on it and how characters standing on it are drawn.
class TQelGroundItem : public TCatalogItem {
 public:
  explicit TQelGroundItem(int32_t id) : TCatalogItem(id) { Clear(); }

  void DescribeField(int32_t id, TCatalogVarData& varData, bool reading) override;
  void Clear() override;

  int32_t FDamage;
  int32_t FEncounterRate;
  std::string FBackdropName;
  uint8_t FBoatPass;
  uint8_t FShipPass;
  uint8_t FAirshipPass;
  uint8_t FAirshipLand;
  uint8_t FDrawMode;
};

class TQelGround : public TQelTable<TQelGroundItem> {
 public:
  TQelGround() : TQelTable("Invalid Terrain") {}
};

extern TQelGround* DbGround;
