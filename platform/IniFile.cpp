/*
 * Holds an INI text as a list of lines and answers queries by searching it anew, with no parsed
 * table beside it. Lines that are not understood, comments among them, therefore survive a write
 * unchanged. Lookups run findSection for a line range and findKey within it, and both stop at the
 * first match, so later duplicates are ignored. Changes stay in the list until text() joins it,
 * with a plain newline after each line whatever the source used.
 */
#include "platform/IniFile.h"

#include <optional>

#include "platform/CodePage.h"
#include "platform/GamePath.h"
#include "platform/SafeFile.h"

namespace platform {
namespace {

std::string_view trim(std::string_view text) {
  const size_t first = text.find_first_not_of(" \t");
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

// The name of a "[section]" line, or nothing when the line is no header.
std::optional<std::string_view> sectionName(std::string_view line) {
  line = trim(line);
  if (!line.starts_with('[')) return std::nullopt;
  // Double-byte characters are stepped over whole, since 0x5D can be the second half of one.
  size_t end = 1;
  while (end < line.size() && line[end] != ']') end += isLeadByte(line[end]) ? 2 : 1;
  // Without a closing bracket the rest of the line is the name; min is needed because a lone lead
  // byte at the end moves end past the size.
  return trim(line.substr(1, std::min(end, line.size()) - 1));
}

// The key and value of a "key=value" line.
bool splitEntry(std::string_view line, std::string_view& key, std::string_view& value) {
  const size_t equals = line.find('=');
  if (equals == std::string_view::npos) return false;
  key = trim(line.substr(0, equals));
  value = trim(line.substr(equals + 1));
  return !key.empty() && !key.starts_with(';');
}

std::string_view unquote(std::string_view value) {
  if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
      value.back() == value.front())
    return value.substr(1, value.size() - 2);
  return value;
}

int hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Accepts a sign, then decimal digits, or hexadecimal ones after $ or 0x: -$10 gives -16 and
// $FFFFFFFF gives -1. value is set only on success.
bool parseInteger(std::string_view text, int32_t& value) {
  const bool negative = text.starts_with('-');
  if (negative || text.starts_with('+')) text.remove_prefix(1);
  int base = 10;
  if (text.starts_with('$')) {
    base = 16;
    text.remove_prefix(1);
  } else if (text.starts_with("0x") || text.starts_with("0X")) {
    base = 16;
    text.remove_prefix(2);
  }
  // Decimal stays within the signed range; hexadecimal may use all 32 bits.
  const uint64_t limit = base == 16 ? 0xFFFFFFFFu : negative ? 0x80000000u : 0x7FFFFFFFu;
  uint64_t magnitude = 0;
  for (char c : text) {
    const int digit = hexDigit(c);
    if (digit < 0 || digit >= base) return false;
    magnitude = magnitude * base + digit;
    // Checking after each digit also keeps magnitude small enough that the next step cannot
    // overflow 64 bits.
    if (magnitude > limit) return false;
  }
  if (text.empty()) return false;
  const uint32_t bits = static_cast<uint32_t>(magnitude);
  // Negating in unsigned arithmetic lets -2147483648 through, whose magnitude no int32_t holds.
  value = static_cast<int32_t>(negative ? 0u - bits : bits);
  return true;
}

std::string joined(std::string_view a, std::string_view b, std::string_view c) {
  std::string text;
  text.reserve(a.size() + b.size() + c.size());
  return text.append(a).append(b).append(c);
}

}  // namespace

IniFile::IniFile(std::string_view text) {
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find_first_of("\r\n", start);
    if (end == std::string_view::npos) end = text.size();
    lines_.emplace_back(text.substr(start, end - start));
    // A CR LF pair ends one line, not two; a lone CR or LF ends one as well.
    if (end + 1 < text.size() && text[end] == '\r' && text[end + 1] == '\n') ++end;
    start = end + 1;
  }
}

IniFile IniFile::open(const std::string& gamePath) {
  return openNative(nativePath(gamePath));
}

IniFile IniFile::openNative(const std::filesystem::path& native) {
  // A file that cannot be read gives an IniFile without lines, so reads return their defaults.
  return IniFile(readRegularFile(native).value_or(std::string()));
}

bool IniFile::findSection(std::string_view section, Range& range) const {
  for (size_t i = 0; i < lines_.size(); ++i) {
    const auto name = sectionName(lines_[i]);
    if (!name || !sameText(*name, section)) continue;
    size_t end = i + 1;
    while (end < lines_.size() && !sectionName(lines_[end])) ++end;
    range = {i + 1, end};
    return true;
  }
  return false;
}

bool IniFile::findKey(const Range& range, std::string_view key, size_t& line) const {
  for (line = range.begin; line < range.end; ++line) {
    std::string_view name, value;
    if (splitEntry(lines_[line], name, value) && sameText(name, key)) return true;
  }
  return false;
}

bool IniFile::hasSection(std::string_view section) const {
  Range range;
  return findSection(section, range);
}

bool IniFile::hasKey(std::string_view section, std::string_view key) const {
  Range range;
  size_t line;
  return findSection(section, range) && findKey(range, key, line);
}

std::string IniFile::readString(std::string_view section, std::string_view key,
                                const std::string& defaultValue) const {
  Range range;
  size_t line;
  if (!findSection(section, range) || !findKey(range, key, line)) return defaultValue;
  std::string_view name, value;
  // The result needs no check: findKey has already split this line.
  splitEntry(lines_[line], name, value);
  return std::string(unquote(value));
}

int32_t IniFile::readInteger(std::string_view section, std::string_view key,
                             int32_t defaultValue) const {
  int32_t value;
  return parseInteger(readString(section, key, ""), value) ? value : defaultValue;
}

bool IniFile::readBool(std::string_view section, std::string_view key, bool defaultValue) const {
  // Any integer but 0 is true; a word such as yes is no integer and gives the default.
  return readInteger(section, key, defaultValue ? 1 : 0) != 0;
}

void IniFile::addSection(std::string_view section) {
  if (!hasSection(section)) lines_.push_back(joined("[", section, "]"));
}

void IniFile::writeString(std::string_view section, std::string_view key, std::string_view value) {
  // Guarantees that findSection below succeeds and sets range.
  addSection(section);
  Range range;
  findSection(section, range);
  const std::string entry = joined(key, "=", value);
  size_t line;
  if (findKey(range, key, line)) {
    lines_[line] = entry;
    return;
  }
  // A new entry goes above the blank lines that end the section: with [A], x=1, a blank line and
  // [B], the range is 1 to 3 and the entry lands at index 2.
  size_t at = range.end;
  while (at > range.begin && trim(lines_[at - 1]).empty()) --at;
  lines_.insert(lines_.begin() + at, entry);
}

std::string IniFile::text() const {
  std::string text;
  for (const std::string& line : lines_) text += line + "\n";
  return text;
}

}  // namespace platform
