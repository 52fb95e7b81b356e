/*
 * Describes monster groups as nested chunk records: a group holds a list of placed monsters, a
 * terrain table and a list of event pages, and each page holds a trigger and a script. Each level
 * describes its own ids and hands the nested records on, while Clear works down the same levels to
 * restore the defaults.
 */
#include "data/QD_MonGroup.h"

TQelMonGroup* DbMonGroup = nullptr;

void TQelMonGroupMonsterItem::DescribeField(int32_t id, TCatalogVarData& varData, bool) {
  switch (id) {
    case 1:
      varData.SetInteger(&FMonster, 1);
      break;
    case 2:
      varData.SetInteger(&FX, 0);
      break;
    case 3:
      varData.SetInteger(&FY, 0);
      break;
    case 4:
      varData.SetBoolean(&FHidden, 0);
      break;
  }
}

void TQelMonGroupMonsterItem::Clear() {
  FMonster = 1;
  FX = 0;
  FY = 0;
  FHidden = 0;
}

// Handles ids 6 to 15 itself and leaves the others to the base condition, so a new id here must
// not collide with one the base uses.
void TQelBattleEventTrigger::DescribeField(int32_t id, TCatalogVarData& varData, bool reading) {
  switch (id) {
    case 6:
      varData.SetInteger(&FTurnA, 0);
      break;
    case 7:
      varData.SetInteger(&FTurnB, 0);
      break;
    case 8:
      varData.SetInteger(&FFatigueMin, 0);
      break;
    case 9:
      varData.SetInteger(&FFatigueMax, 100);
      break;
    case 10:
      varData.SetInteger(&FMonster, 0);
      break;
    case 11:
      varData.SetInteger(&FMonsterHpMin, 0);
      break;
    case 12:
      varData.SetInteger(&FMonsterHpMax, 100);
      break;
    case 13:
      varData.SetInteger(&FHero, 1);
      break;
    case 14:
      varData.SetInteger(&FHeroHpMin, 0);
      break;
    case 15:
      varData.SetInteger(&FHeroHpMax, 100);
      break;
    default:
      TQelBaseCondition::DescribeField(id, varData, reading);
      break;
  }
}

void TQelBattleEventTrigger::Clear() {
  // The base part has to be cleared too, as the assignments below cover only the members added by
  // this class.
  TQelBaseCondition::Clear();
  FTurnA = FTurnB = 0;
  FFatigueMin = 0;
  // With minimum 0 and maximum 100, the default ranges for fatigue and both HP conditions span 0
  // to 100.
  FFatigueMax = 100;
  FMonster = 0;
  FMonsterHpMin = 0;
  FMonsterHpMax = 100;
  FHero = 1;
  FHeroHpMin = 0;
  FHeroHpMax = 100;
}

void TQelBattleEventPageItem::DescribeField(int32_t id, TCatalogVarData& varData, bool) {
  if (id == 2) {
    varData.SetRecord(&FTrigger);
  } else {
    DescribeScript(id, 11, varData);
  }
}

void TQelBattleEventPageItem::Clear() {
  TQelBaseEventPageItem::Clear();
  FTrigger.Clear();
}

void TQelMonGroupItem::DescribeField(int32_t id, TCatalogVarData& varData, bool) {
  switch (id) {
    case 1:
      varData.SetString(&FName, true);
      break;
    case 2:
      varData.SetList(&FMonsters);
      break;
    case 4:
    case 5:
      // Both chunks belong to the one terrain table; passing 4 as the first id lets the table tell
      // which of the two is meant.
      FTerrain.Describe(id, 4, varData);
      break;
    case 11:
      varData.SetList(&FPages);
      break;
  }
}

void TQelMonGroupItem::Clear() {
  FName.clear();
  FMonsters.Clear();
  FTerrain.Clear();
  FPages.Clear();
  // Comes after FPages.Clear(), which would otherwise remove it again. A cleared group thus has
  // page 1 rather than an empty list.
  FPages.GetOrAdd(1);
}
