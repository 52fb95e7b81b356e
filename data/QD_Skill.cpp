/*
 * Ties the fields of a skill to chunk ids, gives a new skill its defaults and trims its flag
 * arrays on saving. DescribeField handles one id per call and leaves varData alone for an id
 * without a case. The second arguments of SetInteger and SetBoolean repeat the values that Clear
 * sets, so the two methods must change together.
 */
#include "data/QD_Skill.h"

#include "data/QD_Attrib.h"
#include "data/QD_Status.h"

TQelSkill* DbSkill = nullptr;

void TQelSkillItem::DescribeField(int32_t id, TCatalogVarData& varData, bool) {
  switch (id) {
    case 1:
      varData.SetString(&FName, true);
      break;
    case 2:
      varData.SetString(&FDescription, true);
      break;
    case 3:
      varData.SetString(&FMessage1, true);
      break;
    case 4:
      varData.SetString(&FMessage2, true);
      break;
    case 7:
      varData.SetInteger(&FFailureMessage, 0);
      break;
    case 8:
      // The 1 is the length in bytes, not a default; Clear sets this field to 0.
      varData.SetFixed(&FType, 1);
      break;
    case 11:
      varData.SetInteger(&FMpCost, 0);
      break;
    case 12:
      varData.SetFixed(&FScope, 1);
      break;
    case 13:
      varData.SetInteger(&FSwitch, 1);
      break;
    case 14:
      varData.SetInteger(&FAnimation, 1);
      break;
    case 16:
      // The sound is a record with its own chunk ids, mapped in TQelSound::DescribeField, so its
      // ids 1, 3 and 4 do not clash with the same ids of the skill.
      varData.SetRecord(&FSound);
      break;
    case 18:
      varData.SetBoolean(&FMenuUsable, 1);
      break;
    case 19:
      varData.SetBoolean(&FBattleUsable, 0);
      break;
    case 21:
      varData.SetInteger(&FPhysicalRate, 0);
      break;
    case 22:
      varData.SetInteger(&FMagicalRate, 3);
      break;
    case 23:
      varData.SetInteger(&FVariance, 4);
      break;
    case 24:
      varData.SetInteger(&FPower, 0);
      break;
    case 25:
      varData.SetInteger(&FSuccessRate, 100);
      break;
    case 31:
      varData.SetBoolean(&FAffectHp, 0);
      break;
    case 32:
      varData.SetBoolean(&FAffectMp, 0);
      break;
    case 33:
      varData.SetBoolean(&FAffectAttack, 0);
      break;
    case 34:
      varData.SetBoolean(&FAffectDefense, 0);
      break;
    case 35:
      varData.SetBoolean(&FAffectSpirit, 0);
      break;
    case 36:
      varData.SetBoolean(&FAffectAgility, 0);
      break;
    case 37:
      varData.SetBoolean(&FAbsorb, 0);
      break;
    case 38:
      varData.SetBoolean(&FIgnoreDefense, 0);
      break;
    case 41:
    // Both ids reach one call: 41 is the number of entries, 42 the entries themselves.
    case 42:
      FConditions.Describe(id, 41, varData);
      break;
    case 43:
    case 44:
      FAttributes.Describe(id, 43, varData);
      break;
    case 45:
      varData.SetBoolean(&FResistanceChange, 0);
      break;
  }
}

void TQelSkillItem::Clear() {
  FName.clear();
  FDescription.clear();
  FMessage1.clear();
  FMessage2.clear();
  FFailureMessage = 0;
  FType = kNormal;
  FMpCost = 0;
  FScope = 0;
  FSwitch = 1;
  FAnimation = 1;
  FSound.Clear();
  FMenuUsable = 1;
  FBattleUsable = 0;
  FPhysicalRate = 0;
  FMagicalRate = 3;
  FVariance = 4;
  FPower = 0;
  FSuccessRate = 100;
  FAffectHp = FAffectMp = FAffectAttack = FAffectDefense = FAffectSpirit = FAffectAgility = 0;
  FAbsorb = 0;
  FIgnoreDefense = 0;
  FConditions.Clear();
  FAttributes.Clear();
  FResistanceChange = 0;
}

void TQelSkillItem::SaveToStream(TStream& stream) {
  // Flags 1, 0, 1, 0, 0 are cut to 1, 0, 1. If the condition table holds only two records, the
  // limit then cuts them to 1, 0, so a trailing 0 can remain.
  FConditions.Trim(TrimLimit(DbStatus));
  FAttributes.Trim(TrimLimit(DbAttrib));
  TCatalogItem::SaveToStream(stream);
}
