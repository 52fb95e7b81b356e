#pragma once

#include <cstdint>
#include <string>

#include "data/Catalog.h"
#include "data/QD_Table.h"

class TQelItemItem : public TCatalogItem {
 public:
  enum : uint8_t {
    kCommon = 0,
    kWeapon = 1,
    kShield = 2,
    kArmor = 3,
    kHelmet = 4,
    kAccessory = 5,
    kMedicine = 6,
    kSkillBook = 7,
    kSeed = 8,
    kSkillItem = 9,
    kSwitchItem = 10,
  };

  explicit TQelItemItem(int32_t id) : TCatalogItem(id) { Clear(); }

  void DescribeField(int32_t id, TCatalogVarData& varData, bool reading) override;
  void Clear() override;
  // Trims the condition and attribute flags to the last one set, then writes; the hero
  // usability is written as it stands.
  void SaveToStream(TStream& stream) override;

  // Non-zero: the hero may use or equip it; allowed for a hero beyond the stored entries.
  int32_t UsableBy(int32_t hero) const { return FUsable.At(hero); }
  // 0 outside the stored entries.
  int32_t ConditionFlag(int32_t id) const { return FConditions.At(id); }
  int32_t AttributeFlag(int32_t id) const { return FAttributes.At(id); }
  void SetConditionCount(int32_t count) { FConditions.SetCount(count); }
  void SetAttributeCount(int32_t count) { FAttributes.SetCount(count); }
  // Equipment slot 0 to 4 for weapons and armour, -1 for every other kind.
  int32_t EquipSlot() const;
  bool IsWeapon() const { return FKind == kWeapon; }
  bool IsArmor() const { return FKind >= kShield && FKind <= kAccessory; }
  bool IsTwoHanded() const { return IsWeapon() && FTwoHanded == 1; }

  std::string FDescription;
  uint8_t FKind;
  int32_t FPrice;
  int32_t FUses;
  int32_t FAttack, FDefense, FSpirit, FAgility;
  uint8_t FTwoHanded;
  int32_t FAttackMp;
  int32_t FHitRate;
  int32_t FCriticalBonus;
  int32_t FAnimation;
  uint8_t FFirstStrike, FDoubleAttack, FAttackAll, FIgnoreEvasion;
  uint8_t FPreventCritical, FRaiseEvasion, FHalfMp, FNoTerrainDamage;
  uint8_t FTargetAll;
  int32_t FHpPercent, FHpPoints, FMpPercent, FMpPoints;
  uint8_t FNotInBattle;
  uint8_t FOnlyDead;
  int32_t FSeedMaxHp, FSeedMaxMp, FSeedAttack, FSeedDefense, FSeedSpirit, FSeedAgility;
  uint8_t FSkillMessages;
  int32_t FSkill;
  int32_t FSwitch;
  uint8_t FMenuUsable;
  uint8_t FBattleUsable;
  TQelIdBytes FUsable{1};
  TQelIdBytes FConditions{0};
  TQelIdBytes FAttributes{0};
  int32_t FConditionChance;
};

class TQelItem : public TQelTable<TQelItemItem> {
 public:
  TQelItem() : TQelTable("Invalid Item") {}
};

extern TQelItem* DbItem;
