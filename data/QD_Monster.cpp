/*
 * Describes monsters and their action patterns as chunk records, with defaults kept in two places:
 * the DescribeField calls and Clear. A monster owns its list of actions and two rank tables, one
 * for conditions and one for attributes. Saving first trims those tables against the status and
 * attribute databases, then lets the base class write the chunks.
 */
#include "data/QD_Monster.h"

#include "data/QD_Attrib.h"
#include "data/QD_Status.h"

TQelMonster* DbMonster = nullptr;

// Defaults given here match those in Clear. The members that name a skill, a monster to transform
// into or a switch default to 1, while the condition's two values default to 0.
void TQelMonsterActItem::DescribeField(int32_t id, TCatalogVarData& varData, bool) {
  switch (id) {
    case 1:
      varData.SetFixed(&FKind, 1);
      break;
    case 2:
      varData.SetFixed(&FBasic, 1);
      break;
    case 3:
      varData.SetInteger(&FSkill, 1);
      break;
    case 4:
      varData.SetInteger(&FTransform, 1);
      break;
    case 5:
      varData.SetFixed(&FCondition, 1);
      break;
    case 6:
      varData.SetInteger(&FConditionA, 0);
      break;
    case 7:
      varData.SetInteger(&FConditionB, 0);
      break;
    case 8:
      varData.SetInteger(&FConditionSwitch, 1);
      break;
    case 9:
      varData.SetBoolean(&FSwitchOnFlag, 0);
      break;
    case 10:
      varData.SetInteger(&FSwitchOn, 1);
      break;
    case 11:
      varData.SetBoolean(&FSwitchOffFlag, 0);
      break;
    case 12:
      varData.SetInteger(&FSwitchOff, 1);
      break;
    case 13:
      varData.SetInteger(&FPriority, 50);
      break;
  }
}

// These values make up the default action that a cleared monster receives, so changing one also
// changes what every new monster starts with.
void TQelMonsterActItem::Clear() {
  FKind = 0;
  FBasic = 0;
  FSkill = 1;
  FTransform = 1;
  FCondition = 0;
  FConditionA = 0;
  FConditionB = 0;
  FConditionSwitch = 1;
  FSwitchOnFlag = 0;
  FSwitchOn = 1;
  FSwitchOffFlag = 0;
  FSwitchOff = 1;
  FPriority = 50;
}

// The ids have gaps, such as 15 to 20 and 35 to 41; an id in a gap matches no case and leaves
// varData as it was.
void TQelMonsterItem::DescribeField(int32_t id, TCatalogVarData& varData, bool) {
  switch (id) {
    case 1:
      varData.SetString(&FName, true);
      break;
    case 2:
      varData.SetString(&FGraphicName, true);
      break;
    case 3:
      varData.SetInteger(&FHue, 0);
      break;
    case 4:
      varData.SetInteger(&FMaxHp, 10);
      break;
    case 5:
      varData.SetInteger(&FMaxMp, 10);
      break;
    case 6:
      varData.SetInteger(&FAttack, 10);
      break;
    case 7:
      varData.SetInteger(&FDefense, 10);
      break;
    case 8:
      varData.SetInteger(&FSpirit, 10);
      break;
    case 9:
      varData.SetInteger(&FAgility, 10);
      break;
    case 10:
      varData.SetBoolean(&FTransparent, 0);
      break;
    case 11:
      varData.SetInteger(&FExperience, 0);
      break;
    case 12:
      varData.SetInteger(&FGold, 0);
      break;
    case 13:
      varData.SetInteger(&FDropItem, 0);
      break;
    case 14:
      varData.SetInteger(&FDropChance, 100);
      break;
    case 21:
      varData.SetBoolean(&FCritical, 0);
      break;
    case 22:
      varData.SetInteger(&FCriticalChance, 30);
      break;
    case 26:
      varData.SetBoolean(&FMiss, 0);
      break;
    case 28:
      varData.SetBoolean(&FOption28, 0);
      break;
    case 31:
    case 32:
      // Chunks 31 and 32 share one table, and 31 is passed as the first id of the pair. The
      // attribute ranks below use 33 and 34 in the same way.
      FConditionRanks.Describe(id, 31, varData);
      break;
    case 33:
    case 34:
      FAttributeRanks.Describe(id, 33, varData);
      break;
    case 42:
      varData.SetList(&FActs);
      break;
  }
}

void TQelMonsterItem::Clear() {
  FName.clear();
  FGraphicName.clear();
  FHue = 0;
  // One value serves all six members, and it must agree with the 10 given for chunks 4 to 9 above.
  FMaxHp = FMaxMp = FAttack = FDefense = FSpirit = FAgility = 10;
  FTransparent = 0;
  FExperience = 0;
  FGold = 0;
  FDropItem = 0;
  FDropChance = 100;
  FCritical = 0;
  FCriticalChance = 30;
  FMiss = 0;
  FOption28 = 0;
  // Emptied tables fall back on their own defaults, so ConditionRank then gives 1 and
  // AttributeRank gives 2 for any id.
  FConditionRanks.Clear();
  FAttributeRanks.Clear();
  FActs.Clear();
  // Added after the list is emptied, so a cleared monster has exactly one action, with id 1 and
  // the defaults of TQelMonsterActItem.
  FActs.GetOrAdd(1);
}

void TQelMonsterItem::SaveToStream(TStream& stream) {
  // Trimming has to come before the base class writes, or the untrimmed tables would go to the
  // stream. It changes the monster in memory as well, not just the written copy. The limits come
  // from DbStatus and DbAttrib, so those tables should be set up before monsters are saved.
  FConditionRanks.Trim(TrimLimit(DbStatus));
  FAttributeRanks.Trim(TrimLimit(DbAttrib));
  TCatalogItem::SaveToStream(stream);
}
