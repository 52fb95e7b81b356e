#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "data/Catalog.h"
#include "data/QD_Skill.h"
#include "data/QD_Status.h"
#include "state/WordBlock.h"

// Action kinds of TQelgUnitActItem.FKind.
enum TQelgActionKind : uint8_t {
  kActionBasic = 0,
  kActionSkill = 1,
  kActionTransform = 2,
  kActionItem = 3,
  kActionNone = 4,
  // Chosen by ChooseAction when the unit's turn comes.
  kActionAuto = 5,
};

// Basic actions of TQelgUnitActItem.FBasicType.
enum TQelgBasicAction : uint8_t {
  kBasicAttack = 0,
  kBasicDoubleAttack = 1,
  kBasicDefend = 2,
  kBasicObserve = 3,
  kBasicCharge = 4,
  kBasicSelfDestruct = 5,
  kBasicEscape = 6,
};

// Parameter numbers of ChangeModifier.
enum TQelgParameter : int32_t {
  kParameterAttack = 2,
  kParameterDefense = 3,
  kParameterSpirit = 4,
  kParameterAgility = 5,
};

// What a battler will do in the current battle turn and at whom.
class TQelgUnitActItem {
 public:
  void Reset() { *this = TQelgUnitActItem(); }

  uint8_t FKind = kActionNone;
  uint8_t FBasicType = 0;
  int32_t FSkillId = 0;
  int32_t FTransformId = 0;
  int32_t FItemId = 0;
  int32_t FSkillTopRow = 0;
  int32_t FSwitchOnId = 0;
  int32_t FSwitchOffId = 0;
  // One of TQelgUnitItem::TQelgTargetKind.
  uint8_t FTargetKind = 0;
  int32_t FTargetIndex = 0;
};

// Everything that fights: the heroes and the battle monsters. The rules that act the same on
// both sides live here; what differs by side is asked through the virtual questions.
class TQelgUnitItem : public TCatalogItem {
 public:
  // Targets of TQelgUnitActItem.FTargetKind. In the class, since the map's script numbers
  // already use such names.
  enum TQelgTargetKind : uint8_t {
    kTargetNone = 0,
    kTargetHero = 1,
    kTargetParty = 2,
    kTargetMonster = 3,
    kTargetTroop = 4,
  };

  explicit TQelgUnitItem(int32_t id) : TCatalogItem(id) { TQelgUnitItem::Clear(); }

  // The base saves nothing itself.
  void DescribeField(int32_t id, TCatalogVarData& varData, bool reading) override;
  void Clear() override;

  virtual std::string GetName() = 0;
  virtual int32_t GetMaxHp() = 0;
  virtual int32_t GetMaxMp() = 0;
  virtual int32_t GetBaseAttack() = 0;
  virtual int32_t GetBaseDefense() = 0;
  virtual int32_t GetBaseSpirit() = 0;
  virtual int32_t GetBaseAgility() = 0;
  // Ranks 0 to 4.
  virtual int32_t GetAttributeRank(int32_t AttributeId) = 0;
  virtual int32_t GetConditionRank(int32_t ConditionId) = 0;
  virtual bool WeaponHasAttribute(int32_t AttributeId);
  virtual int32_t WeaponConditionChance(int32_t ConditionId);
  virtual int32_t ArmorConditionResist(int32_t ConditionId);
  virtual double GetCriticalRate() = 0;
  virtual int32_t GetHitRate() = 0;
  virtual bool HasStrongDefense();
  virtual bool AttacksFirst();
  virtual bool AttacksTwice();
  virtual bool AttacksAll();
  virtual bool IgnoresEvasion();
  virtual bool PreventsCriticals();
  virtual bool RaisesEvasion();
  virtual bool HalvesMpCost();
  virtual bool NoTerrainDamage();
  virtual int32_t GetAttackMpCost();
  virtual bool IsSameSide(TQelgUnitItem& Other) = 0;
  virtual bool IsHero() = 0;
  virtual bool IsMonster() = 0;
  virtual bool CanUseItem(int32_t ItemId);
  // "Invalid Technical Skill" for a skill id that names no skill (0 answers false).
  virtual bool CanUseSkill(int32_t SkillId);
  virtual void ChooseAction() = 0;
  // The MP the skill costs this unit: its cost, halved upward while the unit halves MP costs.
  int32_t GetSkillMpCost(int32_t SkillId);

  // HP and MP, always within 0..the maximum of the moment. Each answers the change made.
  int32_t Heal(int32_t N);
  int32_t Damage(int32_t N, bool Lethal);
  int32_t GainMp(int32_t N);
  int32_t LoseMp(int32_t N);
  int32_t GetHpColor();
  int32_t GetMpColor();
  void FullRecovery();

  // Parameters.
  int32_t ChangeModifier(int32_t Parameter, int32_t N);
  int32_t ReduceModifier(int32_t Parameter, int32_t N);
  int32_t GetAttack();
  int32_t GetDefense();
  int32_t GetSpirit();
  int32_t GetAgility();

  // Conditions. Ids outside the database's conditions read as not held; writes are ignored.
  int32_t GetConditionTurns(int32_t ConditionId);
  void SetConditionTurns(int32_t ConditionId, int32_t Turns);
  void SetConditionCount(int32_t N);
  bool HasCondition(int32_t ConditionId) { return GetConditionTurns(ConditionId) > 0; }
  void AddCondition(int32_t ConditionId);
  void RemoveCondition(int32_t ConditionId);
  int32_t GetTopCondition();
  std::string GetConditionName();
  int32_t GetConditionColor();
  int32_t GetHitChance();
  bool CanAct();
  bool AttacksRandomEnemy();
  bool AttacksRandomAlly();
  bool ActsNormally();
  bool HasLastingNoActionCondition();
  bool IsAlive() const { return FPresent && FHp > 0; }

  // Attribute resistance. Ids outside the database's attributes read as neutral.
  int32_t GetAttributeShift(int32_t AttributeId);
  void SetAttributeShift(int32_t AttributeId, int32_t Shift);
  void SetAttributeShiftCount(int32_t N);
  int32_t GetResistRank(int32_t AttributeId);
  bool LowerResistance(int32_t AttributeId);
  bool RaiseResistance(int32_t AttributeId);

  // Actions; the unit is the attacker or user.
  void RollActionOrder();
  int32_t GetAttackDamage(TQelgUnitItem& Target);
  int32_t GetSkillEffect(int32_t SkillId, TQelgUnitItem& Target);
  bool IsAffectedBySkill(int32_t SkillId);
  // Drops what lasts only for a battle.
  void EndBattle();

  uint8_t FPresent = 1;
  TQelgUnitActItem FAction;
  int32_t FHp = 0;
  int32_t FMp = 0;
  int32_t FAttackMod = 0;
  int32_t FDefenseMod = 0;
  int32_t FSpiritMod = 0;
  int32_t FAgilityMod = 0;
  // Entry i for attribute i + 1: the shift plus one (0, 1 or 2).
  TWordBlock FAttributeShifts;
  // Entry i for condition i + 1: turns held, 0 not held.
  int32_t FConditionCount = 0;
  TWordBlock FConditionTurns;
  int32_t FOrderValue = 0;
  uint8_t FCharged = 0;

 protected:
  // The condition turns as read from a save: the count is cut to the block, never beyond it.
  void FitConditionsToBlock();

 private:
  // The conditions held, in id order; ids beyond the database's never count.
  std::vector<TQelStatusItem*> HeldConditions();
  int32_t* Modifier(int32_t Parameter);
  int32_t BaseParameter(int32_t Parameter);
  // Base plus modifier within 1..9999, halved while a held condition halves it.
  int32_t BattleValue(int32_t Parameter, uint8_t TQelStatusItem::*Halves);
  bool CanUseSkillHere(const TQelSkillItem& Skill);
  // The entry's index once the array covers the database's ids, -1 for an id beyond them.
  int32_t ConditionIndex(int32_t ConditionId);
  int32_t AttributeIndex(int32_t AttributeId);
};

// The battle troop as the battlers see it. The monster unit builds on this one, and its owner
// sets GameTroopLink to it; while it is unset there is no troop.
class TQelgTroopLink {
 public:
  virtual ~TQelgTroopLink() = default;
  virtual int32_t TroopSize() = 0;
  // Index 0..TroopSize - 1.
  virtual TQelgUnitItem& TroopMember(int32_t Index) = 0;
};
extern TQelgTroopLink* GameTroopLink;
