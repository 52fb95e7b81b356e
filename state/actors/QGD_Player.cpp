/*
 * Computes what a hero is from two sources: its database record and the changes saved on top of
 * it. Names, looks and parameters are not cached but worked out on each request from the record,
 * level, bonuses and worn items, so a changed field takes effect at once. Experience drives the
 * level, and the level drives curve values and learned skills. Equipment moves items to and from
 * GamePartyInfo. For automatic battle, ChooseAction rates the known skills against a basic attack
 * and fills FAction. The catalog at the end keeps one hero for each database record.
 */
#include "state/actors/QGD_Player.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <string>

#include "data/CommonUtils.h"
#include "data/QD_Attrib.h"
#include "data/QD_Player.h"
#include "data/QD_Vocabulary.h"
#include "media/Rounding.h"
#include "state/Random.h"
#include "state/SceneServices.h"
#include "state/actors/QGD_PartyInfo.h"
#include "state/world/QGD_Screen.h"

TQelgPlayer* GamePlayer = nullptr;

// Marks a name or title as not overridden. It is a control character and not an empty text, so an
// empty name can be a real override.
const std::string TQelgPlayerItem::kDatabaseText = "\x01";

namespace {

// Chunks that are written whatever their value: no value of theirs equals this default.
constexpr int32_t kAlwaysWritten = INT32_MIN;
// Levels beyond this are never reached; it bounds the experience curve's loop.
constexpr int32_t kLevelLimit = 999;
// One above the highest experience GetMaxLevel accepts, so a level whose curve reaches this value
// counts as out of reach.
constexpr int32_t kExpCap = 1000000;

// Takes 64 bits so that callers can add or subtract any level change before the clamp.
int32_t levelInRange(int64_t level) {
  return ClampInt(level, 0, kLevelLimit);
}

}  // namespace

TQelgPlayerItem::TQelgPlayerItem(int32_t id) : TQelgUnitItem(id) {
  // Reads the hero's record, so the database must be loaded before a hero is created.
  Clear();
}

TQelPlayerItem& TQelgPlayerItem::GetData() const {
  return DbPlayer->GetByID(FID);
}

// The ids belong to the save format and must stay as they are. Fields bound with kAlwaysWritten
// appear in each save even at 0, since their normal starting value depends on the hero.
void TQelgPlayerItem::DescribeField(int32_t id, TCatalogVarData& varData, bool) {
  switch (id) {
    case 1:
      varData.SetString(&FNameOverride, false);
      break;
    case 2:
      varData.SetString(&FTitleOverride, false);
      break;
    case 11:
      varData.SetString(&FGraphicName, true);
      break;
    case 12:
      varData.SetInteger(&FGraphicIndex, 0);
      break;
    case 13:
      varData.SetInteger(&FGraphicTransparency, 0);
      break;
    case 21:
      varData.SetString(&FFaceName, true);
      break;
    case 22:
      varData.SetInteger(&FFaceIndex, 0);
      break;
    case 31:
      varData.SetInteger(&FLevel, kAlwaysWritten);
      break;
    case 32:
      varData.SetInteger(&FExp, kAlwaysWritten);
      break;
    case 33:
      varData.SetInteger(&FMaxHpBonus, kAlwaysWritten);
      break;
    case 34:
      varData.SetInteger(&FMaxMpBonus, kAlwaysWritten);
      break;
    case 41:
      varData.SetInteger(&FAttackBonus, 0);
      break;
    case 42:
      varData.SetInteger(&FDefenseBonus, 0);
      break;
    case 43:
      varData.SetInteger(&FSpiritBonus, 0);
      break;
    case 44:
      varData.SetInteger(&FAgilityBonus, 0);
      break;
    case 51:
      varData.SetInteger(&FSkillCount, kAlwaysWritten);
      break;
    case 52:
      varData.SetBlock(&FSkills.FBytes);
      break;
    case 61:
      // Binds the raw bytes of the slot block directly, so the block must already have its full
      // kSlotCount words; Clear sees to that when the hero is created.
      varData.SetFixed(FEquipment.FBytes.data(), kSlotCount * 2);
      break;
    case 71:
      varData.SetInteger(&FHp, kAlwaysWritten);
      break;
    case 72:
      varData.SetInteger(&FMp, kAlwaysWritten);
      break;
    case 81:
      varData.SetInteger(&FConditionCount, 0);
      break;
    case 82:
      varData.SetBlock(&FConditionTurns.FBytes);
      break;
    default:
      break;
  }
}

// The order matters: the level has to be set before the experience, HP, MP and starting skills
// that are derived from it.
void TQelgPlayerItem::Clear() {
  TQelgUnitItem::Clear();
  const TQelPlayerItem& data = GetData();
  FNameOverride = FTitleOverride = kDatabaseText;
  FGraphicName.clear();
  FGraphicIndex = FGraphicTransparency = 0;
  FFaceName.clear();
  FFaceIndex = 0;
  FLevel = data.FInitialLevel;
  FExp = GetExpForLevel(FLevel);
  FHp = Curve(0);
  FMp = Curve(1);
  FMaxHpBonus = FMaxMpBonus = FAttackBonus = FDefenseBonus = FSpiritBonus = FAgilityBonus = 0;
  FSkillCount = 0;
  FSkills.Clear();
  for (int32_t i = 0; i < data.FLearning.Count(); ++i) {
    const TQelPlayerLearningItem& entry = *data.FLearning.ItemAt(i);
    // A hero starts with the skills of its initial level and of the levels below, not just those
    // of that one level.
    if (entry.FLevel <= FLevel) LearnSkill(entry.FSkill);
  }
  FEquipment.Clear();
  FEquipment.Resize(kSlotCount);
  for (int32_t slot = 0; slot < kSlotCount; ++slot) {
    const int32_t item = data.GetInitialEquipment(slot);
    // Written straight into the slot, because Equip would trade with the party's inventory.
    // Starting items the hero may not wear leave the slot empty.
    if (CanEquip(slot, item)) FEquipment.Set(slot, static_cast<uint16_t>(item));
  }
}

void TQelgPlayerItem::LoadFromStream(TStream& Stream) {
  TQelgUnitItem::LoadFromStream(Stream);
  // A damaged save may count more skills or conditions than its blocks hold.
  FSkillCount = std::clamp(FSkillCount, 0, FSkills.Count());
  FSkills.Resize(FSkillCount);
  FitConditionsToBlock();
  // Nor HP and MP beyond what the hero can have (a damaged save, or a database changed since).
  FHp = std::clamp(FHp, 0, GetMaxHp());
  FMp = std::clamp(FMp, 0, GetMaxMp());
}

// ---- Battler answers ----

int32_t TQelgPlayerItem::Curve(int32_t Param) {
  // The parameter numbers are 0 max HP, 1 max MP, 2 attack, 3 defense, 4 spirit and 5 agility.
  // ChangeBonus uses the same order.
  return GetData().GetParam(Param, FLevel);
}

std::string TQelgPlayerItem::GetName() {
  return FNameOverride == kDatabaseText ? GetData().FName : FNameOverride;
}

int32_t TQelgPlayerItem::GetMaxHp() {
  // The minimum of 1 matters to callers that divide by it, such as RateSkillOn and the party's
  // fatigue. Max MP can be 0, so its users have to check before dividing.
  return ClampInt(int64_t{Curve(0)} + FMaxHpBonus, 1, 999);
}

int32_t TQelgPlayerItem::GetMaxMp() {
  return ClampInt(int64_t{Curve(1)} + FMaxMpBonus, 0, 999);
}

int32_t TQelgPlayerItem::EquippedParameter(int32_t Param, int32_t Bonus,
                                           int32_t TQelItemItem::*Field) {
  // Field selects which item value is added, so the four parameters share this loop. Only the
  // final sum is clamped: a curve value of 40, a bonus of 5 and items of +12 and -3 give 54, in
  // whatever slots they are worn.
  int64_t value = int64_t{Curve(Param)} + Bonus;
  for (int32_t slot = 0; slot < kSlotCount; ++slot)
    if (const TQelItemItem* item = EquippedItem(slot)) value += item->*Field;
  return ClampInt(value, 1, 999);
}

int32_t TQelgPlayerItem::GetBaseAttack() {
  return EquippedParameter(2, FAttackBonus, &TQelItemItem::FAttack);
}
int32_t TQelgPlayerItem::GetBaseDefense() {
  return EquippedParameter(3, FDefenseBonus, &TQelItemItem::FDefense);
}
int32_t TQelgPlayerItem::GetBaseSpirit() {
  return EquippedParameter(4, FSpiritBonus, &TQelItemItem::FSpirit);
}
int32_t TQelgPlayerItem::GetBaseAgility() {
  return EquippedParameter(5, FAgilityBonus, &TQelItemItem::FAgility);
}

TQelItemItem* TQelgPlayerItem::EquippedItem(int32_t Slot) {
  const int32_t id = GetEquipment(Slot);
  // Find is used so that an id the database does not know reads as an empty slot; the callers test
  // for null.
  return id ? DbItem->Find(id) : nullptr;
}

TQelItemItem* TQelgPlayerItem::Weapon(int32_t Slot) {
  TQelItemItem* item = EquippedItem(Slot);
  return item && item->IsWeapon() ? item : nullptr;
}

bool TQelgPlayerItem::AnyEquipped(bool Weapons, uint8_t TQelItemItem::*Flag) {
  for (int32_t slot = 0; slot < kSlotCount; ++slot) {
    const TQelItemItem* item = EquippedItem(slot);
    // The flag counts only on the requested class of item: a weapon flag set on a piece of armor
    // has no effect.
    if (item && (Weapons ? item->IsWeapon() : item->IsArmor()) && item->*Flag) return true;
  }
  return false;
}

int32_t TQelgPlayerItem::GetAttributeRank(int32_t AttributeId) {
  int32_t rank = GetData().AttributeRank(AttributeId);
  for (int32_t slot = 0; slot < kSlotCount; ++slot) {
    const TQelItemItem* item = EquippedItem(slot);
    if (item && !item->IsWeapon() && item->AttributeFlag(AttributeId)) {
      ++rank;
      // One matching piece is enough; more do not add up. A database rank of 2 becomes 3 with one
      // or with four such pieces.
      break;
    }
  }
  return std::clamp(rank, 0, 4);
}

int32_t TQelgPlayerItem::GetConditionRank(int32_t ConditionId) {
  return GetData().ConditionRank(ConditionId);
}

bool TQelgPlayerItem::WeaponHasAttribute(int32_t AttributeId) {
  // The shield slot is asked as well, because a hero with two weapons carries the second one
  // there. Weapon returns null for a real shield.
  for (int32_t slot : {kSlotWeapon, kSlotShield})
    if (const TQelItemItem* weapon = Weapon(slot); weapon && weapon->AttributeFlag(AttributeId))
      return true;
  return false;
}

// The better weapon counts, not the sum: chances of 30 and 50 give 50. ArmorConditionResist
// follows the same rule for armor.
int32_t TQelgPlayerItem::WeaponConditionChance(int32_t ConditionId) {
  int32_t chance = 0;
  for (int32_t slot : {kSlotWeapon, kSlotShield})
    if (const TQelItemItem* weapon = Weapon(slot); weapon && weapon->ConditionFlag(ConditionId))
      chance = std::max(chance, weapon->FConditionChance);
  return chance;
}

int32_t TQelgPlayerItem::ArmorConditionResist(int32_t ConditionId) {
  int32_t chance = 0;
  for (int32_t slot = 0; slot < kSlotCount; ++slot) {
    const TQelItemItem* item = EquippedItem(slot);
    if (item && item->IsArmor() && item->ConditionFlag(ConditionId))
      chance = std::max(chance, item->FConditionChance);
  }
  return chance;
}

double TQelgPlayerItem::GetCriticalRate() {
  const TQelPlayerItem& data = GetData();
  // A chance value of 0 would divide by zero; such a hero lands no critical hit of its own.
  double rate = data.FCritical && data.FCriticalChance > 0 ? 100.0 / data.FCriticalChance : 0;
  int32_t bonus = 0;
  bool armed = false;
  for (int32_t slot : {kSlotWeapon, kSlotShield}) {
    if (const TQelItemItem* weapon = Weapon(slot)) {
      // The first weapon's bonus is taken as it is, and only a second one is compared with it.
      // Comparing with the initial 0 would hide a negative bonus.
      bonus = armed ? std::max(bonus, weapon->FCriticalBonus) : weapon->FCriticalBonus;
      armed = true;
    }
  }
  // The result is in percent: a chance value of 20 gives 5, and a weapon bonus of 10 raises it to
  // 15.
  return rate + bonus;
}

int32_t TQelgPlayerItem::GetHitRate() {
  int32_t rate = -1;
  for (int32_t slot : {kSlotWeapon, kSlotShield})
    if (const TQelItemItem* weapon = Weapon(slot)) rate = std::max(rate, weapon->FHitRate);
  // The -1 stands for no weapon and gives an unarmed hero 90. A weapon with a hit rate of 0 keeps
  // its 0.
  return rate < 0 ? 90 : rate;
}

bool TQelgPlayerItem::HasStrongDefense() {
  return GetData().FStrongDefense;
}
bool TQelgPlayerItem::AttacksFirst() {
  return AnyEquipped(true, &TQelItemItem::FFirstStrike);
}
bool TQelgPlayerItem::AttacksTwice() {
  return AnyEquipped(true, &TQelItemItem::FDoubleAttack);
}
bool TQelgPlayerItem::AttacksAll() {
  return AnyEquipped(true, &TQelItemItem::FAttackAll);
}
bool TQelgPlayerItem::IgnoresEvasion() {
  return AnyEquipped(true, &TQelItemItem::FIgnoreEvasion);
}
bool TQelgPlayerItem::PreventsCriticals() {
  return AnyEquipped(false, &TQelItemItem::FPreventCritical);
}
bool TQelgPlayerItem::RaisesEvasion() {
  return AnyEquipped(false, &TQelItemItem::FRaiseEvasion);
}
bool TQelgPlayerItem::HalvesMpCost() {
  return AnyEquipped(false, &TQelItemItem::FHalfMp);
}
bool TQelgPlayerItem::NoTerrainDamage() {
  return AnyEquipped(false, &TQelItemItem::FNoTerrainDamage);
}

// Unlike hit rate and critical bonus, the costs of two weapons add up.
int32_t TQelgPlayerItem::GetAttackMpCost() {
  int32_t cost = 0;
  for (int32_t slot : {kSlotWeapon, kSlotShield})
    if (const TQelItemItem* weapon = Weapon(slot)) cost += weapon->FAttackMp;
  return cost;
}

bool TQelgPlayerItem::CanUseItem(int32_t ItemId) {
  if (ItemId == 0) return false;
  const TQelItemItem& item = DbItem->GetByID(ItemId);
  // Medicine skips the database's list of permitted heroes; other kinds need this hero on it. The
  // rules of the running scene still decide afterwards.
  if (item.FKind != TQelItemItem::kMedicine && !item.UsableBy(FID)) return false;
  return GamePartyInfo->CanUseItem(ItemId);
}

// ---- Names and looks ----

void TQelgPlayerItem::SetName(const std::string& Text) {
  // Setting the database's own name goes back to the marker, so the hero keeps following the
  // database. SetTitle does the same.
  FNameOverride = Text == GetData().FName ? kDatabaseText : Text;
}

std::string TQelgPlayerItem::GetTitle() {
  return FTitleOverride == kDatabaseText ? GetData().FTitle : FTitleOverride;
}

void TQelgPlayerItem::SetTitle(const std::string& Text) {
  FTitleOverride = Text == GetData().FTitle ? kDatabaseText : Text;
}

std::string TQelgPlayerItem::GetGraphicName() {
  // The graphic name decides for index and transparency too: without a name of its own the hero
  // takes all three from the database, whatever the other two fields hold.
  return FGraphicName.empty() ? GetData().FCharSetName : FGraphicName;
}

int32_t TQelgPlayerItem::GetGraphicIndex() {
  return FGraphicName.empty() ? GetData().FCharSetIndex : FGraphicIndex;
}

int32_t TQelgPlayerItem::GetGraphicTransparency() {
  if (!FGraphicName.empty()) return FGraphicTransparency;
  return GetData().FTransparent ? 3 : 0;
}

// Choosing exactly the database look clears the override. All three values must match; a
// difference in transparency alone is enough to store the whole set.
void TQelgPlayerItem::SetGraphic(const std::string& Name, int32_t Index, bool Transparent) {
  const TQelPlayerItem& data = GetData();
  if (Name == data.FCharSetName && Index == data.FCharSetIndex &&
      Transparent == (data.FTransparent != 0)) {
    FGraphicName.clear();
    FGraphicIndex = FGraphicTransparency = 0;
    return;
  }
  FGraphicName = Name;
  FGraphicIndex = Index;
  FGraphicTransparency = Transparent ? 3 : 0;
}

std::string TQelgPlayerItem::GetFaceName() {
  return FFaceName.empty() ? GetData().FFaceName : FFaceName;
}

int32_t TQelgPlayerItem::GetFaceIndex() {
  return FFaceName.empty() ? GetData().FFaceIndex : FFaceIndex;
}

void TQelgPlayerItem::SetFace(const std::string& Name, int32_t Index) {
  const TQelPlayerItem& data = GetData();
  if (Name == data.FFaceName && Index == data.FFaceIndex) {
    FFaceName.clear();
    FFaceIndex = 0;
    return;
  }
  FFaceName = Name;
  FFaceIndex = Index;
}

std::string TQelgPlayerItem::GetSkillCommandName() {
  const TQelPlayerItem& data = GetData();
  return data.FOwnSkillName ? data.FSkillName : DbVocabulary->Term(107);
}

// ---- Level and experience ----

int32_t TQelgPlayerItem::GetExpForLevel(int32_t L) {
  const TQelPlayerItem& data = GetData();
  L = levelInRange(L);
  double sum = 0;
  double step = data.FExpBase;
  double factor = 1.5 + data.FExpInflation * 0.01;
  // Adds up the cost of each step from level 1 to L. With a base of 30, no correction and no
  // inflation the factor starts at 1.5, so level 2 needs 30 and level 3 needs 30 + 45 = 75. Level
  // 1 needs nothing.
  for (int32_t i = 1; i < L; ++i) {
    sum += data.FExpCorrection + std::trunc(step);
    step *= factor;
    // The growth depends on the target level L, so the total for one level cannot be built from
    // the total for the level before; the loop runs anew for each L. Below L = 100 the growth
    // slows with each step, above it speeds up.
    factor = (L * 0.002 + 0.8) * (factor - 1) + 1;
    // Leaving early also keeps a steep curve from growing past what the final cast can hold.
    if (sum > 999999) return kExpCap;
  }
  // Damaged curves can run below zero or to a value that is no number.
  return sum >= 0 ? static_cast<int32_t>(sum) : 0;
}

int32_t TQelgPlayerItem::GetMaxLevel() {
  // Walks down from the database's final level to the highest one that 999999 experience can pay
  // for; a steep curve can end well before the final level.
  for (int32_t level = levelInRange(GetData().FFinalLevel); level >= 1; --level)
    if (GetExpForLevel(level) <= 999999) return level;
  return 1;
}

void TQelgPlayerItem::GainExp(int32_t N, bool ShowMessages) {
  FExp = ClampInt(int64_t{FExp} + N, 0, kMaxExp);
  const int32_t old = FLevel;
  // The loop below can climb several levels in one call: with thresholds of 30 and 75, a level 1
  // hero reaching 80 experience goes straight to level 3. The maximum is worked out once before
  // it, since each check walks the curve.
  const int32_t maxLevel = GetMaxLevel();
  while (FExp >= GetExpForLevel(FLevel + 1) && FLevel < maxLevel) ++FLevel;
  // Called once after the climb, so several levels give one level line that names the last.
  if (FLevel > old) PushLevelUpLines(old, ShowMessages);
  // A level gain does not refill HP or MP. This only lowers them where a maximum has fallen.
  CutToMaxima();
}

void TQelgPlayerItem::PushLevelUpLines(int32_t OldLevel, bool ShowMessages) {
  if (ShowMessages) {
    // "%s= %s ?", the narrow space, "%d", the narrow space, "%s"; built whole, so no name is
    // cut short.
    GameScenes->MessagePoolAdd(GetName() + "= " + DbVocabulary->Term(123) + " ?\x01" +
                               std::to_string(FLevel) + "\x01" + DbVocabulary->Term(36));
  }
  const TQelPlayerLearning& learning = GetData().FLearning;
  for (int32_t i = 0; i < learning.Count(); ++i) {
    const TQelPlayerLearningItem& entry = *learning.ItemAt(i);
    // Covers all levels crossed: going from 3 to 5 teaches the entries of 4 and 5. Learning
    // happens with or without messages.
    if (entry.FLevel <= OldLevel || entry.FLevel > FLevel) continue;
    LearnSkill(entry.FSkill);
    if (ShowMessages)
      GameScenes->MessagePoolAdd(DbSkill->GetByID(entry.FSkill).FName + DbVocabulary->Term(37));
  }
  if (ShowMessages) GameScenes->MessagePoolAdd("");
}

void TQelgPlayerItem::LoseExp(int32_t N) {
  // The level follows the experience down, but not below 1. Skills learned on the lost levels stay
  // known.
  FExp = ClampInt(int64_t{FExp} - N, 0, kMaxExp);
  while (FLevel > 1 && FExp < GetExpForLevel(FLevel)) --FLevel;
  CutToMaxima();
}

// Turns levels into the missing experience and leaves the rest to GainExp, which also applies the
// final level. A level 2 hero with 40 experience whose level 3 needs 75 gains 35.
void TQelgPlayerItem::LevelUp(int32_t N, bool ShowMessages) {
  // Past the final level the curve can ask less than the hero holds; a level-up never takes
  // experience away.
  GainExp(ClampInt(int64_t{GetExpForLevel(levelInRange(int64_t{FLevel} + N))} - FExp, 0, INT32_MAX),
          ShowMessages);
}

void TQelgPlayerItem::LevelDown(int32_t N) {
  // The hero lands exactly on the lower level's threshold, so progress within the level is lost:
  // level 3 with 80 experience falls to 30 if level 2 needs 30.
  LoseExp(FExp - GetExpForLevel(levelInRange(int64_t{FLevel} - N)));
}

void TQelgPlayerItem::ChangeBonus(int32_t Kind, int32_t N) {
  int32_t* bonus[] = {&FMaxHpBonus,   &FMaxMpBonus,  &FAttackBonus,
                      &FDefenseBonus, &FSpiritBonus, &FAgilityBonus};
  // Other kinds change nothing. A bonus may go negative, and lowering the first two can leave HP
  // or MP above the new maximum, hence the cut that follows.
  if (Kind >= 0 && Kind < 6)
    *bonus[Kind] = ClampInt(int64_t{*bonus[Kind]} + N, -kMaxBonus, kMaxBonus);
  CutToMaxima();
}

void TQelgPlayerItem::ReduceBonus(int32_t Kind, int32_t N) {
  // Negated in 64 bits, because the smallest 32-bit value has no positive counterpart.
  ChangeBonus(Kind, SaturateToInt(-int64_t{N}));
}

void TQelgPlayerItem::CutToMaxima() {
  FHp = std::min(FHp, GetMaxHp());
  FMp = std::min(FMp, GetMaxMp());
}

int32_t TQelgPlayerItem::GetParameterTotal() {
  return GetAttack() + GetDefense() + GetSpirit() + GetAgility();
}

// ---- Skills ----

bool TQelgPlayerItem::KnowsSkill(int32_t SkillId) const {
  for (int32_t i = 0; i < FSkillCount; ++i)
    if (FSkills.At(i) == SkillId) return true;
  return false;
}

void TQelgPlayerItem::LearnSkill(int32_t SkillId) {
  // An id beyond the skills would be narrowed to another skill's.
  if (KnowsSkill(SkillId) || !DbSkill->Find(SkillId)) return;
  int32_t index = 0;
  while (index < FSkillCount && FSkills.At(index) < SkillId) ++index;
  // Inserted before the first larger id, so the list stays in ascending order without repeats.
  // Block and count have to change together.
  FSkills.Insert(index, static_cast<uint16_t>(SkillId));
  ++FSkillCount;
}

void TQelgPlayerItem::ForgetSkill(int32_t SkillId) {
  for (int32_t i = 0; i < FSkillCount; ++i) {
    if (FSkills.At(i) != SkillId) continue;
    FSkills.Erase(i);
    --FSkillCount;
    return;
  }
}

// ---- Equipment ----

int32_t TQelgPlayerItem::GetEquipment(int32_t Slot) const {
  return FEquipment.At(Slot);
}

bool TQelgPlayerItem::IsEquipped(int32_t ItemId) const {
  // Empty slots hold 0, so an id of 0 would match any of them.
  if (ItemId <= 0) return false;
  for (int32_t slot = 0; slot < kSlotCount; ++slot)
    if (GetEquipment(slot) == ItemId) return true;
  return false;
}

// The shield slot is the one that depends on the hero: with two weapons it takes a weapon as well
// as a shield.
bool TQelgPlayerItem::SlotTakes(int32_t Slot, const TQelItemItem& Item) {
  switch (Slot) {
    case kSlotWeapon:
      return Item.FKind == TQelItemItem::kWeapon;
    case kSlotShield:
      return Item.FKind == TQelItemItem::kShield ||
             (Item.FKind == TQelItemItem::kWeapon && HasTwoWeapons());
    case kSlotArmor:
      return Item.FKind == TQelItemItem::kArmor;
    case kSlotHelmet:
      return Item.FKind == TQelItemItem::kHelmet;
    case kSlotAccessory:
      return Item.FKind == TQelItemItem::kAccessory;
    default:
      return false;
  }
}

bool TQelgPlayerItem::CanEquip(int32_t Slot, int32_t ItemId) {
  if (Slot < 0 || Slot >= kSlotCount) AssertionFailure("QGD_Player", 707);
  // Item 0 means taking the item off, which any slot allows.
  if (ItemId == 0) return true;
  const TQelItemItem* item = ItemId > 0 ? DbItem->Find(ItemId) : nullptr;
  return item && item->UsableBy(FID) && SlotTakes(Slot, *item);
}

void TQelgPlayerItem::Equip(int32_t Slot, int32_t ItemId) {
  if (Slot < 0 || Slot >= kSlotCount) return;
  if (CanEquip(Slot, ItemId)) {
    const int32_t old = GetEquipment(Slot);
    if (ItemId != old) {
      // The old item goes back to the inventory and the new one leaves it. For an empty slot or a
      // removal the id is 0, which AddItem and RemoveItem both ignore.
      GamePartyInfo->AddItem(old, 1);
      FEquipment.Set(Slot, static_cast<uint16_t>(ItemId));
      GamePartyInfo->RemoveItem(ItemId, 1);
    }
  }
  ApplyTwoHandedRule(Slot, true);
}

// Sets the slot without asking whether the hero may wear the item and without touching the
// inventory; an item displaced here is gone.
void TQelgPlayerItem::SetEquipmentRaw(int32_t Slot, int32_t ItemId) {
  if (Slot < 0 || Slot >= kSlotCount) AssertionFailure("QGD_Player", 745);
  FEquipment.Set(Slot, static_cast<uint16_t>(ItemId));
  ApplyTwoHandedRule(Slot, false);
}

void TQelgPlayerItem::ApplyTwoHandedRule(int32_t Slot, bool ReturnToInventory) {
  if (Slot != kSlotWeapon && Slot != kSlotShield) return;
  const TQelItemItem* first = EquippedItem(kSlotWeapon);
  const TQelItemItem* second = EquippedItem(kSlotShield);
  if (!first || !second || !(first->IsTwoHanded() || second->IsTwoHanded())) return;
  // The slot just changed wins and the other hand is emptied. Putting a two-handed sword in the
  // weapon slot removes the shield; putting on the shield removes the sword.
  const int32_t other = Slot == kSlotWeapon ? kSlotShield : kSlotWeapon;
  if (ReturnToInventory)
    Unequip(other);
  else
    FEquipment.Set(other, 0);
}

int32_t TQelgPlayerItem::GetEquippableCount(int32_t Slot) {
  // Starts at 1 for the final entry 0, which stands for wearing nothing. With two fitting items
  // the entries are item, item, 0 and the count is 3.
  int32_t count = 1;
  while (GetEquippableAt(Slot, count - 1) != 0) ++count;
  return count;
}

int32_t TQelgPlayerItem::GetEquippableAt(int32_t Slot, int32_t N) {
  // For a hero with two weapons the shield slot lists what the weapon slot would.
  const int32_t slot = Slot == kSlotShield && HasTwoWeapons() ? kSlotWeapon : Slot;
  for (int32_t i = 0; i < GamePartyInfo->GetItemKinds(); ++i) {
    const TQelItemItem* item = DbItem->Find(GamePartyInfo->GetItemIdAt(i));
    // N is lowered only for items that passed the tests before it, so it counts fitting items and
    // not inventory entries. N = 1 skips the first fitting item and returns the second.
    if (item && item->UsableBy(FID) && SlotTakes(slot, *item) && N-- == 0) return item->FID;
  }
  return 0;
}

bool TQelgPlayerItem::HasTwoWeapons() {
  return GetData().FTwoWeapons;
}
bool TQelgPlayerItem::HasLockedEquipment() {
  return GetData().FLockEquipment;
}
bool TQelgPlayerItem::IsAutoBattle() {
  return GetData().FAutoBattle;
}

int32_t TQelgPlayerItem::GetAttackAnimation() {
  if (const TQelItemItem* item = EquippedItem(kSlotWeapon)) return item->FAnimation;
  // Reached with an empty weapon slot: the second weapon then gives the main animation. An
  // ordinary shield does not, so its bearer uses the unarmed one.
  if (HasTwoWeapons())
    if (const TQelItemItem* item = EquippedItem(kSlotShield)) return item->FAnimation;
  return GetData().FUnarmedAnimation;
}

int32_t TQelgPlayerItem::GetSecondAttackAnimation() {
  const TQelItemItem* second = EquippedItem(kSlotShield);
  // A second animation needs both hands filled; with a single weapon GetAttackAnimation already
  // covers it, and 0 means none.
  if (!HasTwoWeapons() || !EquippedItem(kSlotWeapon) || !second) return 0;
  return second->FAnimation;
}

// ---- Battle and field ----

bool TQelgPlayerItem::TakesCommands() {
  return ActsNormally() && !IsAutoBattle();
}

void TQelgPlayerItem::ApplyWalkingConditionDamage() {
  const int32_t steps = GamePartyInfo->FSteps;
  for (int32_t id = 1; id <= DbStatus->Count(); ++id) {
    if (!HasCondition(id)) continue;
    const TQelStatusItem& condition = DbStatus->GetByID(id);
    // Damage falls on steps divisible by the interval, for example 3, 6 and 9 for 3. The test for
    // a positive interval keeps 0 out of the modulo. The step must already be counted when this
    // runs.
    if (condition.FFieldHpSteps > 0 && steps % condition.FFieldHpSteps == 0) {
      Damage(condition.FFieldHpPoints, false);
      GameScreen->Flash(31, 10, 10, 20, 6);
    }
    if (condition.FFieldMpSteps > 0 && steps % condition.FFieldMpSteps == 0) {
      LoseMp(condition.FFieldMpPoints);
      GameScreen->Flash(31, 10, 10, 20, 6);
    }
  }
}

namespace {

int32_t troopSize() {
  // Outside battle there may be no troop link; size 0 then keeps the loops below from touching it.
  return GameTroopLink ? GameTroopLink->TroopSize() : 0;
}

bool isFirstLivingMonster(const TQelgUnitItem& unit) {
  for (int32_t i = 0; i < troopSize(); ++i) {
    TQelgUnitItem& monster = GameTroopLink->TroopMember(i);
    // Compared by address, so only the very monster that stands first among the living matches.
    if (monster.IsAlive()) return &monster == &unit;
  }
  return false;
}

double randomFraction() {
  return Random(100) / 100.0;
}

}  // namespace

double TQelgPlayerItem::RateSkillOn(int32_t SkillId, TQelgUnitItem& Target) {
  const TQelSkillItem& skill = DbSkill->GetByID(SkillId);
  const int32_t maxMp = GetMaxMp();
  if (skill.FScope >= 2) {
    if (Target.FHp == 0)
      return skill.ConditionFlag(TQelStatusItem::kDeath) ? 1 + skill.FPower / 1000.0 : 0;
    if (!skill.FAffectHp) return 0;
    const int32_t targetMax = Target.GetMaxHp();
    // Healing counts only the HP that are missing. An effect of 80 on a hero with 60 of 100 HP
    // rates 0.4; a cost of 10 from 100 max MP takes off 0.0125.
    const int32_t effect = std::min(GetSkillEffect(SkillId, Target), targetMax - Target.FHp);
    double rating = static_cast<double>(effect) / targetMax;
    if (maxMp > 0) rating = std::max(rating - static_cast<double>(skill.FMpCost) / maxMp / 8, 0.0);
    return rating;
  }
  if (!Target.IsAlive() || !skill.FAffectHp) return 0;
  const int32_t effect = std::min(GetSkillEffect(SkillId, Target), Target.FHp);
  double rating = static_cast<double>(effect) / Target.FHp;
  // A killing blow gives exactly 1, since the effect was cut to the target's HP, and is raised to
  // 1.5. This must be tested before the MP cost is taken off.
  if (rating == 1) rating = 1.5;
  if (maxMp > 0) rating = std::max(rating - static_cast<double>(skill.FMpCost) / maxMp / 4, 0.0);
  // Favors the front monster so that attacks gather on one target. A kill costing 20 of 100 max MP
  // rates 1.45, and on this monster 2.675.
  if (isFirstLivingMonster(Target)) rating = rating * 1.5 + 0.5;
  return rating;
}

double TQelgPlayerItem::RateSkill(int32_t SkillId) {
  if (!CanUseSkill(SkillId)) return 0;
  const TQelSkillItem& skill = DbSkill->GetByID(SkillId);
  if (skill.FType != TQelSkillItem::kNormal) return 0;
  double rating = 0;
  // Single-target scopes take the best rating and group scopes the sum: ratings of 0.4, 0.5 and
  // 0.6 give 0.6 for one monster and 1.5 for the whole troop.
  const auto over = [&](int32_t count, auto member, bool sum) {
    for (int32_t i = 0; i < count; ++i) {
      const double value = RateSkillOn(SkillId, member(i));
      rating = sum ? rating + value : std::max(rating, value);
    }
  };
  const auto troop = [](int32_t i) -> TQelgUnitItem& { return GameTroopLink->TroopMember(i); };
  const auto party = [](int32_t i) -> TQelgUnitItem& { return *GamePartyInfo->GetMember(i); };
  switch (skill.FScope) {
    case 0:
      over(troopSize(), troop, false);
      break;
    case 1:
      over(troopSize(), troop, true);
      break;
    case 2:
      rating = RateSkillOn(SkillId, *this);
      break;
    case 3:
      over(GamePartyInfo->GetMemberCount(), party, false);
      break;
    case 4:
      over(GamePartyInfo->GetMemberCount(), party, true);
      break;
    default:
      break;
  }
  // The random part varies the choice between useful skills. A skill rated 0 gets none, so it
  // cannot win by luck.
  if (rating > 0) rating += randomFraction();
  return rating;
}

double TQelgPlayerItem::RateAttackOn(TQelgUnitItem& Monster) {
  if (!Monster.IsAlive()) return 0;
  const int32_t effect = std::min(GetAttackDamage(Monster), Monster.FHp);
  double rating = static_cast<double>(effect) / Monster.FHp;
  if (rating == 1) rating = 1.5;
  if (isFirstLivingMonster(Monster)) rating = rating * 1.5 + 0.5;
  // The random part is drawn for each monster and each call, so BestTarget may settle on another
  // monster than the one that gave RateBestAttack its value.
  if (rating > 0) rating = randomFraction() + rating * 1.5;
  return rating;
}

double TQelgPlayerItem::RateBestAttack() {
  double best = 0;
  for (int32_t i = 0; i < troopSize(); ++i)
    best = std::max(best, RateAttackOn(GameTroopLink->TroopMember(i)));
  return best;
}

int32_t TQelgPlayerItem::PartySlot() {
  for (int32_t slot = 0; slot < GamePartyInfo->GetMemberCount(); ++slot)
    if (GamePartyInfo->GetMemberId(slot) == FID) return slot;
  return 0;
}

int32_t TQelgPlayerItem::BestTarget(int32_t SkillId, bool OnTroop) {
  const int32_t count = OnTroop ? troopSize() : GamePartyInfo->GetMemberCount();
  int32_t best = 0;
  double bestRating = 0;
  for (int32_t i = 0; i < count; ++i) {
    TQelgUnitItem& target = OnTroop ? GameTroopLink->TroopMember(i) : *GamePartyInfo->GetMember(i);
    const double rating = SkillId ? RateSkillOn(SkillId, target) : RateAttackOn(target);
    // Strictly greater, so a tie goes to the lower index. When nothing rates above 0 the answer is
    // index 0.
    if (rating > bestRating) {
      best = i;
      bestRating = rating;
    }
  }
  return best;
}

void TQelgPlayerItem::ChooseAction() {
  TQelgUnitActItem& action = FAction;
  // Comes before the check, so a hero who cannot act keeps no action from the turn before.
  action.Reset();
  if (!CanAct()) return;
  // Conditions that force a random attack skip the rating altogether. If both hold, the enemy side
  // is taken.
  if (AttacksRandomEnemy() || AttacksRandomAlly()) {
    const bool enemy = AttacksRandomEnemy();
    action.FKind = kActionBasic;
    action.FBasicType = kBasicAttack;
    action.FTargetKind = enemy ? kTargetMonster : kTargetHero;
    action.FTargetIndex = Random(enemy ? troopSize() : GamePartyInfo->GetMemberCount());
    return;
  }
  std::vector<double> ratings;
  double best = 0;
  for (int32_t i = 0; i < FSkillCount; ++i) {
    // The ratings are kept in the order of FSkills because rating a skill again would draw a new
    // random part; the winner is then found by its exact value.
    ratings.push_back(RateSkill(FSkills.At(i)));
    best = std::max(best, ratings.back());
  }
  // A tie goes to the attack. Since attack ratings are not negative, this branch needs a best
  // above 0, so the search below finds its entry.
  if (RateBestAttack() < best) {
    const int32_t skillId = FSkills.At(
        static_cast<int32_t>(std::find(ratings.begin(), ratings.end(), best) - ratings.begin()));
    action.FKind = kActionSkill;
    action.FSkillId = skillId;
    switch (DbSkill->GetByID(skillId).FScope) {
      case 0:
        action.FTargetKind = kTargetMonster;
        action.FTargetIndex = BestTarget(skillId, true);
        break;
      case 1:
        action.FTargetKind = kTargetTroop;
        break;
      case 2:
        action.FTargetKind = kTargetHero;
        action.FTargetIndex = PartySlot();
        break;
      case 3:
        action.FTargetKind = kTargetHero;
        action.FTargetIndex = BestTarget(skillId, false);
        break;
      // Scope 4 ends up here; RateSkill gives unknown scopes 0, so they are not chosen.
      default:
        action.FTargetKind = kTargetParty;
        break;
    }
    return;
  }
  action.FKind = kActionBasic;
  action.FBasicType = kBasicAttack;
  if (AttacksAll()) {
    action.FTargetKind = kTargetTroop;
  } else {
    action.FTargetKind = kTargetMonster;
    action.FTargetIndex = BestTarget(0, true);
  }
}

// ---- The heroes ----

void TQelgPlayer::Reset() {
  for (int32_t i = 0; i < DbPlayer->Count(); ++i) {
    GetOrAdd(i + 1);
    // Relies on hero id i + 1 sitting at index i. Heroes that already existed are reset as well,
    // not only new ones.
    ItemAt(i)->Clear();
  }
}

void TQelgPlayer::LoadFromStream(TStream& Stream) {
  TCatalog::LoadFromStream(Stream);
  // A save can hold fewer heroes than the database; those missing join with their starting values,
  // while the loaded ones stay as read.
  CreateMissing();
}

void TQelgPlayer::CreateMissing() {
  for (int32_t id = 1; id <= DbPlayer->Count(); ++id) GetOrAdd(id);
}

// Takes a position counted from 0, while GetHero takes an id counted from 1. Both throw instead of
// returning null, so callers can use the reference directly.
TQelgPlayerItem& TQelgPlayer::GetByIndex(int32_t Index) const {
  TQelgPlayerItem* hero = Index >= 0 ? ItemAt(Index) : nullptr;
  if (!hero) throw std::runtime_error("Invalid Hero");
  return *hero;
}

TQelgPlayerItem& TQelgPlayer::GetHero(int32_t HeroId) const {
  TQelgPlayerItem* hero = Find(HeroId);
  if (!hero) throw std::runtime_error("Invalid Hero");
  return *hero;
}
