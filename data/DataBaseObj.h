#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "data/Catalog.h"
#include "data/GlobalSlot.h"
#include "data/QD_Animation.h"
#include "data/QD_Attrib.h"
#include "data/QD_ChipSet.h"
#include "data/QD_CommonEvent.h"
#include "data/QD_Ground.h"
#include "data/QD_Item.h"
#include "data/QD_MonGroup.h"
#include "data/QD_Monster.h"
#include "data/QD_Player.h"
#include "data/QD_Skill.h"
#include "data/QD_Status.h"
#include "data/QD_Switch.h"
#include "data/QD_System.h"
#include "data/QD_Vocabulary.h"
#include "platform/Stream.h"

// The file name of the game database in the game folder.
inline constexpr const char* kDataBaseFileName = "QLM_RT.qdb";

// One section of the database file: a list or a record.
struct TQelDataBaseSection {
  int32_t FId;
  TCatalog* FList;
  TCatalogBaseItem* FRecord;
};

// The game database: owns the global tables and records (DbPlayer ... DbCommonEvent), which
// live as long as it does, and loads them from the file.
class TQelDataBase {
 public:
  TQelDataBase();
  ~TQelDataBase();
  TQelDataBase(const TQelDataBase&) = delete;
  TQelDataBase& operator=(const TQelDataBase&) = delete;

  // The database of the game folder.
  void Load();
  // An unchanged file (same size and age as at the last load) is read over the tables as they
  // are; any other file starts from the defaults. An error names the file.
  void LoadFromFile(const std::string& path);
  // The header, then sections until the end; a wrong header raises EHeaderError, a truncated
  // section EReadError, and so does a file that ends before its last section (common events)
  // unless it holds the header alone.
  void LoadFromStream(TStream& stream);
  // One default item in every table, cleared records.
  void Reset();
  static void ResetTable(TCatalog& table, int32_t count);

  // The sections in file order.
  const std::vector<TQelDataBaseSection>& Sections() const { return FSections; }

  int32_t FLoadedSize = 0;
  int32_t FLoadedAge = 0;

 private:
  // Creates the table behind the global and lists it as the section of that id.
  template <class T>
  void AddList(int32_t id, T*& global);
  template <class T>
  void AddRecord(int32_t id, T*& global);

  OwnedList FTables;
  std::vector<TQelDataBaseSection> FSections;
};
