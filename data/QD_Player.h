#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "data/Catalog.h"
#include "data/QD_Table.h"

// One skill that a hero learns at a level.
class TQelPlayerLearningItem : public TCatalogItem {
 public:
  explicit TQelPlayerLearningItem(int32_t id) : TCatalogItem(id) { Clear(); }

  void DescribeField(int32_t id, TCatalogVarData& varData, bool reading) override;
  void Clear() override;

  int32_t FLevel;
  int32_t FSkill;
};

using TQelPlayerLearning = TCatalogOf<TQelPlayerLearningItem>;

class TQelPlayerItem : public TCatalogItem {
 public:
  static constexpr int kParamCount = 6;
  static constexpr int kMaxLevel = 50;
  static constexpr int kSlotCount = 5;

  explicit TQelPlayerItem(int32_t id) : TCatalogItem(id) { Clear(); }

  void DescribeField(int32_t id, TCatalogVarData& varData, bool reading) override;
  // The defaults with the built-in parameter curves.
  void Clear() override;
  // Trims the rank arrays to what differs from rank 2, then writes.
  void SaveToStream(TStream& stream) override;

  // Ranks 0 to 4; 2 outside the stored entries.
  int32_t ConditionRank(int32_t id) const { return FConditionRanks.At(id); }
  int32_t AttributeRank(int32_t id) const { return FAttributeRanks.At(id); }
  void SetConditionCount(int32_t count) { FConditionRanks.SetCount(count); }
  void SetAttributeCount(int32_t count) { FAttributeRanks.SetCount(count); }
  // Parameter 0 to 5 (max HP, max MP, attack, defence, spirit, agility) at level 1 to 50, read
  // unsigned; 0 outside.
  int32_t GetParam(int32_t param, int32_t level) const;
  // Stores the low 16 bits; ignored outside the parameters and levels.
  void SetParam(int32_t param, int32_t level, int32_t value);
  // The item id in slot 0 to 4 (weapon, shield, armour, helmet, accessory); 0 outside.
  int32_t GetInitialEquipment(int32_t slot) const;
  void SetInitialEquipment(int32_t slot, int32_t item);

  std::string FTitle;
  std::string FCharSetName;
  int32_t FCharSetIndex;
  uint8_t FTransparent;
  int32_t FInitialLevel;
  int32_t FFinalLevel;
  uint8_t FCritical;
  int32_t FCriticalChance;
  std::string FFaceName;
  int32_t FFaceIndex;
  uint8_t FTwoWeapons;
  uint8_t FLockEquipment;
  uint8_t FAutoBattle;
  uint8_t FStrongDefense;
  // Six curves of fifty unsigned 16-bit little-endian values, parameter after parameter.
  std::array<uint8_t, kParamCount * kMaxLevel * 2> FParams;
  int32_t FExpBase;
  int32_t FExpInflation;
  int32_t FExpCorrection;
  // Five unsigned 16-bit little-endian item ids.
  std::array<uint8_t, kSlotCount * 2> FInitialEquipment;
  int32_t FUnarmedAnimation;
  TQelPlayerLearning FLearning;
  uint8_t FOwnSkillName;
  std::string FSkillName;
  TQelIdBytes FConditionRanks{2};
  TQelIdBytes FAttributeRanks{2};
};

class TQelPlayer : public TQelTable<TQelPlayerItem> {
 public:
  TQelPlayer() : TQelTable("Invalid Hero") {}
};

extern TQelPlayer* DbPlayer;
