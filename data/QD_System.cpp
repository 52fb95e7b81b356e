/*
 * Ties the system settings and the battle-test party to chunk ids, and resets, saves and copies
 * them. The constructor creates the music and sound objects once, and afterwards Clear resets them
 * in place. The starting party is kept as a count and a separate byte block, which SetStartParty
 * writes together and GetStartMember checks against each other. Saving raises the save count,
 * while copying runs through a memory stream and avoids that step.
 */
#include "data/QD_System.h"

#include <algorithm>
#include <cstdint>

#include "media/ByteOrder.h"

TQelSystem* DbSystem = nullptr;

namespace {

// Two bytes a member, never more than a block can hold.
int32_t partyBytes(int32_t count) {
  // The product is formed in 64 bits so that it cannot overflow: a count of 3 gives 6, a negative
  // count gives 0, and 1073741824 is held at INT32_MAX.
  return static_cast<int32_t>(std::clamp<int64_t>(int64_t{count} * 2, 0, INT32_MAX));
}

}  // namespace

void TQelTestPlayerItem::DescribeField(int32_t id, TCatalogVarData& varData, bool) {
  if (id == 1) {
    varData.SetInteger(&FHero, 1);
  } else if (id == 2) {
    varData.SetInteger(&FLevel, 1);
  } else if (id >= 11 && id < 11 + kSlotCount) {
    varData.SetInteger(&FEquipment[id - 11], 0);
  }
}

void TQelTestPlayerItem::Clear() {
  FHero = 1;
  FLevel = 1;
  FEquipment.fill(0);
}

void TQelTestPlayerItem::LoadFromStream(TStream& stream) {
  TCatalogItem::LoadFromStream(stream);
  // Masking comes after the base load, when the slots hold their loaded values: 65537 becomes 1
  // and -1 becomes 65535.
  for (auto& slot : FEquipment) slot &= 0xFFFF;
}

int32_t TQelTestPlayerItem::GetEquipment(int32_t slot) const {
  return slot >= 0 && slot < kSlotCount ? FEquipment[slot] : 0;
}

TQelSystem::TQelSystem() : FTestParty(std::make_unique<TQelTestPlayer>()) {
  // The objects must exist before Clear, which calls into each of them.
  for (auto& music : FMusic) music = std::make_unique<TQelMusic>();
  for (auto& sound : FSounds) sound = std::make_unique<TQelSound>();
  Clear();
}

void TQelSystem::DescribeField(int32_t id, TCatalogVarData& varData, bool) {
  // Three runs of ids map to array places: 31 to 38 are musics, 41 to 52 sounds and 61 to 66
  // transitions. Id 43, for example, is FSounds[2]. No case in the switch falls within these runs.
  if (id >= 31 && id < 31 + kMusicCount) return varData.SetRecord(FMusic[id - 31].get());
  if (id >= 41 && id < 41 + kSoundCount) return varData.SetRecord(FSounds[id - 41].get());
  if (id >= 61 && id < 61 + kTransitionCount) return varData.SetFixed(&FTransitions[id - 61], 1);
  switch (id) {
    case 11:
      varData.SetString(&FBoatName, true);
      break;
    case 12:
      varData.SetString(&FShipName, true);
      break;
    case 13:
      varData.SetString(&FAirshipName, true);
      break;
    case 14:
      varData.SetInteger(&FBoatIndex, 0);
      break;
    case 15:
      varData.SetInteger(&FShipIndex, 0);
      break;
    case 16:
      varData.SetInteger(&FAirshipIndex, 0);
      break;
    case 17:
      varData.SetString(&FTitleName, true);
      break;
    case 18:
      varData.SetString(&FGameOverName, true);
      break;
    case 19:
      varData.SetString(&FSystemGraphicName, true);
      break;
    case 21:
      varData.SetInteger(&FPartyCount, 1);
      break;
    case 22:
      // The length comes from FPartyCount as it stands at this call, so the count in chunk 21 has
      // to be settled before chunk 22 is described.
      varData.SetBlock(&FParty, partyBytes(FPartyCount));
      break;
    case 71:
      varData.SetInteger(&FWindowTiling, 0);
      break;
    case 72:
      varData.SetInteger(&FFontSelector, 0);
      break;
    case 81:
      varData.SetInteger(&FOption81, 1);
      break;
    case 82:
      varData.SetFixed(&FOption82, 1);
      break;
    case 84:
      varData.SetString(&FTestBackdrop, true);
      break;
    case 85:
      varData.SetList(FTestParty.get());
      break;
    case 91:
      varData.SetInteger(&FSaveCount, 0);
      break;
  }
}

void TQelSystem::Clear() {
  FBoatName.clear();
  FShipName.clear();
  FAirshipName.clear();
  FBoatIndex = FShipIndex = FAirshipIndex = 0;
  FTitleName.clear();
  FGameOverName.clear();
  FSystemGraphicName.clear();
  SetStartParty({1});
  for (auto& music : FMusic) music->Clear();
  for (auto& sound : FSounds) sound->Clear();
  FTransitions.fill(0);
  FWindowTiling = 0;
  FFontSelector = 0;
  FOption81 = 1;
  FOption82 = 1;
  FTestBackdrop.clear();
  FTestParty->Clear();
  FSaveCount = 0;
}

void TQelSystem::SaveToStream(TStream& stream) {
  // Raised before the write so that chunk 91 carries the new count.
  ++FSaveCount;
  TCatalogBaseItem::SaveToStream(stream);
}

void TQelSystem::Assign(TCatalogBaseItem& source) {
  TMemoryStream buffer;
  if (auto* system = dynamic_cast<TQelSystem*>(&source)) {
    // The qualified call bypasses the override in this class, which would raise the source's save
    // count.
    system->TCatalogBaseItem::SaveToStream(buffer);
  } else {
    source.SaveToStream(buffer);
  }
  // Writing leaves the position at the end, so the buffer is rewound before it is read.
  buffer.SetPosition(0);
  LoadFromStream(buffer);
}

int32_t TQelSystem::GetStartMember(int32_t index) const {
  // The block can be shorter than the count says; only whole entries inside it count.
  if (index < 0 || index >= FPartyCount || int64_t{index} * 2 + 2 > int64_t(FParty.size()))
    return 0;
  return readLe16(&FParty[index * 2]);
}

void TQelSystem::SetStartParty(const std::vector<int32_t>& heroes) {
  // Count and block are replaced together. Heroes 1 and 300 give a count of 2 and the bytes 1, 0,
  // 44, 1; the block is emptied first because the new ids are appended.
  FPartyCount = static_cast<int32_t>(heroes.size());
  FParty.clear();
  for (int32_t hero : heroes) appendLe16(FParty, static_cast<uint16_t>(hero));
}
