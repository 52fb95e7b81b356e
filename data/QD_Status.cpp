/*
 * Maps a condition's fields to chunk ids, sets its defaults and drops two messages when the death
 * condition is loaded. The item id decides which defaults apply, so it must be set before Clear
 * runs; the constructor ensures this by passing it to the base class first. The inflict chances
 * use a run of ids that is handled ahead of the switch.
 */
#include "data/QD_Status.h"

// While this is null, TrimLimit reports no limit, so hero and skill saves cut only the trailing
// defaults of their condition arrays.
TQelStatus* DbStatus = nullptr;

namespace {

// The position is the rank: rank 0 gives 100 percent, rank 2 gives 60 and rank 4 gives 0.
// DescribeField and Clear both read this table, which keeps them in step.
constexpr std::array<int32_t, TQelStatusItem::kRanks> kDefaultChances{100, 80, 60, 30, 0};

}  // namespace

void TQelStatusItem::DescribeField(int32_t id, TCatalogVarData& varData, bool) {
  // Ids 11 to 15 stand for ranks 0 to 4, so id 13 reaches FChances[2] with the default 60. The
  // bounds keep the index inside the array.
  if (id >= 11 && id < 11 + kRanks) {
    return varData.SetInteger(&FChances[id - 11], kDefaultChances[id - 11]);
  }
  switch (id) {
    case 1:
      varData.SetString(&FName, true);
      break;
    case 2:
      varData.SetFixed(&FDuration, 1);
      break;
    case 3:
      varData.SetInteger(&FColor, 6);
      break;
    case 4:
      varData.SetInteger(&FPriority, 50);
      break;
    case 5:
      varData.SetFixed(&FRestriction, 1);
      break;
    case 21:
      varData.SetInteger(&FRecoveryTurns, 0);
      break;
    case 22:
      varData.SetInteger(&FRecoveryChance, 0);
      break;
    case 23:
      varData.SetInteger(&FDamageRecoveryChance, 0);
      break;
    case 31:
      varData.SetBoolean(&FHalveAttack, 0);
      break;
    case 32:
      varData.SetBoolean(&FHalveDefense, 0);
      break;
    case 33:
      varData.SetBoolean(&FHalveSpirit, 0);
      break;
    case 34:
      varData.SetBoolean(&FHalveAgility, 0);
      break;
    case 35:
      varData.SetInteger(&FHitRate, 100);
      break;
    case 41:
      varData.SetBoolean(&FLimitPhysical, 0);
      break;
    case 42:
      varData.SetInteger(&FPhysicalLimit, 0);
      break;
    case 43:
      varData.SetBoolean(&FLimitMagical, 0);
      break;
    case 44:
      varData.SetInteger(&FMagicalLimit, 0);
      break;
    case 51:
      varData.SetString(&FHeroMessage, true);
      break;
    case 52:
      varData.SetString(&FMonsterMessage, true);
      break;
    case 53:
      varData.SetString(&FAlreadyMessage, true);
      break;
    case 54:
      varData.SetString(&FTurnMessage, true);
      break;
    case 55:
      varData.SetString(&FEndMessage, true);
      break;
    case 61:
      varData.SetInteger(&FBattleHpPercent, 0);
      break;
    case 62:
      varData.SetInteger(&FBattleHpPoints, 0);
      break;
    case 63:
      varData.SetInteger(&FFieldHpSteps, 0);
      break;
    case 64:
      varData.SetInteger(&FFieldHpPoints, 0);
      break;
    case 65:
      varData.SetInteger(&FBattleMpPercent, 0);
      break;
    case 66:
      varData.SetInteger(&FBattleMpPoints, 0);
      break;
    case 67:
      varData.SetInteger(&FFieldMpSteps, 0);
      break;
    case 68:
      varData.SetInteger(&FFieldMpPoints, 0);
      break;
  }
}

void TQelStatusItem::Clear() {
  // Death starts with duration 1, colour 5, priority 100 and restriction 1; other conditions start
  // with 0, 6, 50 and 0.
  const bool death = FID == kDeath;
  FName.clear();
  FDuration = death ? 1 : 0;
  FColor = death ? 5 : 6;
  FPriority = death ? 100 : 50;
  FRestriction = death ? 1 : 0;
  FChances = kDefaultChances;
  FRecoveryTurns = FRecoveryChance = FDamageRecoveryChance = 0;
  FHalveAttack = FHalveDefense = FHalveSpirit = FHalveAgility = 0;
  FHitRate = 100;
  FLimitPhysical = 0;
  FPhysicalLimit = 0;
  FLimitMagical = 0;
  FMagicalLimit = 0;
  FHeroMessage.clear();
  FMonsterMessage.clear();
  FAlreadyMessage.clear();
  FTurnMessage.clear();
  FEndMessage.clear();
  FBattleHpPercent = FBattleHpPoints = FFieldHpSteps = FFieldHpPoints = 0;
  FBattleMpPercent = FBattleMpPoints = FFieldMpSteps = FFieldMpPoints = 0;
}

void TQelStatusItem::LoadFromStream(TStream& stream) {
  TCatalogItem::LoadFromStream(stream);
  // This has to follow the base load, because texts cleared earlier could be filled again from the
  // stream.
  if (FID == kDeath) {
    FAlreadyMessage.clear();
    FTurnMessage.clear();
  }
}
