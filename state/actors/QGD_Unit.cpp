/*
 * Implements the rules that heroes and monsters share as battlers: HP and MP, battle parameters,
 * conditions, attribute resistance and the arithmetic of attacks and skills. Subclasses supply
 * maxima, base parameters, ranks and equipment traits through virtual methods, and the code here
 * combines them with the battler's own changing state. Condition turns and attribute shifts sit in
 * word blocks indexed by id minus one, which grow to the database's size when an entry is looked
 * up. AddCondition and RemoveCondition keep HP in step with death and, in battle, correct the
 * chosen action; SetConditionTurns only writes the number.
 */
#include "state/actors/QGD_Unit.h"

#include <algorithm>
#include <functional>

#include "data/QD_Attrib.h"
#include "data/QD_Vocabulary.h"
#include "media/Rounding.h"
#include "state/QGD_System.h"
#include "state/Random.h"
#include "state/world/QGD_Teleport.h"

TQelgTroopLink* GameTroopLink = nullptr;

namespace {

// CanUseSkill refuses a rate that reaches the limit, so a start of 11 lets rates up to 10 through
// when no condition sets a lower one.
constexpr int32_t kStartingSkillLimit = 11;

// D scaled by the best rate, against the target's ranks, of the physical attributes carried,
// then the same with the magical ones; a kind none of which is carried leaves D as it is.
int64_t applyAttributeRates(int64_t d, const std::function<bool(int32_t)>& carries,
                            TQelgUnitItem& target) {
  // The two kinds multiply: 80 damage with a best physical rate of 150 and a best magical rate of
  // 50 becomes 120, then 60.
  for (uint8_t type : {uint8_t{0}, uint8_t{1}}) {
    // Minus one marks that nothing of this kind is carried, which keeps that case apart from a
    // best rate of 0, where the damage does drop to 0.
    int32_t best = -1;
    for (int32_t id = 1; id <= DbAttrib->Count(); ++id) {
      const TQelAttribItem& attribute = DbAttrib->GetByID(id);
      if (attribute.FType == type && carries(id))
        best = std::max(best, attribute.GetRate(target.GetResistRank(id)));
    }
    if (best >= 0) d = d * best / 100;
  }
  return d;
}

}  // namespace

void TQelgUnitItem::DescribeField(int32_t, TCatalogVarData&, bool) {}

// HP is left at 0 without the death condition, so whoever clears a battler must fill HP
// afterwards. The two blocks need no sizing here, since ConditionIndex and AttributeIndex do it on
// first use.
void TQelgUnitItem::Clear() {
  FPresent = 1;
  FAction.Reset();
  FHp = FMp = 0;
  FAttackMod = FDefenseMod = FSpiritMod = FAgilityMod = 0;
  FAttributeShifts.Clear();
  FConditionCount = 0;
  FConditionTurns.Clear();
  FOrderValue = 0;
  FCharged = 0;
}

// From here to CanUseItem the defaults describe a battler without equipment traits, and the hero
// class overrides them. With this one, a basic attack carries no attribute and its damage passes
// through the rates unchanged.
bool TQelgUnitItem::WeaponHasAttribute(int32_t) {
  return false;
}
int32_t TQelgUnitItem::WeaponConditionChance(int32_t) {
  return 0;
}
int32_t TQelgUnitItem::ArmorConditionResist(int32_t) {
  return 0;
}
bool TQelgUnitItem::HasStrongDefense() {
  return false;
}
bool TQelgUnitItem::AttacksFirst() {
  return false;
}
bool TQelgUnitItem::AttacksTwice() {
  return false;
}
bool TQelgUnitItem::AttacksAll() {
  return false;
}
bool TQelgUnitItem::IgnoresEvasion() {
  return false;
}
bool TQelgUnitItem::PreventsCriticals() {
  return false;
}
bool TQelgUnitItem::RaisesEvasion() {
  return false;
}
bool TQelgUnitItem::HalvesMpCost() {
  return false;
}
bool TQelgUnitItem::NoTerrainDamage() {
  return false;
}
int32_t TQelgUnitItem::GetAttackMpCost() {
  return 0;
}
bool TQelgUnitItem::CanUseItem(int32_t) {
  return false;
}

// ---- HP and MP ----

int32_t TQelgUnitItem::Heal(int32_t N) {
  // Healing does not revive; RemoveCondition on death has to bring HP back to 1 first.
  if (FHp == 0) return 0;
  const int32_t old = FHp;
  // The floor of 1 means a negative N cannot kill, and the 64-bit sum cannot overflow. The result
  // is the real change: 90 of 100 HP healed by 30 returns 10.
  FHp = ClampInt(int64_t{FHp} + N, 1, GetMaxHp());
  return FHp - old;
}

int32_t TQelgUnitItem::Damage(int32_t N, bool Lethal) {
  if (FHp == 0) return 0;
  const int32_t old = FHp;
  FHp = ClampInt(int64_t{FHp} - N, 0, GetMaxHp());
  if (FHp == 0) {
    // Death goes through AddCondition so that modifiers and the pending action are dealt with too.
    // A hit of 100 on 40 HP returns 40 when lethal, and 39 when not, as 1 HP stays.
    if (Lethal)
      AddCondition(TQelStatusItem::kDeath);
    else
      FHp = 1;
  }
  return old - FHp;
}

int32_t TQelgUnitItem::GainMp(int32_t N) {
  const int32_t old = FMp;
  FMp = ClampInt(int64_t{FMp} + N, 0, GetMaxMp());
  return FMp - old;
}

int32_t TQelgUnitItem::LoseMp(int32_t N) {
  const int32_t old = FMp;
  FMp = ClampInt(int64_t{FMp} - N, 0, GetMaxMp());
  return old - FMp;
}

int32_t TQelgUnitItem::GetHpColor() {
  if (FHp == 0) return 5;
  // The quarter is rounded down, so with a maximum of 50 the colour changes at 12 HP.
  return FHp <= GetMaxHp() / 4 ? 4 : 0;
}

int32_t TQelgUnitItem::GetMpColor() {
  const int32_t maxMp = GetMaxMp();
  // A battler with no MP at all keeps the normal colour instead of counting as low.
  return maxMp > 0 && FMp <= maxMp / 4 ? 4 : 0;
}

void TQelgUnitItem::FullRecovery() {
  // Turns are zeroed directly, not through RemoveCondition, so the chosen action stays. Death is
  // wiped as well, which makes this a revival.
  for (int32_t i = 0; i < FConditionTurns.Count(); ++i) FConditionTurns.Set(i, 0);
  FHp = GetMaxHp();
  FMp = GetMaxMp();
}

// ---- Parameters ----

int32_t* TQelgUnitItem::Modifier(int32_t Parameter) {
  // An unknown parameter gives null, while BaseParameter falls back to agility. ChangeModifier
  // tests for null, but BattleValue does not and must be given one of the four.
  switch (Parameter) {
    case kParameterAttack:
      return &FAttackMod;
    case kParameterDefense:
      return &FDefenseMod;
    case kParameterSpirit:
      return &FSpiritMod;
    case kParameterAgility:
      return &FAgilityMod;
    default:
      return nullptr;
  }
}

int32_t TQelgUnitItem::BaseParameter(int32_t Parameter) {
  switch (Parameter) {
    case kParameterAttack:
      return GetBaseAttack();
    case kParameterDefense:
      return GetBaseDefense();
    case kParameterSpirit:
      return GetBaseSpirit();
    default:
      return GetBaseAgility();
  }
}

int32_t TQelgUnitItem::ChangeModifier(int32_t Parameter, int32_t N) {
  int32_t* modifier = Modifier(Parameter);
  if (!modifier) return 0;
  // The modifier stays between minus half the base and the full base. With a base of 100 and a
  // modifier of 80, adding 50 stops at 100 and returns 20.
  const int32_t base = BaseParameter(Parameter);
  const int32_t old = *modifier;
  *modifier = ClampInt(int64_t{old} + N, -base / 2, base);
  return *modifier - old;
}

// Returns the size of the drop as a positive number: with a base of 100 and a modifier of -40,
// reducing by 30 stops at -50 and returns 10.
int32_t TQelgUnitItem::ReduceModifier(int32_t Parameter, int32_t N) {
  return -ChangeModifier(Parameter, -N);
}

int32_t TQelgUnitItem::BattleValue(int32_t Parameter, uint8_t TQelStatusItem::*Halves) {
  int32_t value = ClampInt(int64_t{BaseParameter(Parameter)} + *Modifier(Parameter), 1, 9999);
  for (TQelStatusItem* condition : HeldConditions()) {
    // Several halving conditions halve just once. The halving follows the clamp, so the result can
    // be 0 for a value of 1 and is at most 4999.
    if (condition->*Halves) return value / 2;
  }
  return value;
}

int32_t TQelgUnitItem::GetAttack() {
  return BattleValue(kParameterAttack, &TQelStatusItem::FHalveAttack);
}
int32_t TQelgUnitItem::GetDefense() {
  return BattleValue(kParameterDefense, &TQelStatusItem::FHalveDefense);
}
int32_t TQelgUnitItem::GetSpirit() {
  return BattleValue(kParameterSpirit, &TQelStatusItem::FHalveSpirit);
}
int32_t TQelgUnitItem::GetAgility() {
  return BattleValue(kParameterAgility, &TQelStatusItem::FHalveAgility);
}

// ---- Conditions ----

int32_t TQelgUnitItem::ConditionIndex(int32_t ConditionId) {
  // The block only grows here, so entries beyond the database's size are kept. An id outside the
  // database gives -1, which callers must test before indexing.
  const int32_t known = DbStatus->Count();
  if (FConditionTurns.Count() < known) FConditionTurns.Resize(known);
  FConditionCount = FConditionTurns.Count();
  return ConditionId >= 1 && ConditionId <= known ? ConditionId - 1 : -1;
}

void TQelgUnitItem::FitConditionsToBlock() {
  // A stored count and its block may disagree, and the smaller wins: count 5 with 3 entries gives
  // 3, count 2 with 3 entries gives 2.
  FConditionCount = std::clamp(FConditionCount, 0, FConditionTurns.Count());
  FConditionTurns.Resize(FConditionCount);
}

// Returns a separate list of database entries, so callers may remove conditions while looping over
// it. Unlike ConditionIndex it does not grow the block, hence the smaller of the two sizes.
std::vector<TQelStatusItem*> TQelgUnitItem::HeldConditions() {
  std::vector<TQelStatusItem*> held;
  const int32_t known = std::min(DbStatus->Count(), FConditionTurns.Count());
  for (int32_t i = 0; i < known; ++i)
    if (FConditionTurns.At(i) > 0) held.push_back(&DbStatus->GetByID(i + 1));
  return held;
}

int32_t TQelgUnitItem::GetConditionTurns(int32_t ConditionId) {
  const int32_t index = ConditionIndex(ConditionId);
  return index < 0 ? 0 : FConditionTurns.At(index);
}

void TQelgUnitItem::SetConditionTurns(int32_t ConditionId, int32_t Turns) {
  const int32_t index = ConditionIndex(ConditionId);
  // Entries are 16 bits wide, so the clamp keeps a large number from wrapping round to a small
  // one.
  if (index >= 0) FConditionTurns.Set(index, static_cast<uint16_t>(ClampInt(Turns, 0, 65535)));
}

void TQelgUnitItem::SetConditionCount(int32_t N) {
  FConditionTurns.Resize(std::max(N, 0));
  FConditionCount = FConditionTurns.Count();
}

void TQelgUnitItem::AddCondition(int32_t ConditionId) {
  if (ConditionIndex(ConditionId) < 0) return;
  // Adding a condition already held restarts its turns at 1.
  SetConditionTurns(ConditionId, 1);
  if (ConditionId == TQelStatusItem::kDeath) FHp = 0;
  int32_t top = 0;
  for (TQelStatusItem* condition : HeldConditions()) top = std::max(top, condition->FPriority);
  // Conditions 10 or more below the highest priority held are dropped: with a top of 100, those at
  // 90 or less go. The new condition can itself be the one dropped.
  for (TQelStatusItem* condition : HeldConditions())
    if (condition->FPriority <= top - 10) RemoveCondition(condition->FID);
  if (GameSystem->FScene != kSceneBattle) return;
  if ((AttacksRandomEnemy() || AttacksRandomAlly()) && FAction.FKind != kActionAuto) {
    FCharged = 0;
    ChooseAction();
  }
  // This comes after ChooseAction so that being unable to act overrides whatever was just chosen.
  if (!CanAct()) {
    FCharged = 0;
    FAction.FKind = kActionNone;
  }
  // The new condition may limit physical or magical skills, so a skill chosen earlier is tested
  // again.
  if (FAction.FKind == kActionSkill && !CanUseSkill(FAction.FSkillId)) {
    FCharged = 0;
    FAction.FKind = kActionNone;
  }
  if (FHp == 0) {
    FAttackMod = FDefenseMod = FSpiritMod = FAgilityMod = 0;
    FAttributeShifts.Clear();
    FCharged = 0;
  }
}

void TQelgUnitItem::RemoveCondition(int32_t ConditionId) {
  // Both states are read before the removal, as afterwards there would be no telling whether this
  // condition caused the random attacks. If it did, the action chosen under it is cancelled.
  const bool randomEnemy = AttacksRandomEnemy();
  const bool randomAlly = AttacksRandomAlly();
  SetConditionTurns(ConditionId, 0);
  if (ConditionId == TQelStatusItem::kDeath) FHp = std::max(FHp, 1);
  if (GameSystem->FScene != kSceneBattle) return;
  if ((randomEnemy && !AttacksRandomEnemy()) || (randomAlly && !AttacksRandomAlly()))
    FAction.FKind = kActionNone;
}

int32_t TQelgUnitItem::GetTopCondition() {
  const TQelStatusItem* top = nullptr;
  // On equal priority the higher id wins, because the list runs in id order.
  for (TQelStatusItem* condition : HeldConditions())
    if (!top || condition->FPriority >= top->FPriority) top = condition;
  return top ? top->FID : 0;
}

std::string TQelgUnitItem::GetConditionName() {
  const int32_t top = GetTopCondition();
  return top ? DbStatus->GetByID(top).FName : DbVocabulary->Term(126);
}

int32_t TQelgUnitItem::GetConditionColor() {
  const int32_t top = GetTopCondition();
  return top ? DbStatus->GetByID(top).FColor : 0;
}

// The lowest rate among the held conditions decides; they do not multiply, so 80 and 50 give 50.
int32_t TQelgUnitItem::GetHitChance() {
  int32_t chance = 100;
  for (TQelStatusItem* condition : HeldConditions()) chance = std::min(chance, condition->FHitRate);
  return chance;
}

namespace {

enum : uint8_t { kRestrictNoAction = 1, kRestrictRandomEnemy = 2, kRestrictRandomAlly = 3 };

bool anyRestriction(const std::vector<TQelStatusItem*>& held, uint8_t restriction) {
  return std::any_of(held.begin(), held.end(),
                     [&](const TQelStatusItem* c) { return c->FRestriction == restriction; });
}

}  // namespace

bool TQelgUnitItem::CanAct() {
  return !anyRestriction(HeldConditions(), kRestrictNoAction);
}

bool TQelgUnitItem::AttacksRandomEnemy() {
  return anyRestriction(HeldConditions(), kRestrictRandomEnemy);
}

bool TQelgUnitItem::AttacksRandomAlly() {
  return anyRestriction(HeldConditions(), kRestrictRandomAlly);
}

bool TQelgUnitItem::ActsNormally() {
  return CanAct() && !AttacksRandomEnemy() && !AttacksRandomAlly();
}

bool TQelgUnitItem::HasLastingNoActionCondition() {
  for (TQelStatusItem* condition : HeldConditions())
    if (condition->FRestriction == kRestrictNoAction && condition->FRecoveryChance == 0)
      return true;
  return false;
}

// ---- Attribute resistance ----

int32_t TQelgUnitItem::AttributeIndex(int32_t AttributeId) {
  const int32_t known = DbAttrib->Count();
  // Shifts of -1, 0 and 1 are stored as 0, 1 and 2 because the words are unsigned. New entries are
  // therefore filled with 1, meaning no shift.
  if (FAttributeShifts.Count() < known) FAttributeShifts.Resize(known, 1);
  return AttributeId >= 1 && AttributeId <= known ? AttributeId - 1 : -1;
}

int32_t TQelgUnitItem::GetAttributeShift(int32_t AttributeId) {
  const int32_t index = AttributeIndex(AttributeId);
  return index < 0 ? 0 : FAttributeShifts.At(index) - 1;
}

void TQelgUnitItem::SetAttributeShift(int32_t AttributeId, int32_t Shift) {
  const int32_t index = AttributeIndex(AttributeId);
  if (index >= 0) FAttributeShifts.Set(index, static_cast<uint16_t>(ClampInt(Shift, -1, 1) + 1));
}

void TQelgUnitItem::SetAttributeShiftCount(int32_t N) {
  FAttributeShifts.Resize(N, 1);
}

int32_t TQelgUnitItem::GetResistRank(int32_t AttributeId) {
  return GetAttributeRank(AttributeId) + GetAttributeShift(AttributeId);
}

// The tests look at the unshifted rank and allow one step either side of it, so ranks 0 to 4 stay
// within 0 to 4 once shifted. Rank 2 can be lowered to 1, and a second call returns false.
bool TQelgUnitItem::LowerResistance(int32_t AttributeId) {
  if (AttributeIndex(AttributeId) < 0) return false;
  const int32_t shift = GetAttributeShift(AttributeId);
  if (GetAttributeRank(AttributeId) < 1 || shift == -1) return false;
  SetAttributeShift(AttributeId, shift - 1);
  return true;
}

bool TQelgUnitItem::RaiseResistance(int32_t AttributeId) {
  if (AttributeIndex(AttributeId) < 0) return false;
  const int32_t shift = GetAttributeShift(AttributeId);
  if (GetAttributeRank(AttributeId) > 3 || shift == 1) return false;
  SetAttributeShift(AttributeId, shift + 1);
  return true;
}

// ---- Actions ----

void TQelgUnitItem::RollActionOrder() {
  const int32_t agility = GetAgility();
  FOrderValue = agility + Random(agility / 4 + 3);
  // The bonus depends on the action, so the order must be rolled after the action is chosen. A
  // skill gets no bonus even with a first-strike weapon.
  if (AttacksFirst() && FAction.FKind == kActionBasic && FAction.FBasicType == kBasicAttack)
    FOrderValue += 9999;
}

int32_t TQelgUnitItem::GetAttackDamage(TQelgUnitItem& Target) {
  // Attack 100 against defence 80 gives 50 - 20 = 30 before the attribute rates; strong defence
  // gives 0, not healing.
  const int64_t damage = std::max(0, GetAttack() / 2 - Target.GetDefense() / 4);
  return static_cast<int32_t>(applyAttributeRates(
      damage, [this](int32_t id) { return WeaponHasAttribute(id); }, Target));
}

int32_t TQelgUnitItem::GetSkillEffect(int32_t SkillId, TQelgUnitItem& Target) {
  const TQelSkillItem& skill = DbSkill->GetByID(SkillId);
  // Power 10, attack 100 at physical rate 5 and spirit 80 at magical rate 4 give 10 + 25 + 8 = 43.
  int64_t effect = int64_t{skill.FPower} + int64_t{GetAttack()} * skill.FPhysicalRate / 20 +
                   int64_t{GetSpirit()} * skill.FMagicalRate / 40;
  // Only scopes 0 and 1 are reduced by the target. Continuing the example, defence 80 and spirit
  // 40 take off 10 + 2, leaving 31.
  if (skill.FScope < 2 && !skill.FIgnoreDefense)
    effect -= int64_t{Target.GetDefense()} * skill.FPhysicalRate / 40 +
              int64_t{Target.GetSpirit()} * skill.FMagicalRate / 80;
  effect = std::max<int64_t>(effect, 0);
  effect = applyAttributeRates(
      effect, [&skill](int32_t id) { return skill.AttributeFlag(id) != 0; }, Target);
  // The spread is a tenth of the effect per point of variance: 200 at variance 2 gives 40, so the
  // code adds Random(41) - 20. Its upper bound leaves room for the + 1 within 32 bits.
  if (skill.FVariance >= 1) {
    const int32_t spread =
        ClampInt(std::max<int64_t>(1, effect * skill.FVariance / 10), 1, INT32_MAX - 1);
    effect += Random(spread + 1) - spread / 2;
  }
  return SaturateToInt(effect);
}

int32_t TQelgUnitItem::GetSkillMpCost(int32_t SkillId) {
  const int32_t cost = DbSkill->GetByID(SkillId).FMpCost;
  // Halving rounds up, so a cost of 5 becomes 3 and a cost of 1 stays 1.
  return HalvesMpCost() ? (cost + 1) / 2 : cost;
}

bool TQelgUnitItem::CanUseSkill(int32_t SkillId) {
  if (SkillId == 0) return false;
  const TQelSkillItem& skill = DbSkill->GetByID(SkillId);
  if (FMp < GetSkillMpCost(SkillId)) return false;
  int32_t physicalLimit = kStartingSkillLimit;
  int32_t magicalLimit = kStartingSkillLimit;
  // The strictest limit among the held conditions applies, separately for the physical and magical
  // rates.
  for (TQelStatusItem* condition : HeldConditions()) {
    if (condition->FLimitPhysical)
      physicalLimit = std::min(physicalLimit, condition->FPhysicalLimit);
    if (condition->FLimitMagical) magicalLimit = std::min(magicalLimit, condition->FMagicalLimit);
  }
  if (skill.FPhysicalRate >= physicalLimit || skill.FMagicalRate >= magicalLimit) return false;
  // A hero's weapon must carry each physical attribute the skill has. Skills that change
  // resistance are exempt, and so are monsters.
  if (IsHero() && !skill.FResistanceChange) {
    for (int32_t id = 1; id <= DbAttrib->Count(); ++id)
      if (skill.AttributeFlag(id) && DbAttrib->GetByID(id).FType == 0 && !WeaponHasAttribute(id))
        return false;
  }
  return CanUseSkillHere(skill);
}

bool TQelgUnitItem::CanUseSkillHere(const TQelSkillItem& Skill) {
  if (GameSystem->FScene == kSceneBattle)
    return Skill.FType == TQelSkillItem::kNormal ||
           (Skill.FType == TQelSkillItem::kSwitch && Skill.FBattleUsable);
  // Outside battle and the menu no skill can be used.
  if (GameSystem->FScene != kSceneMenu) return false;
  switch (Skill.FType) {
    case TQelSkillItem::kTeleport:
      return CanTeleportNow();
    case TQelSkillItem::kEscape:
      return CanEscapeNow();
    case TQelSkillItem::kSwitch:
      return Skill.FMenuUsable;
    default:
      break;
  }
  // In the menu a normal skill needs a scope from 2 to 4, and must restore HP or MP or touch a
  // condition whose FDuration is 1. EndBattle drops those whose FDuration is 0.
  if (Skill.FScope < 2 || Skill.FScope > 4) return false;
  if (Skill.FAffectHp || Skill.FAffectMp) return true;
  for (int32_t id = 1; id <= DbStatus->Count(); ++id)
    if (Skill.ConditionFlag(id) && DbStatus->GetByID(id).FDuration == 1) return true;
  return false;
}

bool TQelgUnitItem::IsAffectedBySkill(int32_t SkillId) {
  const TQelSkillItem& skill = DbSkill->GetByID(SkillId);
  if (skill.FType == TQelSkillItem::kSwitch) return true;
  if (skill.FType != TQelSkillItem::kNormal) return false;
  if (skill.FScope < 2) return IsAlive();
  // A dead battler is affected only by a skill that has the death condition flagged.
  if (!IsAlive()) return skill.ConditionFlag(TQelStatusItem::kDeath) != 0;
  if (skill.FAffectHp || skill.FAffectMp || skill.FAffectAttack || skill.FAffectDefense ||
      skill.FAffectSpirit || skill.FAffectAgility)
    return true;
  for (TQelStatusItem* condition : HeldConditions())
    if (skill.ConditionFlag(condition->FID)) return true;
  if (skill.FResistanceChange) {
    for (int32_t id = 1; id <= DbAttrib->Count(); ++id)
      if (skill.AttributeFlag(id)) return true;
  }
  return false;
}

void TQelgUnitItem::EndBattle() {
  FAction.Reset();
  FAttackMod = FDefenseMod = FSpiritMod = FAgilityMod = 0;
  // Removal goes through RemoveCondition, so if death qualifies the battler is left with 1 HP. A
  // condition with a recovery chance ends here even when its FDuration is not 0.
  for (TQelStatusItem* condition : HeldConditions())
    if (condition->FDuration == 0 || condition->FRecoveryChance > 0)
      RemoveCondition(condition->FID);
  FAttributeShifts.Clear();
  FCharged = 0;
}
