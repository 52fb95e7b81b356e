/*
 * Pins the little-endian helpers for 16, 32 and 64 bits to byte layouts written out by hand,
 * lowest byte first. Comparing stored bytes as well as the value read back keeps a writer and
 * reader that share one wrong order from passing. Table values sit one byte into the buffer,
 * behind a 0xAA filler.
 */
#include "media/ByteOrder.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

TEST(ByteOrder, SixteenBitValuesKeepEveryBitToTheTopOne) {
  const std::pair<uint16_t, Bytes> cases[] = {
      {0x0000, {0x00, 0x00}}, {0x0001, {0x01, 0x00}}, {0x00FF, {0xFF, 0x00}},
      {0x0100, {0x00, 0x01}}, {0x1234, {0x34, 0x12}}, {0x8000, {0x00, 0x80}},
      {0xFFFF, {0xFF, 0xFF}},
  };
  for (const auto& [value, stored] : cases) {
    SCOPED_TRACE(value);
    Bytes written = {0xAA};
    appendLe16(written, value);
    // Whole-vector equality also fixes the length: append adds exactly two bytes and leaves the
    // filler in place.
    EXPECT_EQ(written, (Bytes{0xAA, stored[0], stored[1]}));
    // Read back from an odd address: nothing assumes alignment.
    EXPECT_EQ(readLe16(written.data() + 1), value);
    // The complement flips all sixteen bits, so a byte left unwritten would show: 0x1234 becomes
    // 0xEDCB.
    writeLe16(written.data() + 1, static_cast<uint16_t>(~value));
    // The cast is needed because ~ promotes to int, and a negative int never equals the uint16_t
    // read back.
    EXPECT_EQ(readLe16(written.data() + 1), static_cast<uint16_t>(~value));
    EXPECT_EQ(written[0], 0xAA);
  }
}

TEST(ByteOrder, ThirtyTwoBitValuesKeepEveryBitAndTheSign) {
  const std::pair<uint32_t, Bytes> cases[] = {
      {0x00000000, {0x00, 0x00, 0x00, 0x00}}, {0x000000FF, {0xFF, 0x00, 0x00, 0x00}},
      {0x12345678, {0x78, 0x56, 0x34, 0x12}}, {0x7FFFFFFF, {0xFF, 0xFF, 0xFF, 0x7F}},
      {0x80000000, {0x00, 0x00, 0x00, 0x80}}, {0xFF000000, {0x00, 0x00, 0x00, 0xFF}},
      {0xFFFFFFFF, {0xFF, 0xFF, 0xFF, 0xFF}},
  };
  for (const auto& [value, stored] : cases) {
    SCOPED_TRACE(value);
    Bytes written = {0xAA};
    appendLe32(written, value);
    EXPECT_EQ(written, (Bytes{0xAA, stored[0], stored[1], stored[2], stored[3]}));
    EXPECT_EQ(readLe32(written.data() + 1), value);
  }
  // A signed cell goes through the unsigned form and comes back whole.
  for (int32_t value : {INT32_MIN, -1, INT32_MAX}) {
    uint8_t cell[4];
    writeLe32(cell, static_cast<uint32_t>(value));
    EXPECT_EQ(static_cast<int32_t>(readLe32(cell)), value);
  }
}

TEST(ByteOrder, SixtyFourBitValuesReachTheirTopByte) {
  // Eight different bytes expose any swapped pair; the lone bit 63 is lost if a shift is done in
  // 32 bits.
  const std::pair<uint64_t, Bytes> cases[] = {
      {0x0123456789ABCDEF, {0xEF, 0xCD, 0xAB, 0x89, 0x67, 0x45, 0x23, 0x01}},
      {uint64_t{1} << 63, {0, 0, 0, 0, 0, 0, 0, 0x80}},
  };
  for (const auto& [value, stored] : cases) {
    SCOPED_TRACE(value);
    // Filler plus eight bytes, allocated beforehand because writeLe64 gets only a pointer and
    // cannot grow the vector.
    Bytes written(9, 0xAA);
    writeLe64(written.data() + 1, value);
    EXPECT_EQ(Bytes(written.begin() + 1, written.end()), stored);
    EXPECT_EQ(readLe64(written.data() + 1), value);
  }
}

}  // namespace
