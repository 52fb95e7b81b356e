#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// The 16-, 32- and 64-bit numbers of the files, stored least significant byte first. They are
// put together byte by byte, so neither the host's byte order nor a buffer's alignment matters.

template <class Unsigned>
Unsigned readLittleEndian(const uint8_t* bytes) {
  Unsigned value = 0;
  for (size_t i = 0; i < sizeof(Unsigned); ++i) value |= static_cast<Unsigned>(bytes[i]) << (8 * i);
  return value;
}

template <class Unsigned>
void writeLittleEndian(uint8_t* bytes, Unsigned value) {
  for (size_t i = 0; i < sizeof(Unsigned); ++i) bytes[i] = static_cast<uint8_t>(value >> (8 * i));
}

inline uint16_t readLe16(const uint8_t* bytes) {
  return readLittleEndian<uint16_t>(bytes);
}
inline uint32_t readLe32(const uint8_t* bytes) {
  return readLittleEndian<uint32_t>(bytes);
}
inline uint64_t readLe64(const uint8_t* bytes) {
  return readLittleEndian<uint64_t>(bytes);
}

inline void writeLe16(uint8_t* bytes, uint16_t value) {
  writeLittleEndian(bytes, value);
}
inline void writeLe32(uint8_t* bytes, uint32_t value) {
  writeLittleEndian(bytes, value);
}
inline void writeLe64(uint8_t* bytes, uint64_t value) {
  writeLittleEndian(bytes, value);
}

// Byte by byte rather than through a resize, which g++ 12 misreads as an overflow when inlined.
inline void appendLe16(std::vector<uint8_t>& bytes, uint16_t value) {
  for (int shift = 0; shift < 16; shift += 8) bytes.push_back(static_cast<uint8_t>(value >> shift));
}

inline void appendLe32(std::vector<uint8_t>& bytes, uint32_t value) {
  for (int shift = 0; shift < 32; shift += 8) bytes.push_back(static_cast<uint8_t>(value >> shift));
}
