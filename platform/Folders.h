#pragma once

#include <filesystem>
#include <stdexcept>
#include <string>

// The user's and the system's folders, as native paths.
namespace platform {

// A folder the system cannot name.
class EFolderError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The XDG user folders: $XDG_DOCUMENTS_DIR / $XDG_DESKTOP_DIR, else the entry of
// user-dirs.dirs in the configuration folder, else ~/Documents and ~/Desktop. Raise EFolderError
// when there is no home folder to start from.
std::filesystem::path documentsFolder();
std::filesystem::path desktopFolder();

// $XDG_CONFIG_HOME, else ~/.config.
std::filesystem::path configFolder();

// $TMPDIR, else /tmp.
std::filesystem::path tempFolder();

// The running program's file.
std::filesystem::path executablePath();

// True when the file or folder of that game path cannot be written by this process, has no
// write permission for anyone (the stand-in for a read-only attribute), or cannot be examined.
bool isReadOnly(const std::string& gamePath);

}  // namespace platform
