/*
 * Reads and writes one byte of a block through a weak handle that is checked again on each access.
 */
#include "state/ResultCell.h"

uint8_t* TResultCell::Cell() const {
  auto bytes = FBytes.lock();
  if (!bytes || FIndex < 0 || static_cast<size_t>(FIndex) >= (*bytes)->size()) return nullptr;
  return (*bytes)->data() + FIndex;
}

std::optional<uint8_t> TResultCell::Get() const {
  if (const uint8_t* cell = Cell()) return *cell;
  return std::nullopt;
}

void TResultCell::Set(uint8_t Value) const {
  if (uint8_t* cell = Cell()) *cell = Value;
}

bool TResultCell::IsLive() const {
  return Cell() != nullptr;
}

void TResultCellAnchor::Cancel() {
  // A fresh shared pointer to the same block expires the cells handed out before.
  std::vector<uint8_t>* bytes = *FBytes;
  FBytes = std::make_shared<std::vector<uint8_t>*>(bytes);
}
