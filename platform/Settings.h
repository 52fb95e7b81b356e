#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "platform/IniFile.h"

namespace platform {

// A key of the user's settings (what the game knows as a registry key under the current user).
// All keys live in one file, settingsFile(), as one section each; the file is UTF-8 for people
// who edit it, the values reach the game as code page 932. The file is read anew on every call,
// so an edit takes effect at once.
class Settings {
 public:
  explicit Settings(std::string key) : key_(std::move(key)) {}

  // The key is created in the file when it is missing; when the file cannot be written the
  // value is still read, or the default given.
  std::string readString(std::string_view name, const std::string& defaultValue) const;
  // Raises std::runtime_error when the file cannot be written.
  void writeString(std::string_view name, std::string_view value) const;

 private:
  IniFile openCreatingKey() const;

  std::string key_;
};

// "quillmark/registry.ini" in the configuration folder ($XDG_CONFIG_HOME, else ~/.config).
std::filesystem::path settingsFile();

}  // namespace platform
