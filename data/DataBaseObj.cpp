#include "data/DataBaseObj.h"

#include <chrono>
#include <filesystem>

#include "data/FileHeaders.h"
#include "data/ResourceFile.h"
#include "data/StreamUtils.h"
#include "platform/GamePath.h"

namespace {

// Makes the object and points its global at it.
template <class T>
T* Create(std::unique_ptr<T>& owner, T*& global) {
  owner = std::make_unique<T>();
  global = owner.get();
  return global;
}

template <class T>
void Free(std::unique_ptr<T>& owner, T*& global) {
  global = nullptr;
  owner.reset();
}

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
  FSections = {
      {11, Create(FPlayer, DbPlayer), nullptr},
      {12, Create(FSkill, DbSkill), nullptr},
      {13, Create(FItem, DbItem), nullptr},
      {14, Create(FMonster, DbMonster), nullptr},
      {15, Create(FMonGroup, DbMonGroup), nullptr},
      {16, Create(FGround, DbGround), nullptr},
      {17, Create(FAttrib, DbAttrib), nullptr},
      {18, Create(FStatus, DbStatus), nullptr},
      {19, Create(FAnimation, DbAnimation), nullptr},
      {20, Create(FChipSet, DbChipSet), nullptr},
      {21, nullptr, Create(FVocabulary, DbVocabulary)},
      {22, nullptr, Create(FSystem, DbSystem)},
      {23, Create(FSwitch, DbSwitch), nullptr},
      {24, Create(FVariable, DbVariable), nullptr},
      {25, Create(FCommonEvent, DbCommonEvent), nullptr},
  };
  Reset();
}

TQelDataBase::~TQelDataBase() {
  Free(FPlayer, DbPlayer);
  Free(FSkill, DbSkill);
  Free(FItem, DbItem);
  Free(FMonster, DbMonster);
  Free(FMonGroup, DbMonGroup);
  Free(FGround, DbGround);
  Free(FAttrib, DbAttrib);
  Free(FStatus, DbStatus);
  Free(FAnimation, DbAnimation);
  Free(FChipSet, DbChipSet);
  Free(FVocabulary, DbVocabulary);
  Free(FSystem, DbSystem);
  Free(FSwitch, DbSwitch);
  Free(FVariable, DbVariable);
  Free(FCommonEvent, DbCommonEvent);
}

void TQelDataBase::Load() {
  LoadFromFile(GameFolder + kDataBaseFileName);
}

void TQelDataBase::LoadFromFile(const std::string& path) {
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
}

void TQelDataBase::LoadFromStream(TStream& stream) {
  CheckFileHeader(stream, kDataBaseHeader);
  while (stream.Remaining() > 0) {
    const int32_t id = ReadPackedInt(stream);
    const int32_t length = ReadPackedCount(stream);
    const int64_t payloadStart = stream.Position();
    for (const auto& section : FSections) {
      if (section.FId != id) continue;
      if (section.FList) {
        section.FList->LoadFromStream(stream);
      } else {
        section.FRecord->LoadFromStream(stream);
      }
    }
    stream.SetPosition(payloadStart + length);
  }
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
