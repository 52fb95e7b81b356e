/*
 * Maps a hero record and its learned skills to chunk ids, fills in the defaults and packs
 * parameters and equipment into little-endian byte arrays. The constructors run Clear, so a new
 * hero already holds the built-in curves. The accessors turn a parameter and level, or a slot,
 * into a byte offset after checking the range. Saving trims the rank arrays against the condition
 * and attribute tables before the base class writes.
 */
#include "data/QD_Player.h"

#include "data/QD_Attrib.h"
#include "data/QD_Status.h"
#include "media/ByteOrder.h"

TQelPlayer* DbPlayer = nullptr;

namespace {

using Curve = std::array<uint16_t, TQelPlayerItem::kMaxLevel>;

// Entry 0 belongs to level 1 and entry 49 to level 50. Each curve needs all kMaxLevel values,
// since a shorter list would still compile and leave zeros at the top levels.
constexpr Curve kCurveA{40,  43,  49,  55,  60,  66,  72,  79,  85,  92,  98,  105, 112,
                        120, 127, 135, 143, 151, 160, 168, 177, 186, 195, 205, 215, 225,
                        236, 247, 258, 269, 281, 293, 305, 318, 331, 345, 359, 373, 388,
                        404, 419, 436, 453, 471, 489, 508, 527, 547, 568, 600};
constexpr Curve kCurveB{15,  16,  18,  19,  20,  22,  23,  25,  26,  28,  30, 31, 33,
                        35,  37,  38,  40,  42,  44,  47,  49,  51,  53,  55, 58, 60,
                        63,  65,  68,  71,  74,  77,  80,  83,  86,  89,  93, 96, 100,
                        103, 107, 111, 115, 119, 124, 128, 133, 138, 143, 150};
constexpr Curve kCurveC{20,  22,  25,  28,  31,  34,  37,  40,  43,  46,  50,  53,  57,
                        61,  64,  68,  72,  76,  81,  85,  89,  94,  98,  103, 108, 113,
                        119, 124, 129, 135, 141, 147, 153, 160, 166, 173, 180, 187, 194,
                        202, 210, 218, 227, 236, 245, 254, 264, 274, 284, 300};
// Max HP and MP, attack and defence, spirit and agility share a curve.
constexpr std::array<const Curve*, TQelPlayerItem::kParamCount> kBuiltInCurves{
    &kCurveA, &kCurveA, &kCurveB, &kCurveB, &kCurveC, &kCurveC};

}  // namespace

void TQelPlayerLearningItem::DescribeField(int32_t id, TCatalogVarData& varData, bool) {
  if (id == 1) {
    varData.SetInteger(&FLevel, 1);
  } else if (id == 2) {
    varData.SetInteger(&FSkill, 1);
  }
}

void TQelPlayerLearningItem::Clear() {
  FLevel = 1;
  FSkill = 1;
}

void TQelPlayerItem::DescribeField(int32_t id, TCatalogVarData& varData, bool) {
  switch (id) {
    case 1:
      varData.SetString(&FName, true);
      break;
    case 2:
      varData.SetString(&FTitle, true);
      break;
    case 3:
      varData.SetString(&FCharSetName, true);
      break;
    case 4:
      varData.SetInteger(&FCharSetIndex, 0);
      break;
    case 5:
      varData.SetBoolean(&FTransparent, 0);
      break;
    case 7:
      varData.SetInteger(&FInitialLevel, 1);
      break;
    case 8:
      varData.SetInteger(&FFinalLevel, 50);
      break;
    case 9:
      varData.SetBoolean(&FCritical, 1);
      break;
    case 10:
      varData.SetInteger(&FCriticalChance, 30);
      break;
    case 15:
      varData.SetString(&FFaceName, true);
      break;
    case 16:
      varData.SetInteger(&FFaceIndex, 0);
      break;
    case 21:
      varData.SetBoolean(&FTwoWeapons, 0);
      break;
    case 22:
      varData.SetBoolean(&FLockEquipment, 0);
      break;
    case 23:
      varData.SetBoolean(&FAutoBattle, 0);
      break;
    case 24:
      varData.SetBoolean(&FStrongDefense, 0);
      break;
    case 31:
      // The 600 bytes, 6 parameters by 50 levels by 2 bytes, are handed over in one piece, already
      // in little-endian order.
      varData.SetFixed(&FParams);
      break;
    case 41:
      varData.SetInteger(&FExpBase, 30);
      break;
    case 42:
      varData.SetInteger(&FExpInflation, 30);
      break;
    case 43:
      varData.SetInteger(&FExpCorrection, 0);
      break;
    case 51:
      varData.SetFixed(&FInitialEquipment);
      break;
    case 56:
      varData.SetInteger(&FUnarmedAnimation, 1);
      break;
    case 63:
      varData.SetList(&FLearning);
      break;
    case 66:
      varData.SetBoolean(&FOwnSkillName, 0);
      break;
    case 67:
      varData.SetString(&FSkillName, true);
      break;
    case 71:
    case 72:
      // Id 71 is the entry count and 72 the entries; passing 71 as the base lets Describe tell
      // them apart.
      FConditionRanks.Describe(id, 71, varData);
      break;
    case 73:
    case 74:
      FAttributeRanks.Describe(id, 73, varData);
      break;
  }
}

void TQelPlayerItem::Clear() {
  FName.clear();
  FTitle.clear();
  FCharSetName.clear();
  FCharSetIndex = 0;
  FTransparent = 0;
  FInitialLevel = 1;
  FFinalLevel = 50;
  FCritical = 1;
  FCriticalChance = 30;
  FFaceName.clear();
  FFaceIndex = 0;
  FTwoWeapons = FLockEquipment = FAutoBattle = FStrongDefense = 0;
  for (int param = 0; param < kParamCount; ++param) {
    // Levels count from 1 and curve entries from 0. For parameter 2 at level 3 this takes
    // kCurveB[2], which is 18, and SetParam stores it in bytes 204 and 205.
    for (int level = 1; level <= kMaxLevel; ++level)
      SetParam(param, level, (*kBuiltInCurves[param])[level - 1]);
  }
  FExpBase = 30;
  FExpInflation = 30;
  FExpCorrection = 0;
  FInitialEquipment.fill(0);
  FUnarmedAnimation = 1;
  FLearning.Clear();
  FOwnSkillName = 0;
  FSkillName.clear();
  FConditionRanks.Clear();
  FAttributeRanks.Clear();
}

void TQelPlayerItem::SaveToStream(TStream& stream) {
  // Trailing entries of rank 2 can go because a missing id reads as 2 anyway: ranks 2, 3, 2, 2
  // shrink to 2, 3. The trim has to come before the base call so that the count and the entries
  // written agree, and it changes the hero in memory as well.
  FConditionRanks.Trim(TrimLimit(DbStatus));
  FAttributeRanks.Trim(TrimLimit(DbAttrib));
  TCatalogItem::SaveToStream(stream);
}

int32_t TQelPlayerItem::GetParam(int32_t param, int32_t level) const {
  // Without the level check, parameter 0 at level 51 would give offset 100, which is parameter 1
  // at level 1.
  if (param < 0 || param >= kParamCount || level < 1 || level > kMaxLevel) return 0;
  return readLe16(&FParams[(param * kMaxLevel + level - 1) * 2]);
}

void TQelPlayerItem::SetParam(int32_t param, int32_t level, int32_t value) {
  if (param < 0 || param >= kParamCount || level < 1 || level > kMaxLevel) return;
  // The cast wraps: 70000 is stored as 4464 and -1 as 65535, and GetParam returns those values.
  writeLe16(&FParams[(param * kMaxLevel + level - 1) * 2], static_cast<uint16_t>(value));
}

int32_t TQelPlayerItem::GetInitialEquipment(int32_t slot) const {
  // Two bytes a slot, so slot 4 reads bytes 8 and 9, the last of the array.
  return slot >= 0 && slot < kSlotCount ? readLe16(&FInitialEquipment[slot * 2]) : 0;
}

void TQelPlayerItem::SetInitialEquipment(int32_t slot, int32_t item) {
  if (slot >= 0 && slot < kSlotCount)
    writeLe16(&FInitialEquipment[slot * 2], static_cast<uint16_t>(item));
}
