/*
 * Keeps the party's lasting state as one catalog record: member order, inventory, gold, event
 * timer and counters. Members are stored as hero ids and resolved through GamePlayer on use, so
 * the heroes have to exist before Clear or a load runs. The inventory is three parallel blocks
 * (ids, counts, uses) kept in ascending id order, and an index is valid in all three or in none.
 * Changes to members also redraw the face sheets, which belong to slots and not to heroes.
 */
#include "state/actors/QGD_PartyInfo.h"

#include <algorithm>
#include <climits>

#include "data/CommonUtils.h"
#include "data/QD_Item.h"
#include "data/QD_Skill.h"
#include "data/QD_Status.h"
#include "data/QD_System.h"
#include "media/Rounding.h"
#include "state/QGD_System.h"
#include "state/actors/QGD_Player.h"
#include "state/world/QGD_Map.h"
#include "state/world/QGD_Teleport.h"

TQelgPartyInfo* GamePartyInfo = nullptr;

TQelgPartyInfo::TQelgPartyInfo() {
  for (TCaldraSheet& face : FFaces) {
    face.SetSize(kFaceSize, kFaceSize);
    face.FTransparent = true;
  }
}

// Binds each chunk id to its field and default value. The ids are part of the save format, so a
// renumbered case would misread existing saves. The two counts take INT_MAX as default, a value
// they do not reach, so that they are written even when 0.
void TQelgPartyInfo::DescribeField(int32_t id, TCatalogVarData& varData, bool) {
  switch (id) {
    case 1:
      varData.SetInteger(&FMemberCount, INT_MAX);
      break;
    case 2:
      varData.SetBlock(&FMembers.FBytes);
      break;
    case 11:
      varData.SetInteger(&FItemCount, INT_MAX);
      break;
    case 12:
      varData.SetBlock(&FItemIds.FBytes);
      break;
    case 13:
      varData.SetBlock(&FItemCounts);
      break;
    case 14:
      varData.SetBlock(&FItemUses);
      break;
    case 21:
      varData.SetInteger(&FGold, 0);
      break;
    case 23:
      varData.SetInteger(&FTimerFrames, 0);
      break;
    case 24:
      varData.SetBoolean(&FTimerRunning, 0);
      break;
    case 25:
      varData.SetBoolean(&FTimerVisible, 0);
      break;
    case 26:
      varData.SetBoolean(&FTimerInBattle, 0);
      break;
    // Kept across a save and a load; older saves lack the chunk and read 0.
    case 31:
      varData.SetInteger(&FVictories, 0);
      break;
    case 32:
      varData.SetInteger(&FBattles, 0);
      break;
    case 33:
      varData.SetInteger(&FDefeats, 0);
      break;
    case 34:
      varData.SetInteger(&FEscapes, 0);
      break;
    case 41:
      varData.SetInteger(&FTurns, 0);
      break;
    case 42:
      varData.SetInteger(&FSteps, 0);
      break;
    default:
      break;
  }
}

// AddMember drops repeated heroes and anything past the fourth, so the resulting party can be
// shorter than the database's starting list.
void TQelgPartyInfo::Clear() {
  FMemberCount = 0;
  FMembers.Clear();
  for (int32_t i = 0; i < DbSystem->FPartyCount; ++i) {
    const int32_t hero = DbSystem->GetStartMember(i);
    if (hero <= GamePlayer->Count()) AddMember(hero);
  }
  FItemCount = 0;
  FItemIds.Clear();
  FItemCounts.clear();
  FItemUses.clear();
  FGold = 0;
  FTimerFrames = 0;
  FTimerRunning = FTimerVisible = FTimerInBattle = 0;
  FBattles = FVictories = FDefeats = FEscapes = FTurns = FSteps = 0;
}

void TQelgPartyInfo::LoadFromStream(TStream& Stream) {
  TCatalogBaseItem::LoadFromStream(Stream);
  // The counts must be fitted first, because LoadFace reads member ids up to FMemberCount. The
  // faces come from the heroes' own names and indexes, so the heroes have to be loaded before the
  // party. Slots past the count return at once from LoadFace.
  FitCountsToBlocks();
  for (int32_t slot = 0; slot < kMaxMembers; ++slot) LoadFace(slot);
  if (GamePartyLink) GamePartyLink->RefreshGraphic();
}

void TQelgPartyInfo::FitCountsToBlocks() {
  // A damaged save may give counts its blocks do not cover; only whole entries of every
  // block count, and never more than four members.
  FMemberCount = std::clamp(FMemberCount, 0, std::min(kMaxMembers, FMembers.Count()));
  FMembers.Resize(FMemberCount);
  // The shortest block decides. With 5 ids, 4 counts and 5 uses, a stored count of 7 becomes 4 and
  // all three blocks are cut to 4 entries.
  const int32_t items = std::min({FItemIds.Count(), static_cast<int32_t>(FItemCounts.size()),
                                  static_cast<int32_t>(FItemUses.size())});
  FItemCount = std::clamp(FItemCount, 0, items);
  FItemIds.Resize(FItemCount);
  FItemCounts.resize(FItemCount);
  FItemUses.resize(FItemCount);
}

// ---- Members ----

TQelgPlayerItem* TQelgPartyInfo::GetMember(int32_t Slot) const {
  if (Slot < 0 || Slot >= FMemberCount) return nullptr;
  return &GamePlayer->GetHero(FMembers.At(Slot));
}

TCaldraSheet& TQelgPartyInfo::GetFaceSheet(int32_t Slot) {
  // Checked against the four sheets and not against the member count, so the sheet of an empty
  // slot can be fetched too.
  if (Slot < 0 || Slot >= kMaxMembers) AssertionFailure("QGD_PartyInfo", __LINE__);
  return FFaces[Slot];
}

void TQelgPartyInfo::LoadFace(int32_t Slot) {
  if (Slot < 0 || Slot >= FMemberCount || Slot >= kMaxMembers) return;
  TQelgPlayerItem& hero = *GetMember(Slot);
  LoadFaceSetFace(FFaces[Slot], hero.GetFaceName(), hero.GetFaceIndex());
}

void TQelgPartyInfo::AddMember(int32_t HeroId) {
  if (FMemberCount >= kMaxMembers || IsMember(HeroId)) return;
  // An id beyond the heroes would be narrowed to another hero's.
  if (!GamePlayer->Find(HeroId)) return;
  // A new member goes to the end, which leaves the slots and faces of the others unchanged; only
  // the last slot's face needs loading.
  FMembers.Insert(FMemberCount, static_cast<uint16_t>(HeroId));
  ++FMemberCount;
  LoadFace(FMemberCount - 1);
}

void TQelgPartyInfo::RemoveMember(int32_t HeroId) {
  for (int32_t slot = 0; slot < FMemberCount; ++slot) {
    if (FMembers.At(slot) != HeroId) continue;
    FMembers.Erase(slot);
    --FMemberCount;
    // The members behind the gap have moved up one slot, but the sheets have not. Removing slot 1
    // of 4 reloads slots 1 and 2; the sheet of slot 3 keeps its old picture and no longer belongs
    // to a member.
    for (int32_t later = slot; later < FMemberCount; ++later) LoadFace(later);
    return;
  }
}

bool TQelgPartyInfo::IsMember(int32_t HeroId) const {
  for (int32_t slot = 0; slot < FMemberCount; ++slot)
    if (FMembers.At(slot) == HeroId) return true;
  return false;
}

int32_t TQelgPartyInfo::GetAverageAgility() const {
  if (FMemberCount == 0) return 1;
  int64_t sum = 0;
  for (int32_t slot = 0; slot < FMemberCount; ++slot) sum += GetMember(slot)->GetAgility();
  // The division truncates: agilities 10 and 15 give 12. The floor of 1 also covers the empty
  // party above, so callers can divide by the result.
  return std::max<int32_t>(1, static_cast<int32_t>(sum / FMemberCount));
}

int32_t TQelgPartyInfo::GetAverageLevel() const {
  if (FMemberCount == 0) return 1;
  int64_t sum = 0;
  for (int32_t slot = 0; slot < FMemberCount; ++slot) sum += GetMember(slot)->GetLevel();
  return std::max<int32_t>(1, static_cast<int32_t>(sum / FMemberCount));
}

int32_t TQelgPartyInfo::GetFatigue() const {
  if (FMemberCount == 0) return 0;
  double hp = 0, maxHp = 0, mp = 0, maxMp = 0;
  for (int32_t slot = 0; slot < FMemberCount; ++slot) {
    TQelgPlayerItem& hero = *GetMember(slot);
    hp += hero.FHp;
    maxHp += hero.GetMaxHp();
    mp += hero.FMp;
    maxMp += hero.GetMaxMp();
  }
  // Without any MP capacity the MP share would be 0 / 0, which is no number; the divisor 1 turns
  // it into 0.
  if (maxMp == 0) maxMp = 1;
  // HP weighs two thirds and MP one third. With 50 of 100 HP and 20 of 20 MP this is (1 + 1) * 100
  // / 3, cut to 66, so the fatigue is 34. The sums are taken over the whole party, so heroes with
  // large maxima weigh more.
  const int32_t a = static_cast<int32_t>(((hp / maxHp) * 2 + mp / maxMp) * 100 / 3);
  const int32_t fatigue = 100 - a;
  if (fatigue < 0 || fatigue > 100) AssertionFailure("QGD_PartyInfo", 707);
  return fatigue;
}

bool TQelgPartyInfo::AnyMemberTakesCommands() const {
  for (int32_t slot = 0; slot < FMemberCount; ++slot)
    if (GetMember(slot)->TakesCommands()) return true;
  return false;
}

// ---- Inventory and gold ----

int32_t TQelgPartyInfo::FindItem(int32_t ItemId) const {
  for (int32_t i = 0; i < FItemCount; ++i)
    if (FItemIds.At(i) == ItemId) return i;
  return -1;
}

int32_t TQelgPartyInfo::GetItemIdAt(int32_t Index) const {
  return Index >= 0 && Index < FItemCount ? FItemIds.At(Index) : 0;
}

int32_t TQelgPartyInfo::GetItemCountAt(int32_t Index) const {
  return Index >= 0 && Index < FItemCount ? FItemCounts[Index] : 0;
}

int32_t TQelgPartyInfo::GetItemUsesAt(int32_t Index) const {
  return Index >= 0 && Index < FItemCount ? FItemUses[Index] : 0;
}

int32_t TQelgPartyInfo::GetItemCount(int32_t ItemId) const {
  const int32_t index = FindItem(ItemId);
  return index < 0 ? 0 : FItemCounts[index];
}

// Looks at the members' slots only, not at heroes outside the party. A hero wearing the same item
// in two slots counts twice.
int32_t TQelgPartyInfo::GetEquippedCount(int32_t ItemId) const {
  if (ItemId <= 0) return 0;
  int32_t count = 0;
  for (int32_t slot = 0; slot < FMemberCount; ++slot) {
    const TQelgPlayerItem& hero = *GetMember(slot);
    for (int32_t equip = 0; equip < TQelgPlayerItem::kSlotCount; ++equip)
      if (hero.GetEquipment(equip) == ItemId) ++count;
  }
  return count;
}

bool TQelgPartyInfo::HasItem(int32_t ItemId) const {
  // Equipping takes an item out of the inventory, so both places have to be asked.
  return GetItemCount(ItemId) > 0 || GetEquippedCount(ItemId) > 0;
}

void TQelgPartyInfo::AddItem(int32_t ItemId, int32_t N) {
  if (ItemId == 0 || N <= 0) return;
  // An id beyond the items would be narrowed to another item's.
  if (!DbItem->Find(ItemId)) return;
  int32_t index = 0;
  while (index < FItemCount && FItemIds.At(index) < ItemId) ++index;
  // An existing stack is capped at 99 and the surplus is lost: 95 + 10 gives 99. The sum is made
  // in 64 bits so that a huge N cannot overflow before the clamp.
  if (index < FItemCount && FItemIds.At(index) == ItemId) {
    FItemCounts[index] = static_cast<uint8_t>(ClampInt(int64_t{FItemCounts[index]} + N, 0, 99));
    return;
  }
  // All three blocks take the new entry at the same index, the first whose id is not smaller; this
  // keeps the ascending order that the search above relies on.
  FItemIds.Insert(index, static_cast<uint16_t>(ItemId));
  FItemCounts.insert(FItemCounts.begin() + index, static_cast<uint8_t>(std::min(N, 99)));
  FItemUses.insert(FItemUses.begin() + index, 0);
  ++FItemCount;
}

void TQelgPartyInfo::RemoveItem(int32_t ItemId, int32_t N) {
  const int32_t index = FindItem(ItemId);
  if (N <= 0 || index < 0) return;
  FItemCounts[index] = static_cast<uint8_t>(ClampInt(int64_t{FItemCounts[index]} - N, 0, 99));
  // Removing any number forgets the partial use of the stack, so what remains starts with its full
  // uses.
  FItemUses[index] = 0;
  // Has to come last: after the erase the index points to the next item or past the end.
  if (FItemCounts[index] == 0) RemoveItemAt(index);
}

void TQelgPartyInfo::RemoveItemAt(int32_t Index) {
  FItemIds.Erase(Index);
  FItemCounts.erase(FItemCounts.begin() + Index);
  FItemUses.erase(FItemUses.begin() + Index);
  --FItemCount;
}

void TQelgPartyInfo::UseItemOnce(int32_t ItemId) {
  const int32_t uses = DbItem->GetByID(ItemId).FUses;
  const int32_t index = FindItem(ItemId);
  // An item with 0 uses is not used up. With 3 uses the counter runs 1, 2, and the third use
  // removes one item and resets the counter.
  if (uses == 0 || index < 0) return;
  const int32_t used = FItemUses[index] + 1;
  FItemUses[index] = static_cast<uint8_t>(used);
  if (used >= uses) RemoveItem(ItemId, 1);
}

// Answers by the kind of item and the scene only; whether the party holds the item is not asked
// here.
bool TQelgPartyInfo::CanUseItem(int32_t ItemId) const {
  if (ItemId == 0) return false;
  switch (GameSystem->FScene) {
    case kSceneMenu:
      return CanUseItemInMenu(ItemId);
    case kSceneBattle:
      return CanUseItemInBattle(ItemId);
    default:
      return false;
  }
}

bool TQelgPartyInfo::CanUseItemInMenu(int32_t ItemId) const {
  const TQelItemItem& item = DbItem->GetByID(ItemId);
  switch (item.FKind) {
    case TQelItemItem::kMedicine:
    case TQelItemItem::kSkillBook:
    case TQelItemItem::kSeed:
      return true;
    case TQelItemItem::kSwitchItem:
      return item.FMenuUsable;
    case TQelItemItem::kSkillItem:
      break;
    default:
      return false;
  }
  const TQelSkillItem& skill = DbSkill->GetByID(item.FSkill);
  switch (skill.FType) {
    case TQelSkillItem::kTeleport:
      return CanTeleportNow();
    case TQelSkillItem::kEscape:
      return CanEscapeNow();
    case TQelSkillItem::kSwitch:
      return skill.FMenuUsable;
    default:
      break;
  }
  // Scopes 0 and 1 aim at monsters, which the menu does not have; 2 and above aim at the party.
  if (skill.FScope < 2) return false;
  bool someoneCanUse = false;
  for (int32_t slot = 0; slot < FMemberCount && !someoneCanUse; ++slot) {
    TQelgPlayerItem& hero = *GetMember(slot);
    someoneCanUse = item.UsableBy(hero.FID) && hero.CanAct();
  }
  if (!someoneCanUse) return false;
  // The skill must have something to do: HP, MP or at least one condition.
  if (skill.FAffectHp || skill.FAffectMp) return true;
  for (int32_t condition = 1; condition <= DbStatus->Count(); ++condition)
    if (skill.ConditionFlag(condition)) return true;
  return false;
}

bool TQelgPartyInfo::CanUseItemInBattle(int32_t ItemId) const {
  const TQelItemItem& item = DbItem->GetByID(ItemId);
  switch (item.FKind) {
    case TQelItemItem::kMedicine:
      return !item.FNotInBattle;
    case TQelItemItem::kSwitchItem:
      return item.FBattleUsable;
    case TQelItemItem::kSkillItem:
      break;
    default:
      return false;
  }
  const TQelSkillItem& skill = DbSkill->GetByID(item.FSkill);
  switch (skill.FType) {
    case TQelSkillItem::kNormal:
      return true;
    case TQelSkillItem::kSwitch:
      return skill.FBattleUsable;
    default:
      return false;
  }
}

void TQelgPartyInfo::AddGold(int32_t N) {
  // A negative N is allowed and takes gold away; the 64-bit sum keeps the clamp correct for
  // extreme values.
  FGold = ClampInt(int64_t{FGold} + N, 0, kMaxGold);
}

void TQelgPartyInfo::RemoveGold(int32_t N) {
  FGold = ClampInt(int64_t{FGold} - N, 0, kMaxGold);
}

// ---- Timer and counters ----

void TQelgPartyInfo::SetTimer(int32_t Seconds) {
  // The extra 59 frames let the first second show in full: 10 seconds become 659 frames, which
  // still divide to 10.
  FTimerFrames = ClampInt(int64_t{Seconds} * 60 + 59, 0, kMaxTimerFrames);
}

void TQelgPartyInfo::StartTimer(bool Visible, bool InBattle) {
  FTimerRunning = 1;
  FTimerVisible = Visible;
  FTimerInBattle = InBattle;
}

void TQelgPartyInfo::StopTimer() {
  FTimerRunning = FTimerVisible = FTimerInBattle = 0;
}

void TQelgPartyInfo::TickTimer() {
  if (!FTimerRunning || FTimerFrames <= 0) return;
  --FTimerFrames;
  // A remainder of 59 means the displayed second has just changed, as from 600 to 599, so the
  // event pages are refreshed once a second and not on each frame.
  if (FTimerFrames % 60 == 59 && GameMap) GameMap->FEvents.RefreshPages();
  // Stops as soon as the display reads 0, with up to 59 frames left, and hides the timer with it.
  if (FTimerFrames / 60 == 0) StopTimer();
}

bool TQelgPartyInfo::IsTurnCondition(int32_t A, int32_t B) const {
  if (A == 0) return FTurns == B;
  // With A = 3 and B = 2 this holds on turns 2, 5 and 8. The case above keeps A = 0 out of the
  // modulo.
  return FTurns >= B && int64_t{FTurns} % A == int64_t{B} % A;
}
