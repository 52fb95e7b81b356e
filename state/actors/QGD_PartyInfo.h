#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "data/Catalog.h"
#include "media/CaldraSheet.h"
#include "platform/Stream.h"
#include "state/QGD_System.h"
#include "state/WordBlock.h"

class TQelgPlayerItem;

// Who is in the party and in which order (slot 0 is the leader), the inventory, the gold, the
// event timer, the battle and step counters, and one face picture per party slot.
class TQelgPartyInfo : public TCatalogBaseItem {
 public:
  static constexpr int32_t kMaxMembers = 4;
  static constexpr int32_t kMaxItemCount = 99;
  static constexpr int32_t kMaxGold = 999999;
  static constexpr int32_t kMaxTimerFrames = 359999;
  static constexpr int kFaceSize = TQelgSystem::kFaceSize;

  TQelgPartyInfo();

  void DescribeField(int32_t id, TCatalogVarData& varData, bool reading) override;
  // Empties the party and adds the database's starting party; the heroes must exist.
  void Clear() override;
  // Fits every count to the blocks read, then reloads the faces and the party's sprite.
  void LoadFromStream(TStream& Stream) override;

  // Members.
  int32_t GetMemberCount() const { return FMemberCount; }
  int32_t GetMemberId(int32_t Slot) const { return FMembers.At(Slot); }
  // None outside 0..count - 1; "Invalid Hero" when the slot's id names no hero.
  TQelgPlayerItem* GetMember(int32_t Slot) const;
  TCaldraSheet& GetFaceSheet(int32_t Slot);
  void LoadFace(int32_t Slot);
  // Refused for a fifth member, a member already in the party or an id that names no hero.
  void AddMember(int32_t HeroId);
  void RemoveMember(int32_t HeroId);
  bool IsMember(int32_t HeroId) const;
  int32_t GetAverageAgility() const;
  int32_t GetAverageLevel() const;
  // 0 for a fresh party, 100 for one without HP and MP; 0 for an empty party.
  int32_t GetFatigue() const;
  bool AnyMemberTakesCommands() const;

  // Inventory and gold. Item ids that name no item are refused.
  int32_t GetItemKinds() const { return FItemCount; }
  int32_t GetItemIdAt(int32_t Index) const;
  int32_t GetItemCountAt(int32_t Index) const;
  int32_t GetItemUsesAt(int32_t Index) const;
  int32_t GetItemCount(int32_t ItemId) const;
  int32_t GetEquippedCount(int32_t ItemId) const;
  bool HasItem(int32_t ItemId) const;
  void AddItem(int32_t ItemId, int32_t N);
  void RemoveItem(int32_t ItemId, int32_t N);
  void UseItemOnce(int32_t ItemId);
  // By the rules of the scene now running: the menu's, the battle's, else never.
  bool CanUseItem(int32_t ItemId) const;
  // Both keep the gold within 0..999999 whatever N is.
  void AddGold(int32_t N);
  void RemoveGold(int32_t N);

  // Timer and counters.
  void SetTimer(int32_t Seconds);
  void StartTimer(bool Visible, bool InBattle);
  void StopTimer();
  void TickTimer();
  int32_t GetTimerSeconds() const { return FTimerFrames / 60; }
  void CountBattle() { ++FBattles; }
  void CountVictory() { ++FVictories; }
  void CountDefeat() { ++FDefeats; }
  void CountEscape() { ++FEscapes; }
  void CountTurn() { ++FTurns; }
  void CountStep() { ++FSteps; }
  void ResetTurns() { FTurns = 0; }
  // A = 0: turn B only; else turn B and every A turns after it.
  bool IsTurnCondition(int32_t A, int32_t B) const;

  int32_t FMemberCount = 0;
  TWordBlock FMembers;
  int32_t FItemCount = 0;
  TWordBlock FItemIds;
  std::vector<uint8_t> FItemCounts;
  std::vector<uint8_t> FItemUses;
  int32_t FGold = 0;
  std::array<TCaldraSheet, kMaxMembers> FFaces;
  int32_t FTimerFrames = 0;
  uint8_t FTimerRunning = 0;
  uint8_t FTimerVisible = 0;
  uint8_t FTimerInBattle = 0;
  int32_t FBattles = 0;
  int32_t FVictories = 0;
  int32_t FDefeats = 0;
  int32_t FEscapes = 0;
  int32_t FTurns = 0;
  int32_t FSteps = 0;

 private:
  int32_t FindItem(int32_t ItemId) const;
  void RemoveItemAt(int32_t Index);
  void FitCountsToBlocks();
  bool CanUseItemInMenu(int32_t ItemId) const;
  bool CanUseItemInBattle(int32_t ItemId) const;
};

extern TQelgPartyInfo* GamePartyInfo;
