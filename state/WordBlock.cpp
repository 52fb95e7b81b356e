/*
 * Maps value indexes to byte offsets, index 3 to bytes 6 and 7, and keeps each access inside the
 * list.
 */
#include "state/WordBlock.h"

#include <algorithm>

#include "media/ByteOrder.h"

uint16_t TWordBlock::At(int32_t Index) const {
  if (Index < 0 || Index >= Count()) return 0;
  return readLe16(&FBytes[Index * 2]);
}

void TWordBlock::Set(int32_t Index, uint16_t Value) {
  if (Index < 0 || Index >= Count()) return;
  writeLe16(&FBytes[Index * 2], Value);
}

void TWordBlock::Insert(int32_t Index, uint16_t Value) {
  Index = std::clamp(Index, 0, Count());
  uint8_t bytes[2];
  writeLe16(bytes, Value);
  FBytes.insert(FBytes.begin() + Index * 2, bytes, bytes + 2);
}

void TWordBlock::Erase(int32_t Index) {
  if (Index < 0 || Index >= Count()) return;
  FBytes.erase(FBytes.begin() + Index * 2, FBytes.begin() + Index * 2 + 2);
}

void TWordBlock::Resize(int32_t NewCount, uint16_t Fill) {
  // Cutting to old * 2 bytes first drops surplus entries and an odd byte, so each Insert lands at
  // the end; a negative NewCount empties the list.
  const int32_t old = std::min(Count(), std::max(NewCount, 0));
  FBytes.resize(static_cast<size_t>(old) * 2);
  for (int32_t i = old; i < NewCount; ++i) Insert(i, Fill);
}
