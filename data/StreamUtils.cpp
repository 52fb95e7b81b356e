/*
 * Reads and writes the packed integers and the strings built on them. Strings go through the
 * checked count when read, and PackedIntSize decides how many groups the writer emits.
 */
#include "data/StreamUtils.h"

int32_t ReadPackedInt(TStream& stream) {
  uint32_t value = 0;
  uint8_t b;
  do {
    b = stream.ReadByte();
    // Unsigned arithmetic lets excess high bits wrap away harmlessly: bytes 0x82 0x2C give 2 * 128
    // + 44 = 300.
    value = (value << 7) + (b & 0x7F);
  } while (b >= 0x80);
  return static_cast<int32_t>(value);
}

int32_t ReadPackedCount(TStream& stream) {
  const int32_t count = ReadPackedInt(stream);
  if (count < 0 || count > stream.Remaining()) throw EReadError();
  return count;
}

int PackedIntSize(int32_t value) {
  const uint32_t u = static_cast<uint32_t>(value);
  int count = 1;
  for (int i = 1; i <= 4; ++i) {
    // The highest nonzero shift wins, and zero still takes one byte; 300 >> 7 is 2, so 300 takes
    // two.
    if ((u >> (7 * i)) != 0) count = i + 1;
  }
  return count;
}

void WritePackedInt(TStream& stream, int32_t value, bool withLength) {
  const uint32_t u = static_cast<uint32_t>(value);
  const int count = PackedIntSize(value);
  // Room for the optional count byte plus five groups.
  uint8_t bytes[6];
  int n = 0;
  if (withLength) bytes[n++] = static_cast<uint8_t>(count);
  for (int k = count - 1; k >= 1; --k)
    bytes[n++] = static_cast<uint8_t>(((u >> (7 * k)) & 0x7F) | 0x80);
  bytes[n++] = static_cast<uint8_t>(u & 0x7F);
  stream.WriteBuffer(bytes, n);
}

void ReadPackedString(TStream& stream, std::string& s) {
  const int32_t count = ReadPackedCount(stream);
  s.resize(count);
  stream.ReadBuffer(s.data(), count);
}

std::string ReadPackedString(TStream& stream) {
  std::string s;
  ReadPackedString(stream, s);
  return s;
}

void WritePackedString(TStream& stream, const std::string& s) {
  WritePackedInt(stream, static_cast<int32_t>(s.size()));
  stream.WriteBuffer(s.data(), static_cast<int64_t>(s.size()));
}
