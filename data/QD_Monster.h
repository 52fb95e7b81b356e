#pragma once

#include <cstdint>
#include <string>

#include "data/Catalog.h"
#include "data/QD_Table.h"

// One entry of a monster's action pattern: what it does, when it may be chosen, its weight.
class TQelMonsterActItem : public TCatalogItem {
 public:
  explicit TQelMonsterActItem(int32_t id) : TCatalogItem(id) { Clear(); }

  void DescribeField(int32_t id, TCatalogVarData& varData, bool reading) override;
  void Clear() override;

  uint8_t FKind;
  uint8_t FBasic;
  int32_t FSkill;
  int32_t FTransform;
  uint8_t FCondition;
  int32_t FConditionA;
  int32_t FConditionB;
  int32_t FConditionSwitch;
  uint8_t FSwitchOnFlag;
  int32_t FSwitchOn;
  uint8_t FSwitchOffFlag;
  int32_t FSwitchOff;
  int32_t FPriority;
};

using TQelMonsterAct = TCatalogOf<TQelMonsterActItem>;

class TQelMonsterItem : public TCatalogItem {
 public:
  explicit TQelMonsterItem(int32_t id) : TCatalogItem(id) { Clear(); }

  void DescribeField(int32_t id, TCatalogVarData& varData, bool reading) override;
  // The defaults, with one action: a basic attack, always, priority 50.
  void Clear() override;
  // Trims the rank arrays to what differs from their defaults, then writes.
  void SaveToStream(TStream& stream) override;

  // Ranks 0 to 4: condition 1 and attribute 2 outside the stored entries.
  int32_t ConditionRank(int32_t id) const { return FConditionRanks.At(id); }
  int32_t AttributeRank(int32_t id) const { return FAttributeRanks.At(id); }
  void SetConditionCount(int32_t count) { FConditionRanks.SetCount(count); }
  void SetAttributeCount(int32_t count) { FAttributeRanks.SetCount(count); }

  std::string FGraphicName;
  int32_t FHue;
  int32_t FMaxHp, FMaxMp, FAttack, FDefense, FSpirit, FAgility;
  uint8_t FTransparent;
  int32_t FExperience;
  int32_t FGold;
  int32_t FDropItem;
  int32_t FDropChance;
  uint8_t FCritical;
  int32_t FCriticalChance;
  uint8_t FMiss;
  uint8_t FOption28;
  TQelIdBytes FConditionRanks{1};
  TQelIdBytes FAttributeRanks{2};
  TQelMonsterAct FActs;
};

class TQelMonster : public TQelTable<TQelMonsterItem> {
 public:
  TQelMonster() : TQelTable("Invalid Monster Chara") {}
};

extern TQelMonster* DbMonster;
