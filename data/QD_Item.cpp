/*
 * Describes, resets and saves the one record type that serves all kinds of item. The kinds share a
 * single set of fields and chunks, so the fields of a weapon are described for a medicine as well.
 * The hero, condition and attribute flags are tables indexed by id, each taking two neighbouring
 * chunks. The last two of these tables are trimmed before writing, with limits taken from the
 * status and attribute databases.
 */
#include "data/QD_Item.h"

#include "data/QD_Attrib.h"
#include "data/QD_Status.h"

TQelItem* DbItem = nullptr;

// Defaults other than zero, such as 90 for the hit rate and 1 for the uses, the skill and menu
// use, appear both here and in Clear and must be changed in both places.
void TQelItemItem::DescribeField(int32_t id, TCatalogVarData& varData, bool) {
  switch (id) {
    case 1:
      varData.SetString(&FName, true);
      break;
    case 2:
      varData.SetString(&FDescription, true);
      break;
    case 3:
      varData.SetFixed(&FKind, 1);
      break;
    case 5:
      varData.SetInteger(&FPrice, 0);
      break;
    case 6:
      varData.SetInteger(&FUses, 1);
      break;
    case 11:
      varData.SetInteger(&FAttack, 0);
      break;
    case 12:
      varData.SetInteger(&FDefense, 0);
      break;
    case 13:
      varData.SetInteger(&FSpirit, 0);
      break;
    case 14:
      varData.SetInteger(&FAgility, 0);
      break;
    case 15:
      varData.SetFixed(&FTwoHanded, 1);
      break;
    case 16:
      varData.SetInteger(&FAttackMp, 0);
      break;
    case 17:
      varData.SetInteger(&FHitRate, 90);
      break;
    case 18:
      varData.SetInteger(&FCriticalBonus, 0);
      break;
    case 20:
      varData.SetInteger(&FAnimation, 1);
      break;
    case 21:
      varData.SetBoolean(&FFirstStrike, 0);
      break;
    case 22:
      varData.SetBoolean(&FDoubleAttack, 0);
      break;
    case 23:
      varData.SetBoolean(&FAttackAll, 0);
      break;
    case 24:
      varData.SetBoolean(&FIgnoreEvasion, 0);
      break;
    case 25:
      varData.SetBoolean(&FPreventCritical, 0);
      break;
    case 26:
      varData.SetBoolean(&FRaiseEvasion, 0);
      break;
    case 27:
      varData.SetBoolean(&FHalfMp, 0);
      break;
    case 28:
      varData.SetBoolean(&FNoTerrainDamage, 0);
      break;
    case 31:
      varData.SetFixed(&FTargetAll, 1);
      break;
    case 32:
      varData.SetInteger(&FHpPercent, 0);
      break;
    case 33:
      varData.SetInteger(&FHpPoints, 0);
      break;
    case 34:
      varData.SetInteger(&FMpPercent, 0);
      break;
    case 35:
      varData.SetInteger(&FMpPoints, 0);
      break;
    case 37:
      varData.SetBoolean(&FNotInBattle, 0);
      break;
    case 38:
      varData.SetBoolean(&FOnlyDead, 0);
      break;
    case 41:
      varData.SetInteger(&FSeedMaxHp, 0);
      break;
    case 42:
      varData.SetInteger(&FSeedMaxMp, 0);
      break;
    case 43:
      varData.SetInteger(&FSeedAttack, 0);
      break;
    case 44:
      varData.SetInteger(&FSeedDefense, 0);
      break;
    case 45:
      varData.SetInteger(&FSeedSpirit, 0);
      break;
    case 46:
      varData.SetInteger(&FSeedAgility, 0);
      break;
    case 51:
      varData.SetFixed(&FSkillMessages, 1);
      break;
    case 53:
      varData.SetInteger(&FSkill, 1);
      break;
    case 55:
      varData.SetInteger(&FSwitch, 1);
      break;
    case 57:
      varData.SetBoolean(&FMenuUsable, 1);
      break;
    case 58:
      varData.SetBoolean(&FBattleUsable, 0);
      break;
    case 61:
    case 62:
      // Both ids of the pair go to the same table; the first id, 61, is passed along so that the
      // table can tell 61 from 62.
      FUsable.Describe(id, 61, varData);
      break;
    case 63:
    case 64:
      FConditions.Describe(id, 63, varData);
      break;
    case 65:
    case 66:
      FAttributes.Describe(id, 65, varData);
      break;
    case 67:
      varData.SetInteger(&FConditionChance, 0);
      break;
  }
}

void TQelItemItem::Clear() {
  FName.clear();
  FDescription.clear();
  FKind = kCommon;
  FPrice = 0;
  FUses = 1;
  FAttack = FDefense = FSpirit = FAgility = 0;
  FTwoHanded = 0;
  FAttackMp = 0;
  FHitRate = 90;
  FCriticalBonus = 0;
  FAnimation = 1;
  FFirstStrike = FDoubleAttack = FAttackAll = FIgnoreEvasion = 0;
  FPreventCritical = FRaiseEvasion = FHalfMp = FNoTerrainDamage = 0;
  FTargetAll = 0;
  FHpPercent = FHpPoints = FMpPercent = FMpPoints = 0;
  FNotInBattle = 0;
  FOnlyDead = 0;
  FSeedMaxHp = FSeedMaxMp = FSeedAttack = FSeedDefense = FSeedSpirit = FSeedAgility = 0;
  FSkillMessages = 0;
  FSkill = 1;
  FSwitch = 1;
  FMenuUsable = 1;
  FBattleUsable = 0;
  // Missing entries read as 1 in this table and as 0 in the next two, so a new item is open to
  // every hero but carries no condition or attribute.
  FUsable.Clear();
  FConditions.Clear();
  FAttributes.Clear();
  FConditionChance = 0;
}

void TQelItemItem::SaveToStream(TStream& stream) {
  // Trimming shortens the tables in memory too, and must come before the base class writes them.
  // An entry cut off here was 0 and still reads as 0. FUsable cannot be treated this way: a
  // trailing 0 that was cut would read as 1 and allow the hero.
  FConditions.Trim(TrimLimit(DbStatus));
  FAttributes.Trim(TrimLimit(DbAttrib));
  TCatalogItem::SaveToStream(stream);
}

// The kinds 1 to 5 stand in slot order, so subtracting kWeapon gives the slot: a helmet is kind 4
// and goes to slot 3. Renumbering the kinds would move equipment to other slots.
int32_t TQelItemItem::EquipSlot() const {
  return IsWeapon() || IsArmor() ? FKind - kWeapon : -1;
}
