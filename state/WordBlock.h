#pragma once

#include <cstdint>
#include <vector>

// A list of unsigned 16-bit values kept in its saved form, two little-endian bytes each, so a
// record can hand the bytes to its save chunk as they stand.
class TWordBlock {
 public:
  int32_t Count() const { return static_cast<int32_t>(FBytes.size() / 2); }
  // 0 outside the list.
  uint16_t At(int32_t Index) const;
  // Ignored outside the list.
  void Set(int32_t Index, uint16_t Value);
  // Index is clamped to 0..Count.
  void Insert(int32_t Index, uint16_t Value);
  // Ignored outside the list.
  void Erase(int32_t Index);
  // Keeps the first entries; new ones take Fill. Also drops a stray odd byte.
  void Resize(int32_t NewCount, uint16_t Fill = 0);
  void Clear() { FBytes.clear(); }

  std::vector<uint8_t> FBytes;
};
