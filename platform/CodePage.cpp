/*
 * Converts text between code page 932 and UTF-8 through iconv, and compares code page 932 text
 * without regard to ASCII case. Pure ASCII text is returned as it is, without opening iconv. Other
 * text is walked one character at a time, with ASCII bytes copied directly and the rest given
 * singly to Converter, so a bad character does not stop the conversion of what follows.
 */
#include "platform/CodePage.h"

#include <iconv.h>

#include <stdexcept>

namespace platform {
namespace {

constexpr std::string_view kReplacementUtf8 = "\xEF\xBF\xBD";

class Converter {
 public:
  Converter(const char* to, const char* from) : handle_(iconv_open(to, from)) {
    if (handle_ == reinterpret_cast<iconv_t>(-1)) throw std::runtime_error("iconv_open failed");
  }
  ~Converter() { iconv_close(handle_); }
  Converter(const Converter&) = delete;
  Converter& operator=(const Converter&) = delete;

  // Converts one whole character; false when the source cannot hold it.
  bool convert(std::string_view in, std::string& out) {
    char buffer[16];
    char* src = const_cast<char*>(in.data());
    size_t srcLeft = in.size();
    char* dst = buffer;
    size_t dstLeft = sizeof buffer;
    // Puts the handle back in its starting state, so a character that failed cannot affect the
    // next one.
    iconv(handle_, nullptr, nullptr, nullptr, nullptr);
    // Both tests come before the append, so out is unchanged on failure.
    if (iconv(handle_, &src, &srcLeft, &dst, &dstLeft) == static_cast<size_t>(-1) || srcLeft != 0)
      return false;
    out.append(buffer, dst - buffer);
    return true;
  }

 private:
  iconv_t handle_;
};

bool isAscii(std::string_view text) {
  for (char c : text)
    if (static_cast<uint8_t>(c) >= 0x80) return false;
  return true;
}

// Length of the UTF-8 sequence starting at text[i], or 1 when it is no valid sequence.
size_t utf8Length(std::string_view text, size_t i) {
  // C0 and C1 could only start overlong forms, and leads above F4 lie beyond U+10FFFF.
  const uint8_t lead = text[i];
  const size_t length = lead >= 0xC2 && lead <= 0xDF   ? 2
                        : lead >= 0xE0 && lead <= 0xEF ? 3
                        : lead >= 0xF0 && lead <= 0xF4 ? 4
                                                       : 1;
  if (i + length > text.size()) return 1;
  for (size_t k = 1; k < length; ++k)
    if ((static_cast<uint8_t>(text[i + k]) & 0xC0) != 0x80) return 1;
  return length;
}

char foldAscii(char c) {
  return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

}  // namespace

std::string cp932ToUtf8(std::string_view text) {
  if (isAscii(text)) return std::string(text);
  Converter converter("UTF-8", "CP932");
  std::string out;
  for (size_t i = 0; i < text.size();) {
    const uint8_t byte = text[i];
    if (byte < 0x80) {
      out += text[i++];
      continue;
    }
    // A lead byte that ends the text has no second half and is tried alone. A pair that fails is
    // skipped whole and gives one U+FFFD.
    const size_t length = isLeadByte(byte) && i + 1 < text.size() ? 2 : 1;
    if (!converter.convert(text.substr(i, length), out)) out += kReplacementUtf8;
    i += length;
  }
  return out;
}

std::string utf8ToCp932(std::string_view text) {
  if (isAscii(text)) return std::string(text);
  Converter converter("CP932", "UTF-8");
  std::string out;
  for (size_t i = 0; i < text.size();) {
    if (static_cast<uint8_t>(text[i]) < 0x80) {
      out += text[i++];
      continue;
    }
    const size_t length = utf8Length(text, i);
    std::string converted;
    // A non-ASCII character folded onto an ASCII byte (the yen sign onto the backslash) would
    // change the meaning of the text, so it counts as not representable.
    if (length > 1 && converter.convert(text.substr(i, length), converted) && !converted.empty() &&
        static_cast<uint8_t>(converted[0]) >= 0x80)
      out += converted;
    else
      out += '?';
    i += length;
  }
  return out;
}

bool sameText(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    // Folding a second half would make 83 61 equal to 83 41, two different characters. Testing a
    // alone is enough, since the first bytes must match too.
    if (isLeadByte(a[i]) && i + 1 < a.size()) {
      if (a[i] != b[i] || a[i + 1] != b[i + 1]) return false;
      ++i;
    } else if (foldAscii(a[i]) != foldAscii(b[i])) {
      return false;
    }
  }
  return true;
}

}  // namespace platform
