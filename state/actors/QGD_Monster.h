#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "data/Catalog.h"
#include "data/GR_Animation.h"
#include "media/CaldraSheet.h"
#include "state/actors/QGD_Unit.h"

class TCaldraBoard;
class TQelMonsterItem;
class TQelMonsterActItem;
class TQelSkillItem;

// One monster of the battle troop: a battler whose parameters are its database monster's, with
// its battler image and the small effects of the battle (flash, blink, death fade, vanish).
// Its catalog id is its troop index + 1.
class TQelgMonsterItem : public TQelgUnitItem {
 public:
  explicit TQelgMonsterItem(int32_t id);

  void Clear() override;

  std::string GetName() override;
  int32_t GetMaxHp() override;
  int32_t GetMaxMp() override;
  int32_t GetBaseAttack() override;
  int32_t GetBaseDefense() override;
  int32_t GetBaseSpirit() override;
  int32_t GetBaseAgility() override;
  int32_t GetAttributeRank(int32_t AttributeId) override;
  int32_t GetConditionRank(int32_t ConditionId) override;
  double GetCriticalRate() override;
  int32_t GetHitRate() override;
  bool IsSameSide(TQelgUnitItem& Other) override;
  bool IsHero() override { return false; }
  bool IsMonster() override { return true; }
  void ChooseAction() override;

  // The battle's rewards.
  int32_t GetExp();
  int32_t GetGold();
  int32_t GetDropItem();
  int32_t GetDropChance();

  // A fresh monster at full HP and MP, with its image.
  void SetMonster(int32_t MonsterId);
  // Turns into another monster; conditions, modifiers and the action stay.
  void Transform(int32_t MonsterId);
  void SetFlash(int32_t Red, int32_t Green, int32_t Blue, int32_t Strength, int32_t Frames);
  void SetBlink(int32_t Frames) { FBlinkFrames = Frames; }
  static constexpr int32_t kDeathFadeFrames = 36;
  static constexpr int32_t kVanishFrames = 20;
  void StartDeathFade() { FDeathFade = kDeathFadeFrames; }
  void StartVanish() { FVanish = kVanishFrames; }

  void UpdateEffects();
  void Draw(TCaldraBoard& Board);
  // One frame of a battle animation placed on this monster.
  void DrawAnimation(TCaldraBoard& Board, TQelAnimationGraphic& Graphic, int32_t AnimationId,
                     int32_t Frame);
  bool IsDrawn();
  int32_t GetDrawOrderKey() const;
  // The troop index.
  int32_t GetIndex() const { return FID - 1; }
  TQelMonsterItem& GetData() const;

  int32_t FMonsterId = 0;
  int32_t FScreenX = 0;
  int32_t FScreenY = 0;
  TCaldraSheet FSheet;
  int32_t FFlashRed = 100;
  int32_t FFlashGreen = 100;
  int32_t FFlashBlue = 100;
  double FFlashStrength = 0;
  int32_t FFlashFrames = 0;
  int32_t FBlinkFrames = 0;
  int32_t FDeathFade = 0;
  int32_t FVanish = 0;

 private:
  void LoadImage();
  bool ActionConditionHolds(const TQelMonsterActItem& Act);
  bool Considered(const TQelMonsterActItem& Act);
  bool HelpsNobody(const TQelMonsterActItem& Act);
  // A basic attack on a living party member; no action when none is alive.
  void AttackRandomHero();
  bool TargetRandomHero();
  void FillAction(const TQelMonsterActItem& Act);
  void FillSkillTarget(const TQelSkillItem& Skill);
};

// One entry of the troop's draw order, alive only during one Draw.
struct TMonsterOrder {
  int32_t FIndex;
  int32_t FKey;
};

// Ascending key; of equal keys the higher troop index first.
bool CompareMonsterOrder(const TMonsterOrder& A, const TMonsterOrder& B);

// The troop of the current battle, in placement order, and the animation shown over it. Not
// saved: it lives from SetupTroop to the next Clear.
class TQelgMonster : public TCatalogOf<TQelgMonsterItem>, public TQelgTroopLink {
 public:
  TQelgMonster();
  TQelgMonster(const TQelgMonster&) = delete;
  TQelgMonster& operator=(const TQelgMonster&) = delete;

  int32_t TroopSize() override { return Count(); }
  TQelgUnitItem& TroopMember(int32_t Index) override { return GetMember(Index); }

  void Clear();
  // Raises "Invalid Monster Chara" for an index outside the troop.
  TQelgMonsterItem& GetMember(int32_t Index) const;
  void SetupTroop(int32_t GroupId);
  // Target: a troop index, -1 every monster, -2 nothing drawn. AnimationId 0 stands for a
  // pause with the enemy-attack sound.
  void StartAnimation(int32_t AnimationId, int32_t Target);
  int32_t GetAverageAgility() const;
  int32_t GetLivingCount() const;
  void Update();
  void Draw(TCaldraBoard& Board);
  // Every monster that can act plans its action, in troop order.
  void ChooseActions();

  int32_t FGroupId = 0;
  std::unique_ptr<TQelAnimationGraphic> FAnimation;
  int32_t FAnimationId = 0;
  int32_t FAnimationTarget = 0;
  int32_t FAnimationCounter = 0;
  bool FAnimationPlaying = false;

 private:
  void UpdateAnimation();
  void FlashTargets(const TQelAnimationGraphic::TFlash& Flash);
};

extern TQelgMonster* GameMonster;
