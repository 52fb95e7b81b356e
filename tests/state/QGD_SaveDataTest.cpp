/*
 * Exercises saving and loading of whole games through GameSaveData: the file's form, the round
 * trip, damaged or cut files, and writes that fail midway. stateChunks takes a snapshot of the
 * running state as one byte record per chunk id, and many tests rest on comparing two of them. The
 * usual path is to save, call playOn to move the game away from the save, load, and compare: a
 * good file must bring the saved snapshot back, and a refused one must leave the running state as
 * it was. The SaveWorld fixture fixes the clock, so the saved time is known.
 */
#include "state/QGD_SaveData.h"

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <array>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <utility>
#include <vector>

#include "data/DataBaseObj.h"
#include "data/ResourceFile.h"
#include "data/StreamUtils.h"
#include "platform/GamePath.h"
#include "state/QGD_System.h"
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
#include "tests/fixtures/ScopedGlobal.h"
#include "tests/state/PartyWorld.h"

// Save slots: the file's form, the record-by-record round trip, and saves that are never lost.

namespace {

namespace fs = std::filesystem;

using Bytes = std::vector<uint8_t>;

// The half is exact in binary, so the time can be compared with == and its eight bytes written out
// by hand below.
constexpr double kSaveTime = 45000.5;

std::map<int32_t, Bytes> stateChunks() {
  return fixtures::saveChunks();
}

Bytes fileBytes(const std::string& gamePath) {
  std::ifstream in(platform::nativePath(gamePath), std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), {});
}

void writeBytes(const std::string& gamePath, const Bytes& bytes) {
  std::ofstream out(platform::nativePath(gamePath, true), std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
}

Bytes prefix(const Bytes& bytes, size_t n) {
  return Bytes(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(n));
}

// Every position up to a few thousand bytes, then a spread of them.
std::vector<size_t> cutPositions(size_t size, size_t wanted) {
  std::vector<size_t> cuts;
  // The size must not be 0, since the last position is size - 1. For 300 bytes and 64 wanted the
  // stride is 4: positions 0 to 296, then 299, the file short of one byte. With a small file the
  // stride stays at 1.
  const size_t stride = std::max<size_t>(1, size / wanted);
  for (size_t n = 0; n < size; n += stride) cuts.push_back(n);
  cuts.push_back(size - 1);
  return cuts;
}

size_t folderEntries(const fs::path& folder) {
  return static_cast<size_t>(std::distance(fs::directory_iterator(folder), {}));
}

// Writes past limit bytes fail with a full-disk error while it lives.
class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t limit) {
    // The default action of SIGXFSZ ends the process; once it is ignored, a write past the limit
    // returns an error instead. It is ignored before the limit drops, and the destructor lifts the
    // limit before restoring the handler, so the low limit is not in force while the signal could
    // end the test.
    previousHandler_ = std::signal(SIGXFSZ, SIG_IGN);
    getrlimit(RLIMIT_FSIZE, &previous_);
    rlimit limited = previous_;
    // Only the soft limit changes, because a process without privileges cannot raise a hard limit
    // again. The limit holds for every file the process writes, so keep the object's scope short.
    limited.rlim_cur = limit;
    setrlimit(RLIMIT_FSIZE, &limited);
  }
  ~FileSizeLimit() {
    setrlimit(RLIMIT_FSIZE, &previous_);
    std::signal(SIGXFSZ, previousHandler_);
  }
  FileSizeLimit(const FileSizeLimit&) = delete;
  FileSizeLimit& operator=(const FileSizeLimit&) = delete;

 private:
  rlimit previous_{};
  void (*previousHandler_)(int) = nullptr;
};

// The objects of the running state and the links to them, by name.
std::vector<std::pair<const char*, const void*>> stateGlobals() {
  return {{"GameSaveHeader", GameSaveHeader},
          {"GameSystem", GameSystem},
          {"GameScreen", GameScreen},
          {"GamePicture", GamePicture},
          {"GameParty", GameParty},
          {"GameBoat", GameBoat},
          {"GameShip", GameShip},
          {"GameAirship", GameAirship},
          {"GamePlayer", GamePlayer},
          {"GamePartyInfo", GamePartyInfo},
          {"GameTeleport", GameTeleport},
          {"GameMap", GameMap},
          {"GamePanorama", GamePanorama},
          {"GameScripter", GameScripter},
          {"GameCommonEvent", GameCommonEvent},
          {"GameMonster", GameMonster},
          {"GameBattleScripter", GameBattleScripter},
          {"GamePartyLink", GamePartyLink},
          {"GameVehicleLinks[0]", GameVehicleLinks[0]},
          {"GameVehicleLinks[1]", GameVehicleLinks[1]},
          {"GameVehicleLinks[2]", GameVehicleLinks[2]},
          {"GamePanoramaLink", GamePanoramaLink},
          {"GameTroopLink", GameTroopLink},
          {"GameAnimationTargets", GameAnimationTargets}};
}

// Nothing of the running state, nor a link to it, is left pointing at freed memory.
TEST(SaveDataObjects, EveryGlobalAndLinkLivesAsLongAsTheSaveData) {
  TQelDataBase database;
  {
    // Building the object sets the globals and destroying it clears them, so the end of the inner
    // block is part of the test. The database is declared outside it and lives through both.
    TQelgSaveData data;
    for (const auto& [name, pointer] : stateGlobals()) EXPECT_NE(pointer, nullptr) << name;
    EXPECT_EQ(GamePartyLink, GameParty);
    EXPECT_EQ(GamePanoramaLink, GamePanorama);
    EXPECT_EQ(GameTroopLink, GameMonster);
    const std::array<TQelgCharacter*, 3> vehicles = {GameBoat, GameShip, GameAirship};
    EXPECT_EQ(GameVehicleLinks, vehicles);
  }
  for (const auto& [name, pointer] : stateGlobals()) EXPECT_EQ(pointer, nullptr) << name;
}

// The party on the test map with a game in progress: switches, variables, gold, items, a hurt
// hero, a teleport target and a picture.
class SaveWorld : public ::testing::Test {
 protected:
  SaveWorld() {
    world.enter(4, 5);
    GameSystem->SetSwitch(7, 1);
    GameSystem->SetVariable(3, -1234);
    GamePartyInfo->AddGold(4321);
    GamePartyInfo->AddItem(1, 5);
    GamePartyInfo->GetMember(0)->FHp = 1;
    GameTeleport->AddTarget(partytest::kMapId, 2, 3, true, 4);
    GamePicture->GetOrAdd(2)->FName = "Sky";
  }

  std::string slotFile(int32_t slot) { return GameSaveData->GetSaveFileName(slot); }
  // Another game: the state of a fresh one, on the map elsewhere.
  void playOn() {
    GameSystem->SetVariable(3, 99);
    GamePartyInfo->RemoveGold(4321);
    GameParty->SetPosition(partytest::kMapId, 9, 9);
  }

  // Declared before world, so the fixed clock is in place while world is built and is put back
  // only after world is gone.
  fixtures::ScopedGlobal<std::function<double()>> clock_{SaveClock, [] { return kSaveTime; }};
  partytest::PartyWorld world;
};

TEST_F(SaveWorld, ASaveLoadsBackRecordByRecord) {
  const std::map<int32_t, Bytes> saved = stateChunks();
  ASSERT_TRUE(GameSaveData->SaveGame(3));
  playOn();
  // Without a difference here, a load that did nothing would pass. The comparison after it goes
  // chunk by chunk so that a failure names the record.
  ASSERT_NE(stateChunks(), saved);
  ASSERT_TRUE(GameSaveData->LoadGame(3));
  const std::map<int32_t, Bytes> loaded = stateChunks();
  for (int32_t id = TQelgSaveData::kFirstChunk; id <= TQelgSaveData::kLastChunk; ++id)
    EXPECT_EQ(loaded.at(id), saved.at(id)) << "chunk " << id;
  EXPECT_EQ(GameSystem->GetVariable(3), -1234);
  EXPECT_EQ(GameParty->FX, 4);
  EXPECT_EQ(GamePartyInfo->GetMember(0)->FHp, 1);
}

// Listing the slots reads headers only; a whole read after it still takes every record.
TEST_F(SaveWorld, AWholeReadAfterTheSlotListTakesEveryRecord) {
  ASSERT_TRUE(GameSaveData->SaveGame(3));
  const std::map<int32_t, Bytes> saved = stateChunks();
  playOn();
  // LoadHeader takes the header alone; if that mode outlived the call, the whole read that follows
  // would pass over the other records.
  ASSERT_TRUE(GameSaveData->LoadHeader(3));
  GameSaveData->LoadFromFile(slotFile(3));
  EXPECT_EQ(GameSystem->GetVariable(3), -1234);
  EXPECT_EQ(GameParty->FX, 4);
  EXPECT_EQ(stateChunks(), saved);
}

TEST_F(SaveWorld, TheFileIsTheSignatureThenEveryChunkInOrder) {
  ASSERT_TRUE(GameSaveData->SaveGame(1));
  TMemoryStream file(fileBytes(slotFile(1)));
  // A packed string is its length, 11, and then its characters, 12 bytes in all;
  // withChunkAfterSignature relies on that 12. After it the chunks run to the end of the file,
  // with no closing zero id.
  EXPECT_EQ(Bytes(file.Bytes().begin(), file.Bytes().begin() + 12),
            Bytes({11, 'Q', 'e', 'l', 'S', 'a', 'v', 'e', 'D', 'a', 't', 'a'}));
  ReadPackedString(file);
  std::vector<int32_t> ids, expected;
  ForEachChunk(file, TChunkRunEnd::kStreamEnd, [&ids](int32_t id, int32_t) {
    ids.push_back(id);
    return true;
  });
  for (int32_t id = TQelgSaveData::kFirstChunk; id <= TQelgSaveData::kLastChunk; ++id)
    expected.push_back(id);
  EXPECT_EQ(ids, expected);
}

TEST_F(SaveWorld, TheHeaderNamesTheLeaderAndTheFaces) {
  ASSERT_TRUE(GameSaveData->SaveGame(2));
  // Cleared first, so the values checked must come from the file. Face indexes count from 0 like
  // party members, and 4 and -1 get an empty name and 0 instead of an error.
  GameSaveHeader->Clear();
  ASSERT_TRUE(GameSaveData->LoadHeader(2));
  TQelgPlayerItem& leader = *GamePartyInfo->GetMember(0);
  EXPECT_EQ(GameSaveHeader->FSaveTime, kSaveTime);
  EXPECT_EQ(GameSaveHeader->FLeaderName, leader.GetName());
  EXPECT_EQ(GameSaveHeader->FLeaderLevel, leader.GetLevel());
  EXPECT_EQ(GameSaveHeader->FLeaderHp, 1);
  EXPECT_EQ(GameSaveHeader->GetFaceName(1), GamePartyInfo->GetMember(1)->GetFaceName());
  EXPECT_EQ(GameSaveHeader->GetFaceName(4), "");
  EXPECT_EQ(GameSaveHeader->GetFaceIndex(-1), 0);
}

TEST_F(SaveWorld, AnEmptyPartySavesTheTimeAlone) {
  while (GamePartyInfo->GetMemberCount() > 0)
    GamePartyInfo->RemoveMember(GamePartyInfo->GetMemberId(0));
  TMemoryStream header;
  GameSaveHeader->SaveToStream(header);
  // Chunk 1, 8 bytes long, is 45000.5 as a double with the lowest byte first, and the last 0
  // closes the record. Nothing is written for the leader or the faces.
  EXPECT_EQ(header.Bytes(), Bytes({1, 8, 0, 0, 0, 0, 0x10, 0xF9, 0xE5, 0x40, 0}));
}

TEST_F(SaveWorld, SlotsOutsideOneToFifteenAreRefused) {
  for (int32_t slot : {0, 16, -1, 100}) {
    EXPECT_THROW(GameSaveData->GetSaveFileName(slot), ESaveSlotError) << slot;
    EXPECT_FALSE(GameSaveData->SaveGame(slot)) << slot;
    EXPECT_FALSE(GameSaveData->LoadGame(slot)) << slot;
    EXPECT_FALSE(GameSaveData->LoadHeader(slot)) << slot;
  }
  EXPECT_EQ(slotFile(15), GameFolder + "Save15.qsd");
}

TEST_F(SaveWorld, AReadOnlyGameSavesInTheDocumentsFolder) {
  EXPECT_EQ(slotFile(7), GameFolder + "Save07.qsd");
  const fixtures::ScopedGlobal userFolder(SaveToUserFolder, true);
  const fixtures::ScopedGlobal folderName(GameFolderName, "My Quest");
  // Asking for the name also creates the folder: it is there before anything has been saved.
  const std::string name = slotFile(7);
  const fs::path folder = world.game.homeDir() / "Documents" / "My Quest";
  EXPECT_EQ(name, platform::toGameFolder(folder) + "Save07.qsd");
  EXPECT_TRUE(fs::is_directory(folder));
}

TEST_F(SaveWorld, NewGamePlacesThePartyAtTheStartThroughTheField) {
  MapTree->FStartPosition->FPartyMap = partytest::kMapId;
  MapTree->FStartPosition->FPartyX = 6;
  MapTree->FStartPosition->FPartyY = 2;
  GameSystem->SetVariable(3, 5);
  world.scenes.calls.clear();
  GameSaveData->NewGame();
  EXPECT_EQ(GameSystem->GetVariable(3), 0);
  EXPECT_EQ(world.scenes.calls,
            std::vector<std::string>({"RequestTeleport(1, 6, 2)", "ProcessTeleport"}));
  // Map 0 means that no start is set. The inner catch checks the text and throws again, so
  // EXPECT_THROW still sees the type.
  MapTree->FStartPosition->FPartyMap = 0;
  EXPECT_THROW(
      {
        try {
          GameSaveData->NewGame();
        } catch (const std::runtime_error& error) {
          EXPECT_STREQ(error.what(), "Create Start Party Position");
          throw;
        }
      },
      std::runtime_error);
}

// Each file is written into slot 4 over nothing; the game in progress must come through as
// it was, and only a readable header may be listed.
struct DamagedSave {
  const char* name;
  std::function<Bytes(const Bytes& good)> make;
  bool headerReadable;
};

// Puts a chunk's id and length right after the signature and adds no payload. So a length of 0
// makes a well-formed unknown chunk, while -5 or 1 << 30 is a claim the file cannot meet. The 12
// skips the signature of the good file, which is written anew.
Bytes withChunkAfterSignature(const Bytes& good, int32_t id, int32_t length) {
  TMemoryStream stream;
  WritePackedString(stream, "QelSaveData");
  WritePackedInt(stream, id);
  WritePackedInt(stream, length);
  stream.WriteBuffer(good.data() + 12, static_cast<int64_t>(good.size()) - 12);
  return stream.Bytes();
}

TEST_F(SaveWorld, DamagedSavesAreRefusedAndTheGameGoesOn) {
  ASSERT_TRUE(GameSaveData->SaveGame(1));
  const Bytes good = fileBytes(slotFile(1));
  std::mt19937 random(7);
  const std::vector<DamagedSave> cases = {
      {"random bytes",
       [&](const Bytes&) {
         Bytes bytes(600);
         for (uint8_t& byte : bytes) byte = static_cast<uint8_t>(random());
         return bytes;
       },
       false},
      {"empty file", [](const Bytes&) { return Bytes(); }, false},
      {"another signature",
       [](const Bytes& g) {
         Bytes bytes = g;
         bytes[1] = 'q';
         return bytes;
       },
       false},
      // Chunk 101 and the rest come first: a header-only read must not take them.
      {"the system before the header",
       [](const Bytes& g) {
         TMemoryStream stream(g);
         ReadPackedString(stream);
         ReadPackedInt(stream);
         const int64_t headerEnd = ReadPackedCount(stream) + stream.Position();
         TMemoryStream moved;
         moved.WriteBuffer(g.data(), 12);
         moved.WriteBuffer(g.data() + headerEnd, static_cast<int64_t>(g.size()) - headerEnd);
         return moved.Bytes();
       },
       false},
      {"a negative length", [](const Bytes& g) { return withChunkAfterSignature(g, 120, -5); },
       false},
      {"a length past the end",
       [](const Bytes& g) { return withChunkAfterSignature(g, 120, 1 << 30); }, false},
      {"the last chunk missing",
       [](const Bytes& g) {
         TMemoryStream stream(g);
         ReadPackedString(stream);
         int64_t start = 0;  // where the last chunk begins
         ForEachChunk(stream, TChunkRunEnd::kStreamEnd, [&](int32_t id, int32_t length) {
           if (id == TQelgSaveData::kLastChunk) return false;
           // Inside the callback the stream stands at the payload, so position plus length is the
           // end of this chunk. Stopping at the last chunk leaves start at the end of the one
           // before it, where the cut belongs.
           start = stream.Position() + length;
           return true;
         });
         return prefix(g, static_cast<size_t>(start));
       },
       true},
  };
  // The running game now differs from the good file, so a refused load that had taken over part of
  // it would show in the comparison.
  playOn();
  const std::map<int32_t, Bytes> running = stateChunks();
  for (const DamagedSave& damaged : cases) {
    writeBytes(slotFile(4), damaged.make(good));
    EXPECT_FALSE(GameSaveData->LoadGame(4)) << damaged.name;
    EXPECT_EQ(stateChunks(), running) << damaged.name;
    EXPECT_EQ(GameSaveData->LoadHeader(4), damaged.headerReadable) << damaged.name;
    EXPECT_EQ(stateChunks(), running) << damaged.name;
  }
}

TEST_F(SaveWorld, AnUnknownChunkIsPassedOver) {
  ASSERT_TRUE(GameSaveData->SaveGame(1));
  const Bytes good = fileBytes(slotFile(1));
  const std::map<int32_t, Bytes> saved = stateChunks();
  writeBytes(slotFile(5), withChunkAfterSignature(good, 120, 0));
  playOn();
  ASSERT_TRUE(GameSaveData->LoadGame(5));
  EXPECT_EQ(stateChunks(), saved);
}

// A save whose records are well formed but name a map the game has not: it fails while loading,
// after the reset, and the game in progress is brought back.
TEST_F(SaveWorld, ASaveThatFailsWhileLoadingBringsTheGameBack) {
  // Setting the field alone puts map 77 into the save. SetPosition then returns the party to a
  // real map before the running state is noted down. The header still reads, as it does not depend
  // on that map.
  GameParty->FMapId = 77;
  ASSERT_TRUE(GameSaveData->SaveGame(6));
  GameParty->SetPosition(partytest::kMapId, 4, 5);
  playOn();
  const std::map<int32_t, Bytes> running = stateChunks();
  EXPECT_FALSE(GameSaveData->LoadGame(6));
  EXPECT_EQ(stateChunks(), running);
  EXPECT_TRUE(GameSaveData->LoadHeader(6));
}

TEST_F(SaveWorld, ASaveCutAtAnyByteIsRefusedCleanly) {
  ASSERT_TRUE(GameSaveData->SaveGame(1));
  const Bytes good = fileBytes(slotFile(1));
  playOn();
  const std::map<int32_t, Bytes> running = stateChunks();
  for (size_t cut : cutPositions(good.size(), 4096)) {
    writeBytes(slotFile(2), prefix(good, cut));
    ASSERT_FALSE(GameSaveData->LoadGame(2)) << cut;
    ASSERT_EQ(stateChunks(), running) << cut;
    // A cut behind the header can leave it readable, and then the time must be right: a header
    // must not be accepted with half its values.
    if (GameSaveData->LoadHeader(2)) {
      ASSERT_EQ(GameSaveHeader->FSaveTime, kSaveTime) << cut;
    }
  }
  writeBytes(slotFile(2), good);
  EXPECT_TRUE(GameSaveData->LoadGame(2));
}

TEST_F(SaveWorld, ASaveThatStopsAtAnyByteKeepsTheOldOne) {
  ASSERT_TRUE(GameSaveData->SaveGame(1));
  const Bytes old = fileBytes(slotFile(1));
  const fs::path folder = world.game.gameDir();
  const size_t entries = folderEntries(folder);
  playOn();
  TMemoryStream next;
  GameSaveData->WriteToStream(next);
  // next holds what the save would write, so each limit lies below the size needed and every
  // attempt must fail. The limit lasts only for the inner block; the checks after it run under the
  // normal one.
  for (size_t cut : cutPositions(static_cast<size_t>(next.Size()), 64)) {
    bool saved = true;
    {
      const FileSizeLimit full(cut);
      saved = GameSaveData->SaveGame(1);
    }
    ASSERT_FALSE(saved) << cut;
    ASSERT_EQ(fileBytes(slotFile(1)), old) << cut;
    ASSERT_EQ(folderEntries(folder), entries) << "a partial file stays behind at " << cut;
  }
  EXPECT_TRUE(GameSaveData->LoadGame(1));
  playOn();
  ASSERT_TRUE(GameSaveData->SaveGame(1));
  EXPECT_NE(fileBytes(slotFile(1)), old);
}

TEST_F(SaveWorld, ASaveIntoAFolderThatCannotBeMadeFailsWithoutEndingTheGame) {
  const fixtures::ScopedGlobal userFolder(SaveToUserFolder, true);
  const fixtures::ScopedGlobal folderName(GameFolderName, "Blocked");
  const fs::path documents = world.game.homeDir() / "Documents";
  fs::create_directories(documents);
  // A plain file with the folder's name keeps the folder from being created. The temporary stream
  // closes at the end of the statement, so the file is in place before the save.
  std::ofstream(documents / "Blocked") << "a file where the folder should be";
  EXPECT_FALSE(GameSaveData->SaveGame(1));
}

}  // namespace
