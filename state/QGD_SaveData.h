#pragma once

#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>
#include <variant>
#include <vector>

#include "data/Catalog.h"
#include "data/GlobalSlot.h"

// Set by the program's start-up: the last folder name of the game folder, and whether saves go
// to a folder of that name in the user's documents (the executable cannot be written).
extern std::string GameFolderName;
extern bool SaveToUserFolder;

// What the save/load and title scenes show of a slot without loading it.
class TQelgSaveHeader : public TCatalogBaseItem {
 public:
  static constexpr int32_t kMembers = 4;

  void DescribeField(int32_t id, TCatalogVarData& varData, bool reading) override;
  void Clear() override;
  // Fills the record from the party and the clock, then writes it.
  void SaveToStream(TStream& Stream) override;

  // Empty and 0 outside members 0 to 3.
  std::string GetFaceName(int32_t Member) const;
  int32_t GetFaceIndex(int32_t Member) const;

  double FSaveTime = 0;  // local time as days since 30 December 1899
  std::string FLeaderName;
  int32_t FLeaderLevel = 0;
  int32_t FLeaderHp = 0;
  std::string FFaceName[kMembers];
  int32_t FFaceIndex[kMembers] = {};
};

// A slot number outside 1 to 15.
class ESaveSlotError : public std::out_of_range {
 public:
  explicit ESaveSlotError(int32_t slot);
};

// Owns every object of the running game state, puts them back to a fresh game, and writes them
// to and reads them from the save slots.
class TQelgSaveData {
 public:
  static constexpr int32_t kFirstSlot = 1;
  static constexpr int32_t kLastSlot = 15;
  static constexpr int32_t kFirstChunk = 100;
  static constexpr int32_t kLastChunk = 114;

  // Creates the 17 objects in their order and sets their globals; frees them in reverse.
  TQelgSaveData();
  ~TQelgSaveData();
  TQelgSaveData(const TQelgSaveData&) = delete;
  TQelgSaveData& operator=(const TQelgSaveData&) = delete;

  // Resets the objects in the order they were made.
  void ResetAll();
  // ResetAll, then the party on the map tree's start position through the field's teleport;
  // "Create Start Party Position" when the tree has none.
  void NewGame();

  // The slot's file; creates its folder when missing. ESaveSlotError outside 1 to 15.
  std::string GetSaveFileName(int32_t Slot);
  // Replaces the slot's file as a whole: it is written beside the old one and renamed over it
  // once on disk, so a failure at any point keeps the old save. False when the save could not
  // be written or the slot is refused; the running game is unchanged either way.
  bool SaveGame(int32_t Slot);
  // False when the slot has no save, is refused, or its save is damaged: the file is checked
  // whole before anything is reset, and a record that still fails to load brings the running
  // game back as it was.
  bool LoadGame(int32_t Slot);
  // Clears GameSaveHeader, then reads only the slot's header into it; false when the slot has
  // no readable header. Nothing else of the game changes.
  bool LoadHeader(int32_t Slot);

  // The whole state in the save file's form, and back. ReadFromStream checks every chunk's
  // place first and raises EReadError for a stream that is not a whole save, leaving the game
  // as it was; only then ResetAll and the records are read.
  void WriteToStream(TStream& Stream);
  void ReadFromStream(TStream& Stream);
  // Raises the file errors; SaveToFile keeps the old file whole when it fails.
  void SaveToFile(const std::string& FileName);
  void LoadFromFile(const std::string& FileName);

 private:
  // How much of a save a read takes.
  enum class TReading { Whole, HeaderOnly };
  using TRecord = std::variant<TCatalogBaseItem*, TCatalog*>;
  // One object of the state: its chunk in a save (0: not saved), how ResetAll puts it back,
  // and the record the chunk holds.
  struct TStateObject {
    int32_t FChunk;
    std::function<void()> FReset;
    TRecord FRecord;
  };

  template <class T, class Reset, class... Args>
  T& Own(T*& Global, int32_t Chunk, Reset ResetStep, Args&&... Arguments);
  TRecord ChunkRecord(int32_t Chunk) const;
  // Checks the chunks of a whole save (or its header) before anything is changed.
  static void CheckChunks(TStream& Stream, TReading Reading);
  void ReadChunks(TStream& Stream, TReading Reading);
  // The slot's file, checked; false when the slot is refused, empty or its file damaged.
  bool ReadSave(int32_t Slot, TMemoryStream& Saved, TReading Reading);

  OwnedList FOwned;
  std::vector<TStateObject> FObjects;
};

extern TQelgSaveHeader* GameSaveHeader;
extern TQelgSaveData* GameSaveData;

// The save time's clock: days since 30 December 1899 in local time. Tests may replace it.
extern std::function<double()> SaveClock;
