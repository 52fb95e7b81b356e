#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// An ini file: "[section]" lines, then "key=value" lines. Sections and keys are found without
// regard to ASCII case, the first occurrence wins, values lose their surrounding blanks and one
// pair of surrounding quotes; lines of any other form are ignored. Text is kept as its bytes.
class IniFile {
 public:
  IniFile() = default;
  explicit IniFile(std::string_view text);

  // A missing or unreadable file, or one that is no regular file, reads as an empty one.
  static IniFile open(const std::string& gamePath);
  static IniFile openNative(const std::filesystem::path& native);

  bool hasSection(std::string_view section) const;
  bool hasKey(std::string_view section, std::string_view key) const;
  std::string readString(std::string_view section, std::string_view key,
                         const std::string& defaultValue) const;
  // Decimal, or hexadecimal after "0x" or "$", with an optional sign; anything else, or a
  // number beyond 32 bits, gives the default.
  int32_t readInteger(std::string_view section, std::string_view key, int32_t defaultValue) const;
  // An integer that is not zero.
  bool readBool(std::string_view section, std::string_view key, bool defaultValue) const;

  // Replaces the key's value, or adds the key (and the section) when missing.
  void writeString(std::string_view section, std::string_view key, std::string_view value);
  void addSection(std::string_view section);
  std::string text() const;

 private:
  struct Range {
    size_t begin, end;  // the lines after the section's header up to the next header
  };
  bool findSection(std::string_view section, Range& range) const;
  bool findKey(const Range& range, std::string_view key, size_t& line) const;

  std::vector<std::string> lines_;
};

}  // namespace platform
