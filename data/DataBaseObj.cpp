#include "data/DataBaseObj.h"

#include <chrono>
#include <filesystem>

#include "data/FileHeaders.h"
#include "data/ResourceFile.h"
#include "platform/GamePath.h"

namespace {

// The file's time of last change folded into 32 bits: only compared for equality, so a file
// rewritten within the same second still counts as changed.
int32_t FileAge(const std::string& path) {
  std::error_code error;
  const auto time = std::filesystem::last_write_time(platform::nativePath(path), error);
  if (error) return 0;
  const auto ticks = static_cast<uint64_t>(
      std::chrono::duration_cast<std::chrono::nanoseconds>(time.time_since_epoch()).count());
  return static_cast<int32_t>(ticks ^ (ticks >> 32));
}

}  // namespace

TQelDataBase::TQelDataBase() {
  AddList(11, DbPlayer);
  AddList(12, DbSkill);
  AddList(13, DbItem);
  AddList(14, DbMonster);
  AddList(15, DbMonGroup);
  AddList(16, DbGround);
  AddList(17, DbAttrib);
  AddList(18, DbStatus);
  AddList(19, DbAnimation);
  AddList(20, DbChipSet);
  AddRecord(21, DbVocabulary);
  AddRecord(22, DbSystem);
  AddList(23, DbSwitch);
  AddList(24, DbVariable);
  AddList(25, DbCommonEvent);
  Reset();
}

TQelDataBase::~TQelDataBase() = default;

template <class T>
void TQelDataBase::AddList(int32_t id, T*& global) {
  FSections.push_back({id, &FTables.own(global), nullptr});
}

template <class T>
void TQelDataBase::AddRecord(int32_t id, T*& global) {
  FSections.push_back({id, nullptr, &FTables.own(global)});
}

void TQelDataBase::Load() {
  LoadFromFile(GameFolder + kDataBaseFileName);
}

void TQelDataBase::LoadFromFile(const std::string& path) {
  NameFileErrors(path, [&] {
    TFileStream file(path, TFileStream::fmOpenRead);
    const auto size = static_cast<int32_t>(file.Size());
    const int32_t age = FileAge(path);
    if (size != FLoadedSize || age != FLoadedAge) {
      Reset();
      FLoadedSize = size;
      FLoadedAge = age;
    }
    TMemoryStream memory;
    memory.LoadFromStream(file);
    LoadFromStream(memory);
  });
}

void TQelDataBase::LoadFromStream(TStream& stream) {
  CheckFileHeader(stream, kDataBaseHeader);
  // The editor writes every section, the last one last: a file that stops before it was cut
  // short. Only a file of the header alone stands for the empty database.
  const bool empty = stream.Remaining() == 0;
  bool lastRead = false;
  ForEachChunk(stream, TChunkRunEnd::kStreamEnd, [this, &stream, &lastRead](int32_t id, int32_t) {
    for (const auto& section : FSections) {
      if (section.FId != id) continue;
      if (section.FList) {
        section.FList->LoadFromStream(stream);
      } else {
        section.FRecord->LoadFromStream(stream);
      }
    }
    lastRead = lastRead || id == FSections.back().FId;
    return true;
  });
  if (!empty && !lastRead) throw EReadError();
}

void TQelDataBase::Reset() {
  for (const auto& section : FSections) {
    if (section.FList) {
      ResetTable(*section.FList, 1);
    } else {
      section.FRecord->Clear();
    }
  }
  FLoadedSize = 0;
  FLoadedAge = 0;
}

void TQelDataBase::ResetTable(TCatalog& table, int32_t count) {
  table.Clear();
  for (int32_t id = 1; id <= count; ++id) table.GetOrAdd(id);
}
