// A unit's turn: the checks that cancel it, the conditions' work of the turn, the basic actions
// and the attack with its hit, critical and damage rules.
#include <algorithm>
#include <cstdint>
#include <string>

#include "data/QD_Status.h"
#include "data/QD_Vocabulary.h"
#include "scenes/battle/QS_Battle.h"
#include "state/GameMath.h"
#include "state/QGD_System.h"
#include "state/Random.h"
#include "state/actors/QGD_Monster.h"
#include "state/actors/QGD_PartyInfo.h"
#include "state/actors/QGD_Player.h"
#include "state/actors/QGD_Unit.h"

namespace {

// Vocabulary terms said after the acting unit's name.
enum : int32_t {
  kTermAttacks = 11,
  kTermCriticalOnMonster = 12,
  kTermCriticalOnHero = 13,
  kTermDefends = 14,
  kTermObserves = 15,
  kTermCharges = 16,
  kTermSelfDestructs = 17,
  kTermFlees = 18,
  kTermTransforms = 19,
};

// The white a monster lights up with while it acts.
constexpr int32_t kActingFlash = 10;
constexpr int32_t kActingFlashFrames = 10;
// The evasion armour adds to the miss chance, in percent.
constexpr double kEvasionBonus = 25;

const std::string& term(int32_t Id) {
  return DbVocabulary->Term(Id);
}

// Null means a party member; ExecuteAction tells the two sides apart this way.
TQelgMonsterItem* asMonster(TQelgUnitItem& Unit) {
  return dynamic_cast<TQelgMonsterItem*>(&Unit);
}

// An attack's damage moved up or down by at most a fifth of it, at least by 0 or 1.
int32_t withVariance(int32_t Damage) {
  // The spread is four tenths of the damage, centred on it: 50 gives a spread of 20 and a result
  // from 40 to 60. A damage of 0 still has a spread of 1 and can come out as 1. The 64-bit steps
  // keep large values from overflowing before the result is saturated.
  const int32_t spread = std::max(1, static_cast<int32_t>(int64_t{Damage} * 4 / 10));
  return SaturateToInt(int64_t{Damage} + Random(spread + 1) - spread / 2);
}

TQelgUnitItem* partyMember(int32_t Slot) {
  return GamePartyInfo->GetMember(Slot);
}

TQelgUnitItem* troopMember(int32_t Index) {
  return Index >= 0 ? GameMonster->ItemAt(Index) : nullptr;
}

// Null counts as fallen, so the result of a slot or index lookup can be passed in unchecked.
bool alive(const TQelgUnitItem* Unit) {
  return Unit && Unit->IsAlive();
}

// The index of a fallen single target moves to the lowest living one of its side.
bool retarget(int32_t& Index, int32_t Count, TQelgUnitItem* (*Member)(int32_t)) {
  // Index refers to the action's own field, so the animation and the blows that follow use the new
  // target. With index 2 fallen, 0 fallen and 1 living, it becomes 1; with nobody living it stays
  // as it was and the last test returns false.
  if (!alive(Member(Index))) {
    for (int32_t i = 0; i < Count; ++i) {
      if (alive(Member(i))) {
        Index = i;
        break;
      }
    }
  }
  return alive(Member(Index));
}

}  // namespace

// ---- the shared steps ----

void TQelBattleScene::ForEachTarget(const TQelgUnitActItem& Action,
                                    const std::function<void(TQelgUnitItem&)>& Apply) {
  // Kind and index are copied first, so a change to the action while Apply runs cannot redirect
  // the loop. The member counts below are read again on each pass.
  const uint8_t kind = Action.FTargetKind;
  const int32_t index = Action.FTargetIndex;
  auto applyTo = [&Apply](TQelgUnitItem* Unit) {
    if (Unit) Apply(*Unit);
  };
  switch (kind) {
    case TQelgUnitItem::kTargetHero:
      applyTo(partyMember(index));
      break;
    case TQelgUnitItem::kTargetParty:
      for (int32_t slot = 0; slot < GamePartyInfo->GetMemberCount(); ++slot)
        applyTo(partyMember(slot));
      break;
    case TQelgUnitItem::kTargetMonster:
      applyTo(troopMember(index));
      break;
    case TQelgUnitItem::kTargetTroop:
      for (int32_t i = 0; i < GameMonster->Count(); ++i) applyTo(troopMember(i));
      break;
  }
}

int32_t TQelBattleScene::AnimationTarget(const TQelgUnitActItem& Action) {
  switch (Action.FTargetKind) {
    case TQelgUnitItem::kTargetMonster:
      return Action.FTargetIndex;
    case TQelgUnitItem::kTargetTroop:
      return -1;
  }
  return -2;
}

double TQelBattleScene::WeighMiss(TQelgUnitItem& User, TQelgUnitItem& Target, double Miss) {
  if (!User.IgnoresEvasion()) {
    // A speed of 0 (1 halved by a condition) counts as 1, so the ratio stays a number.
    const double ratio =
        static_cast<double>(Target.GetAgility()) / std::max<int32_t>(1, User.GetAgility());
    // Only half of the speed difference counts: a target twice as fast turns a miss chance of 10
    // into 15, one half as fast into 7.5, and equal speeds leave it alone. The evasion bonus is
    // added after this scaling, so speed does not change its size.
    Miss *= 1 + (ratio - 1) / 2;
    if (Target.RaisesEvasion()) Miss += kEvasionBonus;
  }
  // A target that cannot act is never missed, whatever its speed or evasion added above.
  return Target.CanAct() ? Miss : 0;
}

void TQelBattleScene::PayMp(TQelgUnitItem& Unit, int32_t Cost) {
  // A halved cost of 5 takes 3 MP, a halved cost of 1 still takes 1.
  Unit.LoseMp(Unit.HalvesMpCost() ? (Cost + 1) / 2 : Cost);
}

void TQelBattleScene::WaitForAnimation() {
  while (GameMonster->FAnimationPlaying) WaitFrames(1, 1);
}

void TQelBattleScene::ShowEffectLine(const std::string& Text) {
  // Clearing starts at FMessageLine, so the caller must set it first; the lines above it stay on
  // show.
  ClearMessageLines();
  WaitFrames(4, 4);
  FMessageWindow->SetLine(FMessageLine, Text);
}

// ---- the turn ----

void TQelBattleScene::ExecuteAction(TQelgUnitItem& Unit) {
  // A reference, not a copy: what ChooseAction or the conditions change in the action is seen by
  // the tests further down.
  TQelgUnitActItem& act = Unit.FAction;
  TQelgMonsterItem* monster = asMonster(Unit);
  // The action was chosen earlier in the turn, so it is checked again now that the unit acts. A
  // return from any of these checks comes before ConditionTick and the switches, so neither
  // happens for that unit this turn.
  if (FFirstStrike && monster) return;
  if (!monster && !GamePartyInfo->IsMember(Unit.FID)) return;
  if (act.FKind == kActionSkill && !Unit.CanUseSkill(act.FSkillId)) return;
  // Another member may have used up the last one since this item was chosen.
  if (act.FKind == kActionItem && !GamePartyInfo->HasItem(act.FItemId)) return;
  if (act.FTargetKind == TQelgUnitItem::kTargetHero &&
      act.FTargetIndex >= GamePartyInfo->GetMemberCount())
    return;
  if (monster && act.FKind == kActionSkill && act.FTargetKind == TQelgUnitItem::kTargetMonster) {
    TQelgUnitItem* target = troopMember(act.FTargetIndex);
    if (!target || !target->IsAffectedBySkill(act.FSkillId)) return;
  }

  // Confused and automatic units choose once the others have chosen.
  if (act.FKind == kActionAuto || Unit.AttacksRandomEnemy() || Unit.AttacksRandomAlly())
    Unit.ChooseAction();
  if (monster) monster->SetFlash(31, 31, 31, kActingFlash, kActingFlashFrames);
  ConditionTick(Unit);
  // Tested after ConditionTick, so a unit with nothing to do still has its conditions worked
  // through. The flash is cancelled at once because no action follows.
  if (act.FKind == kActionNone) {
    if (monster) monster->SetFlash(31, 31, 31, 0, 0);
    return;
  }
  FMessageWindow->Clear();
  WaitFrames(4, 4);
  switch (act.FKind) {
    case kActionBasic:
      BasicAction(Unit);
      break;
    case kActionSkill:
      UseSkill(Unit);
      break;
    case kActionTransform:
      Transform(Unit);
      break;
    case kActionItem:
      UseItem(Unit);
      break;
  }
  // The switches are set even when the action missed or found no living target. On comes before
  // off, so a switch named by both ends up off.
  if (act.FSwitchOnId > 0) GameSystem->SetSwitch(act.FSwitchOnId, 1);
  if (act.FSwitchOffId > 0) GameSystem->SetSwitch(act.FSwitchOffId, 0);
}

void TQelBattleScene::ConditionTick(TQelgUnitItem& Unit) {
  auto show = [this, &Unit](const std::string& Message) {
    FMessageWindow->Clear();
    WaitFrames(4, 4);
    FMessageWindow->SetLine(0, Unit.GetName() + Message);
    WaitFrames(20, 60);
  };
  // Read before the loop, which may remove this very condition; the HasCondition test at the end
  // then tells whether it lasted.
  const int32_t top = Unit.GetTopCondition();
  for (int32_t id = 1; id <= DbStatus->Count(); ++id) {
    const int32_t turns = Unit.GetConditionTurns(id);
    if (turns < 1) continue;
    const TQelStatusItem& condition = DbStatus->GetByID(id);
    // With FRecoveryTurns at 3, a count of 3 only rises to 4, and the next tick is the first that
    // can roll for recovery. A condition that ends here costs no HP or MP this turn.
    if (turns > condition.FRecoveryTurns && Random(100) < condition.FRecoveryChance) {
      Unit.RemoveCondition(id);
      // The other conditions end without a message.
      if (id == top) show(condition.FEndMessage);
      continue;
    }
    Unit.SetConditionTurns(id, turns + 1);
    Unit.Damage(PercentOf(Unit.GetMaxHp(), condition.FBattleHpPercent, condition.FBattleHpPoints),
                false);
    Unit.LoseMp(PercentOf(Unit.GetMaxMp(), condition.FBattleMpPercent, condition.FBattleMpPoints));
  }
  if (top > 0 && Unit.HasCondition(top)) {
    const std::string& message = DbStatus->GetByID(top).FTurnMessage;
    if (!message.empty()) show(message);
  }
}

bool TQelBattleScene::RetargetIfDead(TQelgUnitItem& Unit) {
  TQelgUnitActItem& act = Unit.FAction;
  switch (act.FTargetKind) {
    case TQelgUnitItem::kTargetHero:
      return retarget(act.FTargetIndex, GamePartyInfo->GetMemberCount(), partyMember);
    case TQelgUnitItem::kTargetMonster:
      return retarget(act.FTargetIndex, GameMonster->Count(), troopMember);
  }
  // Targets covering a whole side are not tested here; AttackTarget passes over their fallen
  // members one by one.
  return true;
}

// ---- the basic actions ----

void TQelBattleScene::BasicAction(TQelgUnitItem& Unit) {
  auto announce = [this, &Unit](int32_t Term) {
    FMessageWindow->SetLine(0, Unit.GetName() + term(Term));
    WaitFrames(20, 60);
  };
  switch (Unit.FAction.FBasicType) {
    case kBasicAttack:
    case kBasicDoubleAttack:
      Attack(Unit);
      break;
    case kBasicDefend:
      announce(kTermDefends);
      break;
    case kBasicObserve:
      announce(kTermObserves);
      break;
    case kBasicCharge:
      announce(kTermCharges);
      // Kept for a later turn: AttackHit doubles the damage of a blow that lands and then clears
      // it.
      Unit.FCharged = 1;
      break;
    case kBasicSelfDestruct:
      SelfDestruct(Unit);
      break;
    case kBasicEscape:
      Flee(Unit);
      break;
  }
}

void TQelBattleScene::Attack(TQelgUnitItem& Unit) {
  // Comes before the message and the MP, so an attack with nobody left to hit costs nothing. The
  // MP is paid once, however many targets or blows follow.
  if (!RetargetIfDead(Unit)) return;
  FMessageWindow->SetLine(0, Unit.GetName() + term(kTermAttacks));
  PayMp(Unit, Unit.GetAttackMpCost());
  if (auto* hero = dynamic_cast<TQelgPlayerItem*>(&Unit)) {
    const int32_t target = AnimationTarget(Unit.FAction);
    const int32_t first = hero->GetAttackAnimation();
    const int32_t second = hero->GetSecondAttackAnimation();
    if (first > 0) GameMonster->StartAnimation(first, target);
    if (second > 0) {
      WaitForAnimation();
      GameMonster->StartAnimation(second, target);
    }
  } else {
    // A monster's blow: a pause with the enemy-attack sound, drawn nowhere.
    GameMonster->StartAnimation(0, -2);
  }
  WaitFrames(20, 40);
  WaitForAnimation();
  ForEachTarget(Unit.FAction, [this, &Unit](TQelgUnitItem& Target) { AttackTarget(Unit, Target); });
}

void TQelBattleScene::AttackTarget(TQelgUnitItem& Unit, TQelgUnitItem& Target) {
  if (Target.IsAlive()) AttackHit(Unit, Target);
  // The two sources do not add up: a unit that attacks twice and also chose the double attack
  // still strikes two blows.
  const bool twice = Unit.AttacksTwice() || Unit.FAction.FBasicType == kBasicDoubleAttack;
  if (twice && Target.IsAlive() && Unit.FAction.FKind != kActionNone) AttackHit(Unit, Target);
}

void TQelBattleScene::AttackHit(TQelgUnitItem& Attacker, TQelgUnitItem& Target) {
  FMessageLine = 1;
  ClearMessageLines();
  WaitFrames(4, 4);
  // The two percentages multiply: a hit rate of 90 with a hit chance of 50 hits 45 times in 100,
  // so the miss chance starts at 55.
  const double miss = WeighMiss(
      Attacker, Target, 100 - int64_t{Attacker.GetHitRate()} * Attacker.GetHitChance() / 100);
  // Rolled in hundredths of a percent, so fractions from WeighMiss count: 12.5 becomes 1250 in
  // 10000.
  if (miss * 100 > Random(10000)) {
    ShowMiss(Target);
    return;
  }

  double criticalRate = Attacker.GetCriticalRate();
  if (Target.PreventsCriticals() || Attacker.IsSameSide(Target)) criticalRate = 0;
  const bool critical = criticalRate * 100 > Random(10000);
  if (critical) {
    FMessageWindow->SetLine(1,
                            term(Target.IsHero() ? kTermCriticalOnHero : kTermCriticalOnMonster));
    // Keeps the critical message in place when the lines from FMessageLine down are emptied.
    FMessageLine = 2;
    WaitFrames(10, 10);
  }

  int64_t damage = Attacker.GetAttackDamage(Target);
  // A critical replaces the charge bonus instead of multiplying it: 40 becomes 120 whether charged
  // or not, and 80 when only charged. Either way the charge is spent.
  if (critical) {
    damage *= 3;
  } else if (Attacker.FCharged) {
    damage *= 2;
  }
  Attacker.FCharged = 0;
  // The miss was already rolled above, hence the hit chance of 100. The variance is applied to the
  // multiplied damage.
  DamageHP(Target, withVariance(SaturateToInt(damage)), 100, 10);

  if (Target.FHp <= 0) return;
  for (int32_t id = 1; id <= DbStatus->Count(); ++id) {
    // Conditions the target already has are not rolled again.
    const int32_t chance = Attacker.WeaponConditionChance(id);
    if (chance >= 1 && !Target.HasCondition(id)) InflictCondition(Target, id, chance);
  }
}

void TQelBattleScene::SelfDestruct(TQelgUnitItem& Unit) {
  FMessageWindow->SetLine(0, Unit.GetName() + term(kTermSelfDestructs));
  // The unit is out of the battle before its damage is dealt.
  Unit.FPresent = 0;
  GameSystem->PlaySound(GameSystem->GetDefeatedSound());
  if (TQelgMonsterItem* monster = asMonster(Unit)) monster->StartVanish();
  WaitFrames(20, 40);
  // Strikes the whole living party whatever the action's target says, with no roll for a miss or a
  // critical.
  for (int32_t slot = 0; slot < GamePartyInfo->GetMemberCount(); ++slot) {
    TQelgUnitItem* member = partyMember(slot);
    if (!alive(member)) continue;
    FMessageLine = 1;
    ClearMessageLines();
    WaitFrames(4, 4);
    // An attack of 60 against a defense of 50 gives 35. A negative result becomes 0, which the
    // variance can still raise to 1.
    const int32_t damage = std::max(0, Unit.GetAttack() - member->GetDefense() / 2);
    DamageHP(*member, withVariance(damage), 100, 10);
  }
}

void TQelBattleScene::Flee(TQelgUnitItem& Unit) {
  FMessageWindow->SetLine(0, Unit.GetName() + term(kTermFlees));
  Unit.FPresent = 0;
  GameSystem->PlaySound(GameSystem->GetEscapeSound());
  if (TQelgMonsterItem* monster = asMonster(Unit)) monster->StartDeathFade();
  WaitFrames(36, 60);
}

void TQelBattleScene::Transform(TQelgUnitItem& Unit) {
  ClearMessageLines();
  WaitFrames(4, 4);
  // Shown before the change, so the message carries the monster's old name.
  FMessageWindow->SetLine(0, Unit.GetName() + term(kTermTransforms));
  if (TQelgMonsterItem* monster = asMonster(Unit)) monster->Transform(Unit.FAction.FTransformId);
  WaitFrames(20, 60);
}
