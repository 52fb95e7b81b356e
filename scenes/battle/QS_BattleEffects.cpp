// Skills and items in battle, and the effect operations under them: HP, MP and parameters,
// conditions and attribute resistance, each with its message.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>

#include "data/QD_Attrib.h"
#include "data/QD_Item.h"
#include "data/QD_Skill.h"
#include "data/QD_Status.h"
#include "data/QD_Vocabulary.h"
#include "scenes/battle/QS_Battle.h"
#include "state/GameMath.h"
#include "state/QGD_System.h"
#include "state/Random.h"
#include "state/actors/QGD_Monster.h"
#include "state/actors/QGD_PartyInfo.h"
#include "state/actors/QGD_Unit.h"
#include "state/world/QGD_Screen.h"

namespace {

enum : int32_t {
  kTermDamageToMonster = 20,
  kTermNoDamageToMonster = 21,
  kTermDamageToHero = 22,
  kTermNoDamageToHero = 23,
  // Failure kinds 0 to 3 follow on; the last is also an attack's miss.
  kTermFailure = 24,
  kTermMissed = 27,
  kTermItemUsed = 28,
  kTermRestored = 29,
  kTermRaised = 30,
  kTermLowered = 31,
  kTermAbsorbedFromMonster = 32,
  kTermAbsorbedFromHero = 33,
  kTermResistanceRaised = 34,
  kTermResistanceLowered = 35,
  kTermHp = 124,
  kTermMp = 125,
};

// Stat numbers of the effect operations: 1 MP, then the parameters 2 to 5; 0 stands for HP in
// the messages.
constexpr int32_t kStatHp = 0;
constexpr int32_t kStatMp = 1;
// A failure kind that makes a skill subject to evasion.
constexpr int32_t kFailureEvaded = 3;
constexpr int32_t kFailureKinds = 4;
constexpr uint8_t kFirstAllyScope = 2;
// Every amount is shown, and applied, capped at this.
constexpr int32_t kMaxAmount = 999;

// The skill's flags of the parameters 2 to 5: attack, defense, spirit, agility.
constexpr uint8_t TQelSkillItem::*kParameterFlags[] = {
    &TQelSkillItem::FAffectAttack, &TQelSkillItem::FAffectDefense, &TQelSkillItem::FAffectSpirit,
    &TQelSkillItem::FAffectAgility};

const std::string& term(int32_t Id) {
  return DbVocabulary->Term(Id);
}

// The term naming HP (0), MP (1) or a parameter (2 attack to 5 agility).
const std::string& statTerm(int32_t Stat) {
  // The table is indexed by the stat number itself, so its order must stay HP, MP, then the
  // parameters 2 to 5. A number outside 0 to 5 falls back to term 0.
  static constexpr int32_t kTerms[] = {kTermHp, kTermMp, 132, 133, 134, 135};
  return term(Stat >= kStatHp && Stat <= 5 ? kTerms[Stat] : 0);
}

// A message of an amount: the head, the amount between narrow spaces, the tail.
std::string amountLine(const std::string& Head, int32_t Amount, const std::string& Tail) {
  return Head + "\x01" + std::to_string(Amount) + "\x01" + Tail;
}

std::string changeLine(TQelgUnitItem& Target, int32_t Stat, int32_t Amount, int32_t Tail) {
  return amountLine(Target.GetName() + "  " + statTerm(Stat) + "- ", Amount, term(Tail));
}

// HP or MP taken by a drain: the pieces around the term differ by the side that lost it.
std::string drainLine(TQelgUnitItem& Target, int32_t Stat, int32_t Amount) {
  const std::string& what = statTerm(Stat);
  if (Target.IsMonster())
    return amountLine(Target.GetName() + "  " + what + " ?", Amount,
                      term(kTermAbsorbedFromMonster));
  const std::string head = Stat == kStatMp ? " =" + what + " ?" : "= " + what + " ?";
  return amountLine(Target.GetName() + head, Amount, term(kTermAbsorbedFromHero));
}

std::string resistanceLine(TQelgUnitItem& Target, int32_t AttributeId, int32_t Tail) {
  return Target.GetName() + "= " + DbAttrib->GetByID(AttributeId).FName + term(Tail);
}

// A defending target takes half, and half of that again with strong defence.
int32_t defended(TQelgUnitItem& Target, int32_t Amount) {
  // FBasicType counts only while the action is a basic one. Both halvings are integer divisions,
  // so 99 becomes 49, and 24 with strong defence.
  const TQelgUnitActItem& act = Target.FAction;
  if (act.FKind != kActionBasic || act.FBasicType != kBasicDefend) return Amount;
  Amount /= 2;
  return Target.HasStrongDefense() ? Amount / 2 : Amount;
}

bool rolls(int32_t Chance) {
  return Random(100) < Chance;
}

}  // namespace

// ---- skills ----

void TQelBattleScene::UseSkill(TQelgUnitItem& Unit) {
  const TQelSkillItem& skill = DbSkill->GetByID(Unit.FAction.FSkillId);
  FMessageWindow->SetLine(0, Unit.GetName() + skill.FMessage1);
  FMessageLine = 1;
  if (!skill.FMessage2.empty()) {
    WaitFrames(20, 40);
    FMessageWindow->SetLine(1, skill.FMessage2);
    FMessageLine = 2;
  }
  // A skill item costs no MP.
  if (Unit.FAction.FKind != kActionItem) PayMp(Unit, skill.FMpCost);
  ApplySkill(Unit);
}

// Carries out the skill in the unit's FAction without announcing it or charging MP. UseSkill calls
// it after doing both; UseItem calls it directly when the item shows its own line instead.
// FSkillId must be set by then, since SkillEffect looks it up again for each target.
void TQelBattleScene::ApplySkill(TQelgUnitItem& Unit) {
  const TQelSkillItem& skill = DbSkill->GetByID(Unit.FAction.FSkillId);
  switch (skill.FType) {
    case TQelSkillItem::kNormal: {
      // A revival is aimed at the fallen, so its target is never moved to the living.
      const bool revives =
          skill.FScope >= kFirstAllyScope && skill.ConditionFlag(TQelStatusItem::kDeath);
      if (!revives && !RetargetIfDead(Unit)) return;
      GameMonster->StartAnimation(skill.FAnimation, AnimationTarget(Unit.FAction));
      WaitFrames(20, 40);
      WaitForAnimation();
      ForEachTarget(Unit.FAction,
                    [this, &Unit](TQelgUnitItem& Target) { SkillEffect(Unit, Target); });
      break;
    }
    case TQelSkillItem::kSwitch:
      GameSystem->PlaySound(skill.FSound);
      GameSystem->SetSwitch(skill.FSwitch, 1);
      WaitFrames(20, 60);
      break;
  }
}

// Applies the skill to one target: the effect amount and the hit chance go to HarmEnemy or
// HelpAlly, and only kFailed leads to a failure line. kSilent stands for a target that was already
// fallen or has just died, where such a line would be out of place.
void TQelBattleScene::SkillEffect(TQelgUnitItem& User, TQelgUnitItem& Target) {
  if (!Target.FPresent) return;
  const TQelSkillItem& skill = DbSkill->GetByID(User.FAction.FSkillId);
  const int32_t effect = User.GetSkillEffect(skill.FID, Target);
  const bool onEnemies = skill.FScope < kFirstAllyScope;
  int32_t hit = skill.FSuccessRate;
  if (skill.FFailureMessage == kFailureEvaded && onEnemies) {
    // A hit chance of 80 and a success rate of 90 give 72, so WeighMiss receives a miss chance of
    // 28. If it returned 20.7, truncation to 20 would leave a final hit chance of 80.
    hit = PercentOf(User.GetHitChance(), hit);
    hit = ClampInt(100 - static_cast<int64_t>(std::trunc(WeighMiss(User, Target, 100.0 - hit))),
                   INT32_MIN, INT32_MAX);
  }
  const TEffectOutcome outcome = onEnemies ? HarmEnemy(User, Target, skill, effect, hit)
                                           : HelpAlly(Target, skill, effect, hit);
  if (outcome != TEffectOutcome::kFailed) return;

  const int32_t kind = skill.FFailureMessage;
  const bool named = kind >= 0 && kind < kFailureKinds;
  ShowEffectLine(Target.GetName() + (named ? term(kTermFailure + kind) : std::string()));
  if (kind == kFailureEvaded) GameSystem->PlaySound(GameSystem->GetEvasionSound());
  WaitFrames(20, 60);
}

// Tries each helpful part of the skill in turn: HP, MP, parameters, cures, resistances. Every part
// rolls Hit for itself, and one success is enough for kSucceeded.
TQelBattleScene::TEffectOutcome TQelBattleScene::HelpAlly(TQelgUnitItem& Target,
                                                          const TQelSkillItem& Skill,
                                                          int32_t Effect, int32_t Hit) {
  if (!Target.IsAlive() && !Skill.ConditionFlag(TQelStatusItem::kDeath))
    return TEffectOutcome::kSilent;
  ClearMessageLines();
  // Read before the cures, since curing death changes the HP. HealHP refuses a target at 0 HP, so
  // a revived one gets its HP in the last step. The 1 taken off there brings a target revived at 1
  // HP to exactly the effect: 1 + 49 for 50.
  const bool wasDead = Target.FHp == 0;
  bool success = false;
  // On a bool, |= still evaluates its right side when success is already true, so later parts are
  // tried as well; a short-circuiting || would stop at the first success.
  if (Skill.FAffectHp) success |= HealHP(Target, Effect, Hit);
  if (Skill.FAffectMp) success |= RaiseStat(Target, kStatMp, Effect, Hit);
  // k steps through kParameterFlags and the stat numbers together, so the flags must keep the
  // order attack, defense, spirit, agility.
  for (int32_t k = 0; k < 4; ++k)
    if (Skill.*kParameterFlags[k]) success |= RaiseStat(Target, kParameterAttack + k, Effect, Hit);
  for (int32_t id = 1; id <= DbStatus->Count(); ++id)
    if (Skill.ConditionFlag(id)) success |= CureCondition(Target, id, Hit);
  if (Skill.FResistanceChange) {
    for (int32_t id = 1; id <= DbAttrib->Count(); ++id)
      if (Skill.AttributeFlag(id)) success |= RaiseResistance(Target, id, Hit);
  }
  // Revived: the effect's HP, or that percentage of the maximum for a skill that heals none.
  if (wasDead && Target.FHp > 0)
    Target.Heal(Skill.FAffectHp ? Effect - 1 : PercentOf(Target.GetMaxHp(), Effect, -1));
  return success ? TEffectOutcome::kSucceeded : TEffectOutcome::kFailed;
}

// Harms in a fixed order: HP, MP, then parameters, conditions and resistances. The target is
// checked again after the steps that can kill it, because a death has already shown its own line
// and the remaining parts must not touch the fallen. FAbsorb selects draining instead of plain
// loss for HP and MP alike.
TQelBattleScene::TEffectOutcome TQelBattleScene::HarmEnemy(TQelgUnitItem& User,
                                                           TQelgUnitItem& Target,
                                                           const TQelSkillItem& Skill,
                                                           int32_t Effect, int32_t Hit) {
  if (!Target.IsAlive()) return TEffectOutcome::kSilent;
  ClearMessageLines();
  const bool hp = Skill.FAffectHp;
  const bool mp = Skill.FAffectMp;
  const bool absorbs = Skill.FAbsorb;
  bool success = false;
  if (hp && absorbs) success |= DrainHP(User, Target, Effect, Hit);
  if (!Target.IsAlive()) return TEffectOutcome::kSilent;
  if (mp && absorbs) success |= DrainMP(User, Target, Effect, Hit);
  // FPhysicalRate serves as the release factor: the higher it is, the likelier the blow gives the
  // target a chance to shake off its conditions.
  if (hp && !absorbs) success |= DamageHP(Target, Effect, Hit, Skill.FPhysicalRate);
  if (!Target.IsAlive()) return TEffectOutcome::kSilent;
  if (mp && !absorbs) success |= LowerStat(Target, kStatMp, Effect, Hit);
  // A skill meant for HP or MP that did nothing there tries nothing else.
  if (!success && (hp || mp)) return TEffectOutcome::kFailed;

  // Once HP or MP went through, success is already true, so side effects that miss below cause no
  // failure line.
  for (int32_t k = 0; k < 4; ++k)
    if (Skill.*kParameterFlags[k]) success |= LowerStat(Target, kParameterAttack + k, Effect, Hit);
  for (int32_t id = 1; id <= DbStatus->Count(); ++id)
    if (Skill.ConditionFlag(id)) success |= InflictCondition(Target, id, Hit);
  if (!Target.IsAlive()) return TEffectOutcome::kSilent;
  if (Skill.FResistanceChange) {
    for (int32_t id = 1; id <= DbAttrib->Count(); ++id)
      if (Skill.AttributeFlag(id)) success |= LowerResistance(Target, id, Hit);
  }
  return success ? TEffectOutcome::kSucceeded : TEffectOutcome::kFailed;
}

// ---- items ----

void TQelBattleScene::UseItem(TQelgUnitItem& Unit) {
  // A reference, because the skill-item branch writes FSkillId into the unit's own action, where
  // UseSkill, ApplySkill and SkillEffect look it up.
  TQelgUnitActItem& act = Unit.FAction;
  const TQelItemItem& item = DbItem->GetByID(act.FItemId);
  GamePartyInfo->UseItemOnce(act.FItemId);
  const bool skillMessages = item.FKind == TQelItemItem::kSkillItem && item.FSkillMessages;
  if (!skillMessages) {
    FMessageWindow->SetLine(0, Unit.GetName() + "- " + item.FName + term(kTermItemUsed));
    FMessageLine = 1;
  }
  switch (item.FKind) {
    case TQelItemItem::kSkillItem:
      act.FSkillId = item.FSkill;
      if (skillMessages) {
        // The action's FKind is left alone, since UseSkill relies on it to charge no MP for an
        // item.
        UseSkill(Unit);
      } else {
        ApplySkill(Unit);
      }
      break;
    case TQelItemItem::kMedicine:
      GameSystem->PlaySound(GameSystem->GetItemSound());
      WaitFrames(20, 60);
      ForEachTarget(act, [this, &Unit](TQelgUnitItem& Target) { MedicineEffect(Unit, Target); });
      break;
    case TQelItemItem::kSwitchItem:
      GameSystem->PlaySound(GameSystem->GetItemSound());
      GameSystem->SetSwitch(item.FSwitch, 1);
      WaitFrames(20, 60);
      break;
  }
}

// The parts run with a chance of 100 and their results are dropped, so a medicine that changes
// nothing shows no failure line.
void TQelBattleScene::MedicineEffect(TQelgUnitItem& User, TQelgUnitItem& Target) {
  const TQelItemItem& item = DbItem->GetByID(User.FAction.FItemId);
  ClearMessageLines();
  if ((item.FOnlyDead && Target.FHp > 0) || !item.UsableBy(Target.FID)) return;
  const int32_t hpBefore = Target.FHp;
  // Percentage and points add up: with a maximum of 200, 50 percent and 10 points make 110. HealHP
  // gives a fallen target nothing, so if a cure below revives it, the last step heals 109. The max
  // there keeps an item without HP recovery from healing -1.
  const int32_t hp = PercentOf(Target.GetMaxHp(), item.FHpPercent, item.FHpPoints);
  if (item.FHpPercent > 0 || item.FHpPoints > 0) HealHP(Target, hp, 100);
  // The item's settings are tested, not the amount, because RaiseStat shows an MP line even for a
  // gain of 0.
  if (item.FMpPercent > 0 || item.FMpPoints > 0)
    RaiseStat(Target, kStatMp, PercentOf(Target.GetMaxMp(), item.FMpPercent, item.FMpPoints), 100);
  for (int32_t id = 1; id <= DbStatus->Count(); ++id)
    if (item.ConditionFlag(id)) CureCondition(Target, id, 100);
  if (hpBefore == 0 && Target.FHp > 0) Target.Heal(std::max(0, hp - 1));
}

// ---- what an effect shows ----

void TQelBattleScene::ShowMiss(TQelgUnitItem& Target) {
  ShowEffectLine(Target.GetName() + term(kTermMissed));
  GameSystem->PlaySound(GameSystem->GetEvasionSound());
  WaitFrames(20, 60);
}

// Only announces the death; HP and conditions are not changed here. Callers choose the line: the
// one below the damage, or the effect line itself when a condition killed. A monster also gets the
// defeat sound and its fade.
void TQelBattleScene::ShowDeath(TQelgUnitItem& Target, int32_t Line) {
  const TQelStatusItem& death = DbStatus->GetByID(TQelStatusItem::kDeath);
  TQelgMonsterItem* monster = dynamic_cast<TQelgMonsterItem*>(&Target);
  FMessageWindow->SetLine(
      Line, Target.GetName() + (monster ? death.FMonsterMessage : death.FHeroMessage));
  if (monster) {
    GameSystem->PlaySound(GameSystem->GetDefeatedSound());
    monster->StartDeathFade();
  }
  WaitFrames(36, 40);
}

// Rolls each condition held against its own recovery chance, so one blow can lift several. They
// share one line: each release blanks it and the lines below, then writes its end message there.
void TQelBattleScene::ReleaseOnDamage(TQelgUnitItem& Target, int32_t Line) {
  for (int32_t id = 1; id <= DbStatus->Count(); ++id) {
    if (!Target.HasCondition(id)) continue;
    const TQelStatusItem& condition = DbStatus->GetByID(id);
    if (!rolls(condition.FDamageRecoveryChance)) continue;
    Target.RemoveCondition(id);
    for (int32_t line = Line; line < TQelBattleMessageWindow::kLines; ++line)
      FMessageWindow->SetLine(line, std::string());
    WaitFrames(4, 4);
    FMessageWindow->SetLine(Line, Target.GetName() + condition.FEndMessage);
    WaitFrames(20, 40);
  }
}

// ---- the effect operations ----

bool TQelBattleScene::DamageHP(TQelgUnitItem& Target, int32_t Amount, int32_t HitChance,
                               int32_t ReleaseFactor) {
  // A missed roll is the only failure; a hit for no damage shows its own line and returns true.
  if (!rolls(HitChance)) return false;
  ClearMessageLines();
  // Halving comes before the cap: 2400 on a defending target becomes 1200 and is cut to 999, while
  // strong defence brings it to 600.
  const int32_t amount = std::min(kMaxAmount, defended(Target, Amount));
  TQelgMonsterItem* monster = dynamic_cast<TQelgMonsterItem*>(&Target);
  const std::string text =
      amount < 1 ? Target.GetName() + term(monster ? kTermNoDamageToMonster : kTermNoDamageToHero)
                 : amountLine(Target.GetName() + " =", amount,
                              term(monster ? kTermDamageToMonster : kTermDamageToHero));
  WaitFrames(4, 4);
  FMessageWindow->SetLine(FMessageLine, text);
  if (monster) {
    GameSystem->PlaySound(GameSystem->GetEnemyDamagedSound());
    monster->SetBlink(20);
  } else {
    GameSystem->PlaySound(GameSystem->GetAllyDamagedSound());
    if (amount > 0) GameScreen->Shake(3, 5, 8);
  }
  WaitFrames(20, 40);
  // The loss must come before the test of FHp, which decides between the death line and a possible
  // release of conditions.
  Target.Damage(amount, true);
  if (Target.FHp == 0) {
    ShowDeath(Target, FMessageLine + 1);
  } else if (Random(10) < ReleaseFactor) {
    ReleaseOnDamage(Target, FMessageLine + 1);
  }
  WaitFrames(0, 20);
  return true;
}

bool TQelBattleScene::HealHP(TQelgUnitItem& Target, int32_t Amount, int32_t HitChance) {
  if (!rolls(HitChance)) return false;
  ClearMessageLines();
  const int32_t amount = std::min(kMaxAmount, Amount);
  if (Target.FHp == 0 || amount == 0) return false;
  // The line shows what Heal reports, not what was asked for, and even a report of 0 counts as
  // success.
  const int32_t healed = Target.Heal(amount);
  ShowEffectLine(changeLine(Target, kStatHp, healed, kTermRestored));
  WaitFrames(20, 60);
  return true;
}

bool TQelBattleScene::RaiseStat(TQelgUnitItem& Target, int32_t Stat, int32_t Amount,
                                int32_t HitChance) {
  if (!rolls(HitChance)) return false;
  const int32_t amount = std::min(kMaxAmount, Amount);
  // MP restored counts even when it was full; a parameter at its ceiling does not.
  const int32_t change =
      Stat == kStatMp ? Target.GainMp(amount) : Target.ChangeModifier(Stat, amount);
  if (Stat != kStatMp && change == 0) return false;
  ShowEffectLine(changeLine(Target, Stat, change, Stat == kStatMp ? kTermRestored : kTermRaised));
  WaitFrames(20, 60);
  return true;
}

bool TQelBattleScene::LowerStat(TQelgUnitItem& Target, int32_t Stat, int32_t Amount,
                                int32_t HitChance) {
  if (!rolls(HitChance)) return false;
  const int32_t amount = std::min(kMaxAmount, Amount);
  const int32_t change =
      Stat == kStatMp ? Target.LoseMp(amount) : Target.ReduceModifier(Stat, amount);
  // Unlike in RaiseStat, no change is a failure for MP too, so HarmEnemy can report a skill that
  // found no MP to take.
  if (change == 0) return false;
  ShowEffectLine(changeLine(Target, Stat, change, kTermLowered));
  WaitFrames(20, 60);
  return true;
}

bool TQelBattleScene::DrainHP(TQelgUnitItem& User, TQelgUnitItem& Target, int32_t Amount,
                              int32_t HitChance) {
  if (!rolls(HitChance)) return false;
  // Limited by the HP left, so the user is never offered more than the target had: 80 on a
  // defending target with 30 HP halves to 40, and 30 is drained.
  const int32_t drained = std::min(Target.FHp, std::min(kMaxAmount, defended(Target, Amount)));
  if (drained == 0) return false;
  ShowEffectLine(drainLine(Target, kStatHp, drained));
  WaitFrames(20, 40);
  Target.Damage(drained, true);
  User.Heal(drained);
  if (Target.FHp == 0) ShowDeath(Target, FMessageLine + 1);
  WaitFrames(0, 20);
  return true;
}

bool TQelBattleScene::DrainMP(TQelgUnitItem& User, TQelgUnitItem& Target, int32_t Amount,
                              int32_t HitChance) {
  if (!rolls(HitChance)) return false;
  const int32_t drained = std::min(Target.FMp, std::min(kMaxAmount, Amount));
  if (drained == 0) return false;
  Target.LoseMp(drained);
  User.GainMp(drained);
  ShowEffectLine(drainLine(Target, kStatMp, drained));
  WaitFrames(20, 60);
  return true;
}

bool TQelBattleScene::InflictCondition(TQelgUnitItem& Target, int32_t ConditionId, int32_t Chance) {
  const TQelStatusItem& condition = DbStatus->GetByID(ConditionId);
  // A condition already held counts as success without a roll, so no failure line follows even
  // when there is no message for it.
  if (Target.HasCondition(ConditionId)) {
    if (!condition.FAlreadyMessage.empty()) {
      ShowEffectLine(Target.GetName() + condition.FAlreadyMessage);
      WaitFrames(20, 60);
    }
    return true;
  }
  // Two factors scale the chance in turn: 80 at a rank chance of 50 becomes 40, and armour
  // resisting 25 percent leaves 30. A rank out of range skips the first.
  const int32_t rank = Target.GetConditionRank(ConditionId);
  if (rank >= 0 && rank < TQelStatusItem::kRanks)
    Chance = PercentOf(Chance, condition.FChances[rank]);
  Chance = PercentOf(Chance, 100 - Target.ArmorConditionResist(ConditionId));
  if (!rolls(Chance)) return false;
  Target.AddCondition(ConditionId);
  // A stronger condition held can push the new one out at once.
  if (!Target.HasCondition(ConditionId)) return false;
  ClearMessageLines();
  // If the target is at 0 HP once the condition is added, ShowDeath writes the line and the
  // condition's own message below is skipped.
  if (Target.FHp == 0) ShowDeath(Target, FMessageLine);
  WaitFrames(4, 4);
  if (Target.FHp > 0) {
    FMessageWindow->SetLine(FMessageLine,
                            Target.GetName() + (Target.IsMonster() ? condition.FMonsterMessage
                                                                   : condition.FHeroMessage));
  }
  WaitFrames(20, 60);
  return true;
}

bool TQelBattleScene::CureCondition(TQelgUnitItem& Target, int32_t ConditionId, int32_t Chance) {
  if (!rolls(Chance) || !Target.HasCondition(ConditionId)) return false;
  Target.RemoveCondition(ConditionId);
  ShowEffectLine(Target.GetName() + DbStatus->GetByID(ConditionId).FEndMessage);
  WaitFrames(20, 60);
  return true;
}

bool TQelBattleScene::LowerResistance(TQelgUnitItem& Target, int32_t AttributeId, int32_t Chance) {
  // The target's resistance is touched only after the roll has passed, so the order of the two
  // tests matters. A refusal by the target counts as a failure, just like a missed roll.
  if (!rolls(Chance) || !Target.LowerResistance(AttributeId)) return false;
  ShowEffectLine(resistanceLine(Target, AttributeId, kTermResistanceLowered));
  WaitFrames(20, 60);
  return true;
}

bool TQelBattleScene::RaiseResistance(TQelgUnitItem& Target, int32_t AttributeId, int32_t Chance) {
  if (!rolls(Chance) || !Target.RaiseResistance(AttributeId)) return false;
  ShowEffectLine(resistanceLine(Target, AttributeId, kTermResistanceRaised));
  WaitFrames(20, 60);
  return true;
}
