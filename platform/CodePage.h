#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// Game text is code page 932 bytes; the rest of the machine speaks UTF-8. Everything that
// walks game text byte by byte asks isLeadByte, so no routine ever splits a double-byte pair.
namespace platform {

// 0x81-0x9F and 0xE0-0xFC start a two-byte character; the byte after them is its second half
// whatever its value (it may be a backslash or an ASCII letter).
constexpr bool isLeadByte(uint8_t byte) {
  return (byte >= 0x81 && byte <= 0x9F) || (byte >= 0xE0 && byte <= 0xFC);
}

// Bytes that do not form a code page 932 character become U+FFFD.
std::string cp932ToUtf8(std::string_view text);

// Characters code page 932 cannot hold, and bytes that are not UTF-8, become "?".
std::string utf8ToCp932(std::string_view text);

// Equal without regard to the case of single-byte ASCII letters; the halves of double-byte
// characters are compared exactly.
bool sameText(std::string_view a, std::string_view b);

}  // namespace platform
