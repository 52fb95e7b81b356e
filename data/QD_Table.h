#pragma once

#include <algorithm>
#include <cstdint>
#include <stdexcept>
#include <vector>

#include "data/Catalog.h"

// A database table: a list of one record class whose look-ups raise the table's own message
// when the item is missing.
template <class TItem>
class TQelTable : public TCatalogOf<TItem> {
 public:
  explicit TQelTable(const char* message) : FMessage(message) {}

  TItem& GetByID(int32_t id) const { return Found(this->Find(id)); }
  // By 0-based index; a negative index raises the list index error.
  TItem& GetAt(int32_t index) const { return Found(this->ItemAt(index)); }

 private:
  TItem& Found(TItem* item) const {
    if (!item) throw std::runtime_error(FMessage);
    return *item;
  }

  const char* FMessage;
};

// A per-id byte array stored as two chunks, an entry count and, in the chunk after it, the
// entries: entry i belongs to id i + 1. The file gives the count and the block apart, so only
// the entries that both cover are used, and an id beyond them reads as the default.
class TQelIdBytes {
 public:
  explicit TQelIdBytes(uint8_t defaultEntry) : FDefault(defaultEntry) {}

  int32_t Size() const {
    return std::clamp<int32_t>(FCount, 0, static_cast<int32_t>(FData.size()));
  }
  uint8_t At(int32_t id) const { return id >= 1 && id <= Size() ? FData[id - 1] : FDefault; }
  // Ids outside the entries are ignored.
  void Set(int32_t id, uint8_t value) {
    if (id >= 1 && id <= Size()) FData[id - 1] = value;
  }
  // Keeps the existing entries; new ones take the default.
  void SetCount(int32_t count);
  void Clear() {
    FCount = 0;
    FData.clear();
  }
  // Shortens to the last entry that differs from the default, and to at most limit entries.
  void Trim(int32_t limit);
  // The count under countChunk and the entries under the chunk after it.
  void Describe(int32_t id, int32_t countChunk, TCatalogVarData& varData);

  int32_t FCount = 0;
  std::vector<uint8_t> FData;
  uint8_t FDefault;
};

// The number of records of a table that trims arrays against it, or no limit while the
// database does not exist.
int32_t TrimLimit(const TCatalog* table);
