/*
 * Resizes and trims per-id byte arrays so that count and entries agree, and binds both to chunks.
 */
#include "data/QD_Table.h"

#include <limits>

void TQelIdBytes::SetCount(int32_t count) {
  count = std::max(count, 0);
  // Drops bytes beyond the old count first, so growing from 2 to 4 adds defaults, not leftovers.
  FData.resize(Size());
  FData.resize(count, FDefault);
  FCount = count;
}

void TQelIdBytes::Trim(int32_t limit) {
  int32_t length = Size();
  while (length > 0 && FData[length - 1] == FDefault) --length;
  SetCount(std::min(length, limit));
}

void TQelIdBytes::Describe(int32_t id, int32_t countChunk, TCatalogVarData& varData) {
  if (id == countChunk) {
    varData.SetInteger(&FCount, 0);
  } else if (id == countChunk + 1) {
    varData.SetBlock(&FData, Size());
  }
}

int32_t TrimLimit(const TCatalog* table) {
  return table ? table->Count() : std::numeric_limits<int32_t>::max();
}
