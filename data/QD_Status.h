/*
 * Holds one condition's settings as plain public fields and defines a table that finds conditions
 * by id. Hero and skill records use that table through DbStatus to limit their condition arrays
 * when they are saved.
 */
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "data/Catalog.h"
#include "data/QD_Table.h"

// One condition. Condition 1 is death: its own defaults differ, and it never shows the
// already-held and each-turn messages.
class TQelStatusItem : public TCatalogItem {
 public:
  // Sizes FChances and also the run of chunk ids 11 to 15, so a change here alters the stored
  // layout too.
  static constexpr int kRanks = 5;
  // Compared with the item's FID in Clear and after loading.
  static constexpr int32_t kDeath = 1;

  explicit TQelStatusItem(int32_t id) : TCatalogItem(id) { Clear(); }

  void DescribeField(int32_t id, TCatalogVarData& varData, bool reading) override;
  void Clear() override;
  void LoadFromStream(TStream& stream) override;

  uint8_t FDuration;
  int32_t FColor;
  int32_t FPriority;
  uint8_t FRestriction;
  // Inflict chance in percent against rank 0 to 4.
  std::array<int32_t, kRanks> FChances;
  int32_t FRecoveryTurns;
  int32_t FRecoveryChance;
  int32_t FDamageRecoveryChance;
  uint8_t FHalveAttack, FHalveDefense, FHalveSpirit, FHalveAgility;
  int32_t FHitRate;
  uint8_t FLimitPhysical;
  int32_t FPhysicalLimit;
  uint8_t FLimitMagical;
  int32_t FMagicalLimit;
  std::string FHeroMessage, FMonsterMessage, FAlreadyMessage, FTurnMessage, FEndMessage;
  int32_t FBattleHpPercent, FBattleHpPoints, FFieldHpSteps, FFieldHpPoints;
  int32_t FBattleMpPercent, FBattleMpPoints, FFieldMpSteps, FFieldMpPoints;
};

class TQelStatus : public TQelTable<TQelStatusItem> {
 public:
  TQelStatus() : TQelTable("Invalid Medical Condition") {}
};

extern TQelStatus* DbStatus;
