/*
 * Checks the packed integers and counted strings that records are built from. One table of values
 * and bytes drives both the writing and the reading test, so the two directions cannot drift
 * apart. The other tests feed in over-long numbers, which keep their low bits, and cut-off or
 * impossible input, which must raise EReadError.
 */
#include "data/StreamUtils.h"

#include <gtest/gtest.h>

#include <sstream>

namespace {

std::vector<uint8_t> hex(const std::string& text) {
  std::istringstream in(text);
  std::vector<uint8_t> bytes;
  // Reads into an unsigned because extracting into a uint8_t would take a single character, not a
  // number.
  for (unsigned value; in >> std::hex >> value;) bytes.push_back(static_cast<uint8_t>(value));
  return bytes;
}

// withLength is the packed form with its number of bytes in front.
struct PackedCase {
  int32_t value;
  const char* packed;
  const char* withLength;
};

// Seven bits go into a byte, highest group first, with the top bit set on each byte but the last:
// 300 is 2 * 128 + 44, so 82 2C. Negative values are packed as unsigned 32-bit numbers, whose
// first group has only four bits, hence 8F for -1. The smallest value is spelled as a subtraction
// because 2147483648 does not fit an int32_t.
const PackedCase kPackedCases[] = {
    {0, "00", "01 00"},
    {5, "05", "01 05"},
    {127, "7F", "01 7F"},
    {128, "81 00", "02 81 00"},
    {300, "82 2C", "02 82 2C"},
    {10000, "CE 10", "02 CE 10"},
    {16383, "FF 7F", "02 FF 7F"},
    {16384, "81 80 00", "03 81 80 00"},
    {2147483647, "87 FF FF FF 7F", "05 87 FF FF FF 7F"},
    {-1, "8F FF FF FF 7F", "05 8F FF FF FF 7F"},
    {-100, "8F FF FF FF 1C", "05 8F FF FF FF 1C"},
    {-2147483647 - 1, "88 80 80 80 00", "05 88 80 80 80 00"},
};

TEST(PackedInt, WritesEveryExample) {
  for (const auto& c : kPackedCases) {
    TMemoryStream plain, counted;
    WritePackedInt(plain, c.value);
    WritePackedInt(counted, c.value, true);
    EXPECT_EQ(plain.Bytes(), hex(c.packed)) << c.value;
    EXPECT_EQ(counted.Bytes(), hex(c.withLength)) << c.value;
  }
}

TEST(PackedInt, ReadsEveryExampleAndStopsAtItsLastGroup) {
  for (const auto& c : kPackedCases) {
    auto bytes = hex(c.packed);
    // The extra byte shows that reading stops at the first byte with a clear top bit.
    bytes.push_back(0x33);
    TMemoryStream in(bytes);
    EXPECT_EQ(ReadPackedInt(in), c.value) << c.packed;
    EXPECT_EQ(in.Position(), static_cast<int64_t>(bytes.size() - 1)) << c.packed;
  }
}

TEST(PackedInt, ExtraGroupsKeepOnlyTheLow32Bits) {
  // The six groups carry 4 + 5 * 7 = 39 one bits, and the low 32 of them make -1.
  TMemoryStream six(hex("8F FF FF FF FF 7F"));
  EXPECT_EQ(ReadPackedInt(six), -1);
  // The leading groups are pushed out entirely.
  TMemoryStream seven(hex("FF FF FF 80 80 80 80 05"));
  EXPECT_EQ(ReadPackedInt(seven), 5);
}

TEST(PackedInt, TruncationRaisesReadError) {
  // These inputs end before a byte with a clear top bit arrives.
  for (const char* bytes : {"", "81", "8F FF FF FF"}) {
    TMemoryStream in(hex(bytes));
    EXPECT_THROW(ReadPackedInt(in), EReadError) << bytes;
  }
}

TEST(PackedString, RoundTripsBytesAsTheyStand) {
  // A double-byte character and a zero byte go through unchanged.
  const std::string withZero("T\x82\xa0\\\0x", 6);
  TMemoryStream out;
  WritePackedString(out, withZero);
  WritePackedString(out, "");
  // The count 6 and its bytes, then a lone 00 for the empty string. The zero byte inside survives
  // because the count, not a terminator, ends the text.
  EXPECT_EQ(out.Bytes(), hex("06 54 82 A0 5C 00 78 00"));
  out.SetPosition(0);
  EXPECT_EQ(ReadPackedString(out), withZero);
  // Starts with text in it to show that a count of 0 empties the target.
  std::string empty = "kept?";
  ReadPackedString(out, empty);
  EXPECT_EQ(empty, "");
}

TEST(PackedString, MalformedCountsRaiseReadError) {
  const char* cases[] = {
      "03 41 42",        // one byte short
      "8F FF FF FF 7F",  // negative count
      "87 FF FF FF 7F",  // far more than the stream holds: refused before allocating
      "",                // no count at all
  };
  for (const char* bytes : cases) {
    TMemoryStream in(hex(bytes));
    std::string s;
    EXPECT_THROW(ReadPackedString(in, s), EReadError) << bytes;
  }
}

}  // namespace
