/*
 * Keeps settings as sections of one INI file, with no copy held between calls. Reads and writes
 * both start in openCreatingKey, which loads the file and adds the section if needed; a write then
 * saves the whole file again. Values are converted between UTF-8 and code page 932 on the way.
 */
#include "platform/Settings.h"

#include <fstream>
#include <stdexcept>
#include <system_error>

#include "platform/CodePage.h"
#include "platform/Folders.h"

namespace platform {
namespace {

bool save(const IniFile& ini, const std::filesystem::path& file) {
  std::error_code ec;
  std::filesystem::create_directories(file.parent_path(), ec);
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out << ini.text();
  return static_cast<bool>(out.flush());
}

}  // namespace

std::filesystem::path settingsFile() {
  return configFolder() / "quillmark" / "registry.ini";
}

IniFile Settings::openCreatingKey() const {
  const std::filesystem::path file = settingsFile();
  IniFile ini = IniFile::openNative(file);
  if (!ini.hasSection(key_)) {
    ini.addSection(key_);
    // The result is ignored on purpose: reading must work without a writable file.
    save(ini, file);
  }
  return ini;
}

std::string Settings::readString(std::string_view name, const std::string& defaultValue) const {
  const IniFile ini = openCreatingKey();
  // hasKey tells an empty value from a missing one.
  return ini.hasKey(key_, name) ? utf8ToCp932(ini.readString(key_, name, {})) : defaultValue;
}

void Settings::writeString(std::string_view name, std::string_view value) const {
  IniFile ini = openCreatingKey();
  ini.writeString(key_, name, cp932ToUtf8(value));
  if (!save(ini, settingsFile())) throw std::runtime_error("Cannot write the settings file");
}

}  // namespace platform
