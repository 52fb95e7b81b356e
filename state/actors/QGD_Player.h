#pragma once

#include <cstdint>
#include <string>

#include "data/Catalog.h"
#include "data/QD_Item.h"
#include "platform/Stream.h"
#include "state/WordBlock.h"
#include "state/actors/QGD_Unit.h"

class TQelPlayerItem;
class TQelSkillItem;

// Equipment slots.
enum TQelgEquipSlot : int32_t {
  kSlotWeapon = 0,
  kSlotShield = 1,
  kSlotArmor = 2,
  kSlotHelmet = 3,
  kSlotAccessory = 4,
};

// A hero at run time: a battler that carries between battles its name and title, sprite and
// face overrides, level and experience, parameter bonuses, learned skills and equipment. Its
// catalog id is the database hero's.
class TQelgPlayerItem : public TQelgUnitItem {
 public:
  static constexpr int32_t kSlotCount = 5;
  static constexpr int32_t kMaxExp = 999999;
  static constexpr int32_t kMaxBonus = 999;
  // The one-byte text that stands for the database's name or title.
  static const std::string kDatabaseText;

  explicit TQelgPlayerItem(int32_t id);

  void DescribeField(int32_t id, TCatalogVarData& varData, bool reading) override;
  // The hero at its database start; "Invalid Hero" when the id names no database hero.
  void Clear() override;
  // Fits the skill and condition counts to the blocks read, and HP and MP to their maxima.
  void LoadFromStream(TStream& Stream) override;

  std::string GetName() override;
  int32_t GetMaxHp() override;
  int32_t GetMaxMp() override;
  int32_t GetBaseAttack() override;
  int32_t GetBaseDefense() override;
  int32_t GetBaseSpirit() override;
  int32_t GetBaseAgility() override;
  int32_t GetAttributeRank(int32_t AttributeId) override;
  int32_t GetConditionRank(int32_t ConditionId) override;
  bool WeaponHasAttribute(int32_t AttributeId) override;
  int32_t WeaponConditionChance(int32_t ConditionId) override;
  int32_t ArmorConditionResist(int32_t ConditionId) override;
  double GetCriticalRate() override;
  int32_t GetHitRate() override;
  bool HasStrongDefense() override;
  bool AttacksFirst() override;
  bool AttacksTwice() override;
  bool AttacksAll() override;
  bool IgnoresEvasion() override;
  bool PreventsCriticals() override;
  bool RaisesEvasion() override;
  bool HalvesMpCost() override;
  bool NoTerrainDamage() override;
  int32_t GetAttackMpCost() override;
  bool IsSameSide(TQelgUnitItem& Other) override { return Other.IsHero(); }
  bool IsHero() override { return true; }
  bool IsMonster() override { return false; }
  bool CanUseItem(int32_t ItemId) override;
  // The automatic fighter.
  void ChooseAction() override;

  TQelPlayerItem& GetData() const;

  // Names and looks.
  void SetName(const std::string& Text);
  std::string GetTitle();
  void SetTitle(const std::string& Text);
  std::string GetGraphicName();
  int32_t GetGraphicIndex();
  int32_t GetGraphicTransparency();
  void SetGraphic(const std::string& Name, int32_t Index, bool Transparent);
  std::string GetFaceName();
  int32_t GetFaceIndex();
  void SetFace(const std::string& Name, int32_t Index);
  std::string GetSkillCommandName();

  // Level and experience.
  int32_t GetLevel() const { return FLevel; }
  int32_t GetExp() const { return FExp; }
  // 1000000 once the curve passes 999999.
  int32_t GetExpForLevel(int32_t L);
  int32_t GetExpForNextLevel() { return GetExpForLevel(FLevel + 1); }
  int32_t GetMaxLevel();
  // With ShowMessages, a level-up puts its lines into the message queue.
  void GainExp(int32_t N, bool ShowMessages);
  void LoseExp(int32_t N);
  void LevelUp(int32_t N, bool ShowMessages);
  void LevelDown(int32_t N);
  // Kind 0 max HP, 1 max MP, 2 attack, 3 defence, 4 spirit, 5 agility.
  void ChangeBonus(int32_t Kind, int32_t N);
  void ReduceBonus(int32_t Kind, int32_t N);
  int32_t GetParameterTotal();

  // Skills.
  int32_t GetSkillCount() const { return FSkillCount; }
  int32_t GetSkillAt(int32_t Index) const { return FSkills.At(Index); }
  bool KnowsSkill(int32_t SkillId) const;
  void LearnSkill(int32_t SkillId);
  void ForgetSkill(int32_t SkillId);

  // Equipment.
  int32_t GetEquipment(int32_t Slot) const;
  bool IsEquipped(int32_t ItemId) const;
  // Fails the consistency check for a slot outside 0..4.
  bool CanEquip(int32_t Slot, int32_t ItemId);
  // Moves items between the slot and the inventory; a two-handed weapon empties the other hand.
  void Equip(int32_t Slot, int32_t ItemId);
  void Unequip(int32_t Slot) { Equip(Slot, 0); }
  // Without tests and without the inventory (previews, the battle test); fails the consistency
  // check for a slot outside 0..4.
  void SetEquipmentRaw(int32_t Slot, int32_t ItemId);
  // The inventory entries the slot can take, plus one for the empty choice.
  int32_t GetEquippableCount(int32_t Slot);
  int32_t GetEquippableAt(int32_t Slot, int32_t N);
  bool HasTwoWeapons();
  bool HasLockedEquipment();
  bool IsAutoBattle();
  int32_t GetAttackAnimation();
  int32_t GetSecondAttackAnimation();

  // Battle and field.
  bool TakesCommands();
  // One step's field damage of the held conditions, with a red flash of the screen when any
  // hurt.
  void ApplyWalkingConditionDamage();
  double RateSkill(int32_t SkillId);
  double RateSkillOn(int32_t SkillId, TQelgUnitItem& Target);
  double RateBestAttack();
  double RateAttackOn(TQelgUnitItem& Monster);

  std::string FNameOverride;
  std::string FTitleOverride;
  std::string FGraphicName;
  int32_t FGraphicIndex = 0;
  int32_t FGraphicTransparency = 0;
  std::string FFaceName;
  int32_t FFaceIndex = 0;
  int32_t FLevel = 1;
  int32_t FExp = 0;
  int32_t FMaxHpBonus = 0;
  int32_t FMaxMpBonus = 0;
  int32_t FAttackBonus = 0;
  int32_t FDefenseBonus = 0;
  int32_t FSpiritBonus = 0;
  int32_t FAgilityBonus = 0;
  int32_t FSkillCount = 0;
  TWordBlock FSkills;
  // Five item ids, slot 0 to 4.
  TWordBlock FEquipment;

 private:
  int32_t Curve(int32_t Param);
  int32_t EquippedParameter(int32_t Param, int32_t Bonus, int32_t TQelItemItem::*Field);
  bool AnyEquipped(bool Weapons, uint8_t TQelItemItem::*Flag);
  TQelItemItem* EquippedItem(int32_t Slot);
  TQelItemItem* Weapon(int32_t Slot);
  bool SlotTakes(int32_t Slot, const TQelItemItem& Item);
  void ApplyTwoHandedRule(int32_t Slot, bool ReturnToInventory);
  void CutToMaxima();
  void PushLevelUpLines(int32_t OldLevel, bool ShowMessages);
  int32_t PartySlot();
  int32_t BestTarget(int32_t SkillId, bool OnTroop);
};

// One run-time hero for every hero of the database.
class TQelgPlayer : public TCatalogOf<TQelgPlayerItem> {
 public:
  TQelgPlayer() { Reset(); }

  void Reset();
  // The heroes the file lacks come at their database start.
  void LoadFromStream(TStream& Stream) override;
  // Both raise "Invalid Hero" when there is none.
  TQelgPlayerItem& GetByIndex(int32_t Index) const;
  TQelgPlayerItem& GetHero(int32_t HeroId) const;

 private:
  void CreateMissing();
};

extern TQelgPlayer* GamePlayer;
