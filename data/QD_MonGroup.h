#pragma once

#include <cstdint>

#include "data/Catalog.h"
#include "data/QD_EventPage.h"
#include "data/QD_Table.h"

// One monster placed in a group, by the centre of its battler on the battle screen.
class TQelMonGroupMonsterItem : public TCatalogItem {
 public:
  explicit TQelMonGroupMonsterItem(int32_t id) : TCatalogItem(id) { Clear(); }

  void DescribeField(int32_t id, TCatalogVarData& varData, bool reading) override;
  void Clear() override;

  int32_t FMonster;
  int32_t FX;
  int32_t FY;
  uint8_t FHidden;
};

using TQelMonGroupMonster = TCatalogOf<TQelMonGroupMonsterItem>;

// When a battle event page starts: every set bit must hold; a page with no bit never starts.
class TQelBattleEventTrigger : public TQelBaseCondition {
 public:
  static constexpr uint8_t kTurn = 0x08;
  static constexpr uint8_t kFatigue = 0x10;
  static constexpr uint8_t kMonsterHp = 0x20;
  static constexpr uint8_t kHeroHp = 0x40;

  TQelBattleEventTrigger() { Clear(); }

  void DescribeField(int32_t id, TCatalogVarData& varData, bool reading) override;
  void Clear() override;

  int32_t FTurnA, FTurnB;
  int32_t FFatigueMin, FFatigueMax;
  int32_t FMonster, FMonsterHpMin, FMonsterHpMax;
  int32_t FHero, FHeroHpMin, FHeroHpMax;
};

class TQelBattleEventPageItem : public TQelBaseEventPageItem {
 public:
  explicit TQelBattleEventPageItem(int32_t id) : TQelBaseEventPageItem(id) { Clear(); }

  void DescribeField(int32_t id, TCatalogVarData& varData, bool reading) override;
  void Clear() override;

  TQelBattleEventTrigger FTrigger;
};

using TQelBattleEventPage = TCatalogOf<TQelBattleEventPageItem>;

// Monsters that fight together, where they may be met, and the battle's event pages.
class TQelMonGroupItem : public TCatalogItem {
 public:
  explicit TQelMonGroupItem(int32_t id) : TCatalogItem(id) { Clear(); }

  void DescribeField(int32_t id, TCatalogVarData& varData, bool reading) override;
  // No monsters, every terrain, and one default page.
  void Clear() override;
  // Whether the group may be met on the terrain; true outside the stored entries.
  bool TerrainAllowed(int32_t terrain) const { return FTerrain.At(terrain) != 0; }

  TQelMonGroupMonster FMonsters;
  TQelIdBytes FTerrain{1};
  TQelBattleEventPage FPages;
};

class TQelMonGroup : public TQelTable<TQelMonGroupItem> {
 public:
  TQelMonGroup() : TQelTable("Invalid Monsters Group") {}
};

extern TQelMonGroup* DbMonGroup;
