/*
 * Holds one skill's settings as plain public fields, with an embedded sound and two per-id flag
 * arrays, and defines a table that looks skills up by id. The number fields have no initialisers,
 * so the constructor depends on Clear to set them. DbSkill is a global pointer to such a table.
 */
#pragma once

#include <cstdint>
#include <string>

#include "data/Catalog.h"
#include "data/QD_Music.h"
#include "data/QD_Table.h"

class TQelSkillItem : public TCatalogItem {
 public:
  // These values are stored through FType, so renumbering them would change the meaning of saved
  // data.
  enum : uint8_t { kNormal = 0, kTeleport = 1, kEscape = 2, kSwitch = 3 };

  explicit TQelSkillItem(int32_t id) : TCatalogItem(id) { Clear(); }

  void DescribeField(int32_t id, TCatalogVarData& varData, bool reading) override;
  void Clear() override;
  // Trims the condition and attribute flags to the last one set, then writes.
  void SaveToStream(TStream& stream) override;

  // 0 outside the stored entries.
  int32_t ConditionFlag(int32_t id) const { return FConditions.At(id); }
  int32_t AttributeFlag(int32_t id) const { return FAttributes.At(id); }
  // Growing adds entries of 0; shrinking discards the flags past the new count.
  void SetConditionCount(int32_t count) { FConditions.SetCount(count); }
  void SetAttributeCount(int32_t count) { FAttributes.SetCount(count); }

  std::string FDescription;
  std::string FMessage1, FMessage2;
  int32_t FFailureMessage;
  uint8_t FType;
  int32_t FMpCost;
  uint8_t FScope;
  int32_t FSwitch;
  int32_t FAnimation;
  TQelSound FSound;
  uint8_t FMenuUsable;
  uint8_t FBattleUsable;
  int32_t FPhysicalRate;
  int32_t FMagicalRate;
  int32_t FVariance;
  int32_t FPower;
  int32_t FSuccessRate;
  uint8_t FAffectHp, FAffectMp, FAffectAttack, FAffectDefense, FAffectSpirit, FAffectAgility;
  uint8_t FAbsorb;
  uint8_t FIgnoreDefense;
  TQelIdBytes FConditions{0};
  TQelIdBytes FAttributes{0};
  uint8_t FResistanceChange;
};

class TQelSkill : public TQelTable<TQelSkillItem> {
 public:
  TQelSkill() : TQelTable("Invalid Technical Skill") {}
};

extern TQelSkill* DbSkill;
