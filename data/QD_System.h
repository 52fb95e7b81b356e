#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "data/Catalog.h"
#include "data/QD_Music.h"

// One member of the battle-test party.
class TQelTestPlayerItem : public TCatalogItem {
 public:
  static constexpr int kSlotCount = 5;

  explicit TQelTestPlayerItem(int32_t id) : TCatalogItem(id) { Clear(); }

  void DescribeField(int32_t id, TCatalogVarData& varData, bool reading) override;
  void Clear() override;
  // Equipment ids are 16-bit: a chunk sets its slot from the low 16 bits of its value.
  void LoadFromStream(TStream& stream) override;
  // The item id in slot 0 to 4, 0 for any other slot.
  int32_t GetEquipment(int32_t slot) const;

  int32_t FHero;
  int32_t FLevel;
  std::array<int32_t, kSlotCount> FEquipment;
};

using TQelTestPlayer = TCatalogOf<TQelTestPlayerItem>;

// The game's system settings: vehicles, title and game-over pictures, window skin, starting
// party, system musics and sounds, default transitions and the battle test.
class TQelSystem : public TCatalogBaseItem {
 public:
  static constexpr int kMusicCount = 8;
  static constexpr int kSoundCount = 12;
  static constexpr int kTransitionCount = 6;

  TQelSystem();

  void DescribeField(int32_t id, TCatalogVarData& varData, bool reading) override;
  void Clear() override;
  // Counts one more save of the database before writing, as the editor's save does.
  void SaveToStream(TStream& stream) override;
  // A copy leaves the source's save count as it is and takes it unchanged.
  void Assign(TCatalogBaseItem& source) override;
  // The hero id at a 0-based place of the starting party, 0 outside it.
  int32_t GetStartMember(int32_t index) const;
  // Replaces the starting party.
  void SetStartParty(const std::vector<int32_t>& heroes);

  std::string FBoatName, FShipName, FAirshipName;
  int32_t FBoatIndex, FShipIndex, FAirshipIndex;
  std::string FTitleName, FGameOverName, FSystemGraphicName;
  int32_t FPartyCount;
  // Unsigned 16-bit hero ids, little-endian.
  std::vector<uint8_t> FParty;
  std::array<std::unique_ptr<TQelMusic>, kMusicCount> FMusic;
  std::array<std::unique_ptr<TQelSound>, kSoundCount> FSounds;
  std::array<uint8_t, kTransitionCount> FTransitions;
  int32_t FWindowTiling;
  int32_t FFontSelector;
  int32_t FOption81;
  uint8_t FOption82;
  std::string FTestBackdrop;
  std::unique_ptr<TQelTestPlayer> FTestParty;
  int32_t FSaveCount;
};

extern TQelSystem* DbSystem;
