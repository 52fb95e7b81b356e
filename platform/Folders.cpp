/*
 * Finds the user's and the system's folders and tells whether a game path can be written. The
 * document and desktop lookups share userFolder, which tries the environment, then user-dirs.dirs
 * in configFolder, then a fixed name below homeFolder. Nothing is cached, so a changed environment
 * variable takes effect at the next call.
 */
#include "platform/Folders.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <optional>
#include <string_view>
#include <system_error>

#include "platform/GamePath.h"

namespace fs = std::filesystem;

namespace platform {
namespace {

std::optional<fs::path> environmentPath(const char* name) {
  const char* value = std::getenv(name);
  // A variable set to nothing counts as unset, so the callers go on to their next source.
  if (!value || !*value) return std::nullopt;
  return fs::path(value);
}

fs::path homeFolder() {
  if (auto home = environmentPath("HOME")) return *home;
  if (const passwd* entry = getpwuid(getuid()); entry && entry->pw_dir && *entry->pw_dir)
    return entry->pw_dir;
  throw EFolderError("No home folder");
}

// The value of name in user-dirs.dirs: a quoted absolute path or one starting with $HOME.
std::optional<fs::path> userDirsEntry(std::string_view name) {
  std::ifstream file(configFolder() / "user-dirs.dirs");
  std::string line;
  while (std::getline(file, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    const std::string_view text(line);
    // The '=' must follow the name directly, so a longer key with the same beginning does not
    // match.
    if (!text.starts_with(name) || !text.substr(name.size()).starts_with('=')) continue;
    std::string_view value = text.substr(name.size() + 1);
    if (value.size() < 2 || value.front() != '"' || value.back() != '"') continue;
    value = value.substr(1, value.size() - 2);
    // For $HOME/Docs the rest is /Docs; relative_path drops its slash, since joining an absolute
    // path would replace the home folder.
    if (value.starts_with("$HOME")) return homeFolder() / fs::path(value.substr(5)).relative_path();
    if (value.starts_with("/")) return fs::path(value);
  }
  return std::nullopt;
}

fs::path userFolder(const char* variable, const char* fallback) {
  if (auto folder = environmentPath(variable)) return *folder;
  if (auto folder = userDirsEntry(variable)) return *folder;
  return homeFolder() / fallback;
}

}  // namespace

fs::path documentsFolder() {
  return userFolder("XDG_DOCUMENTS_DIR", "Documents");
}

fs::path desktopFolder() {
  return userFolder("XDG_DESKTOP_DIR", "Desktop");
}

fs::path configFolder() {
  if (auto folder = environmentPath("XDG_CONFIG_HOME"); folder && folder->is_absolute())
    return *folder;
  return homeFolder() / ".config";
}

fs::path tempFolder() {
  return environmentPath("TMPDIR").value_or("/tmp");
}

fs::path executablePath() {
  std::error_code ec;
  fs::path path = fs::read_symlink("/proc/self/exe", ec);
  if (ec) throw EFolderError("Cannot find the program file");
  return path;
}

bool isReadOnly(const std::string& gamePath) {
  const std::string native = nativePath(gamePath);
  struct stat info;
  if (stat(native.c_str(), &info) != 0) return true;
  // For the superuser access can succeed on a file of mode 0444, so the mode bits are tested as
  // well.
  return (info.st_mode & 0222) == 0 || access(native.c_str(), W_OK) != 0;
}

}  // namespace platform
