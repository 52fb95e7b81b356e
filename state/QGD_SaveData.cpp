/*
 * Owns the objects that make up a running game and saves, loads and resets them together. The
 * constructor registers each one with a chunk id, a reset step and a record, and that single list
 * drives the resets, the writing and the lookup while reading. A save is a signature followed by
 * chunks of id, size and body. Loading checks the chunks before it changes any game state, then
 * resets everything and lets each record read its own chunk. The globals point at the owned
 * objects, so one TQelgSaveData must exist before the rest is used.
 */
#include "state/QGD_SaveData.h"

#include <cstdio>
#include <ctime>
#include <set>
#include <variant>

#include "data/CommonUtils.h"
#include "data/QD_MapTree.h"
#include "data/ResourceFile.h"
#include "data/StreamUtils.h"
#include "platform/Folders.h"
#include "platform/GamePath.h"
#include "platform/SafeFile.h"
#include "state/QGD_System.h"
#include "state/SceneServices.h"
#include "state/actors/QGD_Monster.h"
#include "state/actors/QGD_PartyInfo.h"
#include "state/actors/QGD_Player.h"
#include "state/script/QGD_CommonEvent.h"
#include "state/script/QGD_Scripter.h"
#include "state/world/QGD_Map.h"
#include "state/world/QGD_Panorama.h"
#include "state/world/QGD_Party.h"
#include "state/world/QGD_Picture.h"
#include "state/world/QGD_Screen.h"
#include "state/world/QGD_Ship.h"
#include "state/world/QGD_Teleport.h"

std::string GameFolderName;
// Chooses between the game's own folder and a GameFolderName folder under the personal one;
// GetSaveFileName reads it on each call, so a change moves later loads as well as saves.
bool SaveToUserFolder = false;
TQelgSaveHeader* GameSaveHeader = nullptr;
TQelgSaveData* GameSaveData = nullptr;

namespace {

const std::string kSaveSignature = "QelSaveData";
constexpr int32_t kHeaderChunk = TQelgSaveData::kFirstChunk;
constexpr double kUnixEpochDay = 25569;  // 1 January 1970 as days since 30 December 1899
constexpr double kSecondsPerDay = 86400;

double LocalDayCount() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  // The zone offset is added before the division, so the count follows local time: noon on 2
  // January 1970 gives 25569 + 129600 / 86400 = 25570.5.
  return kUnixEpochDay + static_cast<double>(now + local.tm_gmtoff) / kSecondsPerDay;
}

bool IsSaveChunk(int32_t Id) {
  return Id >= TQelgSaveData::kFirstChunk && Id <= TQelgSaveData::kLastChunk;
}

// Throws for callers that ask for a file name directly; SaveGame and ReadSave test the slot first
// and answer false instead.
void CheckSlot(int32_t Slot) {
  if (Slot < TQelgSaveData::kFirstSlot || Slot > TQelgSaveData::kLastSlot)
    throw ESaveSlotError(Slot);
}

bool IsValidSlot(int32_t Slot) {
  return Slot >= TQelgSaveData::kFirstSlot && Slot <= TQelgSaveData::kLastSlot;
}

}  // namespace

// Replaceable, so that the time stamped into a save can come from another clock.
std::function<double()> SaveClock = LocalDayCount;

ESaveSlotError::ESaveSlotError(int32_t slot)
    : std::out_of_range("Invalid Save Slot " + std::to_string(slot)) {}

// TQelgSaveHeader

void TQelgSaveHeader::DescribeField(int32_t id, TCatalogVarData& varData, bool) {
  // Names and indexes alternate, two ids a member: 25 gives (25 - 21) / 2 = 2 and is odd, so it is
  // the face name of member 2; 26 is that member's face index.
  if (id >= 21 && id <= 28) {
    const int32_t member = (id - 21) / 2;
    if (id % 2 == 1) return varData.SetString(&FFaceName[member], true);
    return varData.SetInteger(&FFaceIndex[member], 0);
  }
  switch (id) {
    case 1:
      return varData.SetDouble(&FSaveTime, 0);
    case 11:
      return varData.SetString(&FLeaderName, true);
    case 12:
      return varData.SetInteger(&FLeaderLevel, 0);
    case 13:
      return varData.SetInteger(&FLeaderHp, 0);
    default:
      return;
  }
}

void TQelgSaveHeader::Clear() {
  FSaveTime = 0;
  FLeaderName.clear();
  FLeaderLevel = 0;
  FLeaderHp = 0;
  for (int32_t member = 0; member < kMembers; ++member) {
    FFaceName[member].clear();
    FFaceIndex[member] = 0;
  }
}

// The header holds no state of its own while playing: each save fills it afresh from the party,
// overwriting whatever a loaded header had put there. An empty party leaves the leader and faces
// blank.
void TQelgSaveHeader::SaveToStream(TStream& Stream) {
  Clear();
  FSaveTime = SaveClock();
  const int32_t members = std::min(GamePartyInfo->GetMemberCount(), kMembers);
  for (int32_t slot = 0; slot < members; ++slot) {
    TQelgPlayerItem& hero = *GamePartyInfo->GetMember(slot);
    if (slot == 0) {
      FLeaderName = hero.GetName();
      FLeaderLevel = hero.GetLevel();
      FLeaderHp = hero.FHp;
    }
    FFaceName[slot] = hero.GetFaceName();
    FFaceIndex[slot] = hero.GetFaceIndex();
  }
  // The base writes the fields described above; an unqualified call would come back into this
  // method.
  TCatalogBaseItem::SaveToStream(Stream);
}

std::string TQelgSaveHeader::GetFaceName(int32_t Member) const {
  return Member >= 0 && Member < kMembers ? FFaceName[Member] : std::string();
}

int32_t TQelgSaveHeader::GetFaceIndex(int32_t Member) const {
  return Member >= 0 && Member < kMembers ? FFaceIndex[Member] : 0;
}

// TQelgSaveData

namespace {

// The two overloads choose the record's pointer type from the object's base class at compile time;
// std::visit later calls the matching save or load.
TCatalogBaseItem* RecordOf(TCatalogBaseItem& Record) {
  return &Record;
}

TCatalog* RecordOf(TCatalog& List) {
  return &List;
}

}  // namespace

// Creates the object and registers it. The reset step holds a reference to the object, so it may
// run only while the object lives. The order of the calls is the order of the resets and of the
// chunks in the file.
template <class T, class Reset, class... Args>
T& TQelgSaveData::Own(T*& Global, int32_t Chunk, Reset ResetStep, Args&&... Arguments) {
  T& made = FOwned.own(Global, std::forward<Args>(Arguments)...);
  FObjects.push_back({Chunk, [&made, ResetStep] { std::invoke(ResetStep, made); }, RecordOf(made)});
  return made;
}

// The heroes come before the party info, whose starting party names them. Pictures that exist
// keep their state through a reset: a new game's teleport or a loaded list replaces them.
TQelgSaveData::TQelgSaveData() {
  // An id outside the saved range: these objects are reset with the others but never written or
  // looked for in a save.
  constexpr int32_t kNotSaved = 0;
  Own(GameSaveHeader, 100, &TQelgSaveHeader::Clear);
  Own(GameSystem, 101, &TQelgSystem::Clear);
  Own(GameScreen, 102, &TQelgScreen::Clear);
  Own(GamePicture, 103, &TQelgPicture::EnsureSlots);
  FOwned.link(GamePartyLink, Own(GameParty, 104, &TQelgParty::Clear));
  FOwned.link(GameVehicleLinks[0], Own(GameBoat, 105, &TQelgShip::Clear, kVehicleBoat));
  FOwned.link(GameVehicleLinks[1], Own(GameShip, 106, &TQelgShip::Clear, kVehicleShip));
  FOwned.link(GameVehicleLinks[2], Own(GameAirship, 107, &TQelgShip::Clear, kVehicleAirship));
  Own(GamePlayer, 108, &TQelgPlayer::Reset);
  Own(GamePartyInfo, 109, &TQelgPartyInfo::Clear);
  Own(GameTeleport, 110, &TQelgTeleport::Reset);
  Own(GameMap, 111, &TQelgMap::Clear);
  FOwned.link(GamePanoramaLink, Own(GamePanorama, 112, &TQelgPanorama::Clear));
  Own(GameScripter, 113, &TQelgScripter::Clear);
  Own(GameCommonEvent, 114, &TQelgCommonEvent::Reset);
  FOwned.link(GameTroopLink, Own(GameMonster, kNotSaved, &TQelgMonster::Clear));
  Own(GameBattleScripter, kNotSaved, &TQelgBattleScripter::Clear);
}

// The owned list frees last made first: the map's events and the interpreters read the system
// and the party while they go.
TQelgSaveData::~TQelgSaveData() = default;

// Callers pass only ids within the saved range, so finding no object means that the constructor's
// list and the range disagree.
TQelgSaveData::TRecord TQelgSaveData::ChunkRecord(int32_t Chunk) const {
  for (const TStateObject& object : FObjects)
    if (object.FChunk == Chunk) return object.FRecord;
  AssertionFailure("QGD_SaveData", __LINE__);
}

void TQelgSaveData::ResetAll() {
  for (const TStateObject& object : FObjects) object.FReset();
}

void TQelgSaveData::NewGame() {
  // Everything is reset before the start position is tested, so the former game is already gone
  // when a missing start throws.
  ResetAll();
  const TQelMapStartPosition& start = *MapTree->FStartPosition;
  if (start.FPartyMap == 0) throw std::runtime_error("Create Start Party Position");
  GameScenes->RequestTeleport(start.FPartyMap, start.FPartyX, start.FPartyY);
  GameScenes->ProcessTeleport();
}

std::string TQelgSaveData::GetSaveFileName(int32_t Slot) {
  // Slot 3 becomes Save03.qsd; the range check comes before any folder is created.
  CheckSlot(Slot);
  std::string folder = GameFolder;
  if (SaveToUserFolder) folder = GetPersonalFolder() + GameFolderName + "\\";
  // Runs for loading too, so a folder that cannot be made shows up there as well, and ReadSave has
  // to catch it.
  platform::createFolders(folder);
  char name[16];
  std::snprintf(name, sizeof name, "Save%.2d.qsd", Slot);
  return folder + name;
}

void TQelgSaveData::WriteToStream(TStream& Stream) {
  WritePackedString(Stream, kSaveSignature);
  TMemoryStream scratch;
  for (const TStateObject& object : FObjects) {
    if (!IsSaveChunk(object.FChunk)) continue;
    WritePackedInt(Stream, object.FChunk);
    // The size precedes the body and is known only once the record has been written, so each body
    // goes through this buffer, emptied for every chunk.
    scratch.Clear();
    std::visit([&scratch](auto* record) { record->SaveToStream(scratch); }, object.FRecord);
    WritePackedInt(Stream, static_cast<int32_t>(scratch.Size()));
    Stream.WriteBuffer(scratch.Memory(), scratch.Size());
  }
}

// Walks the chunks without loading any, so a bad save is refused while the running game is
// untouched. It moves the stream, and the caller must set it back before reading.
void TQelgSaveData::CheckChunks(TStream& Stream, TReading Reading) {
  const bool headerOnly = Reading == TReading::HeaderOnly;
  if (ReadPackedString(Stream) != kSaveSignature) throw EReadError();
  // A set, so that a repeated chunk cannot make up for a missing one.
  std::set<int32_t> seen;
  const bool whole = ForEachChunk(Stream, TChunkRunEnd::kStreamEnd, [&](int32_t id, int32_t) {
    if (IsSaveChunk(id)) seen.insert(id);
    return !(headerOnly && id == kHeaderChunk);
  });
  // Only a header check ends the walk early, and it does so on finding the header. One that
  // reaches the end of the stream found none and fails below.
  if (!whole) return;
  // The writer always writes every chunk: a save without one of them was cut short.
  if (headerOnly || seen.size() != kLastChunk - kFirstChunk + 1) throw EReadError();
}

// Expects a stream that CheckChunks has accepted, set back to its signature, which is read here
// only to get past it. Chunks with ids outside the saved range are not loaded.
void TQelgSaveData::ReadChunks(TStream& Stream, TReading Reading) {
  const bool headerOnly = Reading == TReading::HeaderOnly;
  ReadPackedString(Stream);
  ForEachChunk(Stream, TChunkRunEnd::kStreamEnd, [&](int32_t id, int32_t) {
    if (headerOnly ? id == kHeaderChunk : IsSaveChunk(id)) {
      std::visit([&Stream](auto* record) { record->LoadFromStream(Stream); }, ChunkRecord(id));
    }
    return !(headerOnly && id == kHeaderChunk);
  });
}

void TQelgSaveData::ReadFromStream(TStream& Stream) {
  const int64_t start = Stream.Position();
  // Checking comes before the reset, so a stream that is cut short throws with the game still as
  // it was. A record that fails later leaves it partly loaded; LoadGame guards against that.
  CheckChunks(Stream, TReading::Whole);
  Stream.SetPosition(start);
  ResetAll();
  ReadChunks(Stream, TReading::Whole);
}

void TQelgSaveData::SaveToFile(const std::string& FileName) {
  // The save is built in memory first, so a record that fails to write never touches an existing
  // file.
  TMemoryStream stream;
  WriteToStream(stream);
  platform::replaceFile(FileName, stream.Memory(), static_cast<size_t>(stream.Size()));
}

void TQelgSaveData::LoadFromFile(const std::string& FileName) {
  TMemoryStream stream;
  stream.LoadFromFile(FileName);
  stream.SetPosition(0);
  ReadFromStream(stream);
}

// Stream and folder failures become false; other exceptions pass on to the caller.
bool TQelgSaveData::SaveGame(int32_t Slot) {
  if (!IsValidSlot(Slot)) return false;
  try {
    SaveToFile(GetSaveFileName(Slot));
    return true;
  } catch (const EStreamError&) {
    return false;
  } catch (const platform::EFolderError&) {
    return false;
  }
}

bool TQelgSaveData::ReadSave(int32_t Slot, TMemoryStream& Saved, TReading Reading) {
  if (!IsValidSlot(Slot)) return false;
  try {
    const std::string fileName = GetSaveFileName(Slot);
    if (!platform::fileExists(fileName)) return false;
    Saved.LoadFromFile(fileName);
    Saved.SetPosition(0);
    CheckChunks(Saved, Reading);
  } catch (const EStreamError&) {
    return false;
  } catch (const platform::EFolderError&) {
    return false;
  }
  // The check has moved the position, and ReadChunks begins at the signature.
  Saved.SetPosition(0);
  return true;
}

bool TQelgSaveData::LoadGame(int32_t Slot) {
  TMemoryStream saved;
  if (!ReadSave(Slot, saved, TReading::Whole)) return false;
  // What the running game was, to come back to when a record of the save fails to load.
  TMemoryStream header;
  // Kept apart because WriteToStream below refills the header from the party and the clock. The
  // base's method is named so that the fields are written just as they stand.
  GameSaveHeader->TCatalogBaseItem::SaveToStream(header);
  TMemoryStream running;
  WriteToStream(running);
  try {
    ResetAll();
    ReadChunks(saved, TReading::Whole);
    return true;
  } catch (const std::exception&) {
    running.SetPosition(0);
    // Restores the header from the snapshot as well, so the copy taken before it must be loaded
    // afterwards.
    ReadFromStream(running);
    header.SetPosition(0);
    GameSaveHeader->LoadFromStream(header);
    return false;
  }
}

// Changes only the header, so a slot can be described while a game is running. It is cleared
// first, and again after a failed read, so that false goes with a blank header rather than the
// last slot's.
bool TQelgSaveData::LoadHeader(int32_t Slot) {
  GameSaveHeader->Clear();
  TMemoryStream saved;
  if (!ReadSave(Slot, saved, TReading::HeaderOnly)) return false;
  try {
    ReadChunks(saved, TReading::HeaderOnly);
    return true;
  } catch (const EStreamError&) {
    GameSaveHeader->Clear();
    return false;
  }
}
