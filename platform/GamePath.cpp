/*
 * Translates between the game's code page 932 paths and native UTF-8 paths, and runs the file
 * operations that take game paths. nativePath splits the path at separators and builds the result
 * from left to right, listing a folder only when the exact name is not there. fileExists,
 * createFolders and deleteFile resolve through it first and report file system errors as false.
 */
#include "platform/GamePath.h"

#include <algorithm>
#include <optional>
#include <string_view>
#include <system_error>
#include <vector>

#include "platform/CodePage.h"

namespace fs = std::filesystem;

namespace platform {
namespace {

bool isSeparator(char c) {
  return c == '\\' || c == '/';
}

std::vector<std::string_view> splitComponents(std::string_view path) {
  std::vector<std::string_view> parts;
  size_t start = 0;
  for (size_t i = 0; i < path.size(); ++i) {
    if (isLeadByte(path[i])) {
      ++i;
    } else if (isSeparator(path[i])) {
      parts.push_back(path.substr(start, i - start));
      start = i + 1;
    }
  }
  parts.push_back(path.substr(std::min(start, path.size())));
  return parts;
}

bool entryExists(const fs::path& path) {
  std::error_code ec;
  // The link itself is examined, so a symbolic link with a missing target still counts as an
  // entry.
  return fs::exists(fs::symlink_status(path, ec));
}

// The entry of folder whose game-text name matches component, without regard to ASCII case.
std::optional<fs::path> findEntry(const fs::path& folder, std::string_view component) {
  std::error_code ec;
  fs::directory_iterator it(folder.empty() ? fs::path(".") : folder, ec);
  std::optional<fs::path> best;
  for (; !ec && it != fs::directory_iterator(); it.increment(ec)) {
    const fs::path name = it->path().filename();
    // A directory is listed in no fixed order, so the smallest matching name is kept to give the
    // same answer each time.
    if (sameText(utf8ToCp932(name.string()), component) && (!best || name < *best)) best = name;
  }
  return best;
}

}  // namespace

std::string nativePath(const std::string& gamePath, bool) {
  if (gamePath.empty()) return {};
  fs::path result = isSeparator(gamePath[0]) ? fs::path("/") : fs::path();
  bool resolving = true;
  for (std::string_view component : splitComponents(gamePath)) {
    if (component.empty() || component == ".") continue;
    if (component == "..") {
      result /= "..";
      continue;
    }
    const fs::path exact = result / cp932ToUtf8(component);
    // After the first component found nowhere, the rest of the path is converted without
    // searching.
    if (resolving && !entryExists(exact)) {
      const std::optional<fs::path> entry = findEntry(result, component);
      resolving = entry.has_value();
      if (resolving) {
        result /= *entry;
        continue;
      }
    }
    result = exact;
  }
  return result.string();
}

std::string toGamePath(const fs::path& native) {
  std::string path = utf8ToCp932(native.string());
  // No second byte of a double-byte character is 0x2F, so replacing single bytes cannot damage
  // one.
  std::replace(path.begin(), path.end(), '/', '\\');
  return path;
}

std::string toGameFolder(const fs::path& native) {
  return addTrailingBackslash(toGamePath(native));
}

std::string addTrailingBackslash(const std::string& gamePath) {
  bool endsInBackslash = false;
  for (size_t i = 0; i < gamePath.size(); ++i) {
    // A backslash counts only when the loop lands on it as a character: after 0x83 0x5C the flag
    // stays false.
    endsInBackslash = gamePath[i] == '\\';
    if (isLeadByte(gamePath[i])) ++i;
  }
  return endsInBackslash ? gamePath : gamePath + '\\';
}

bool staysInFolder(const std::string& name) {
  if (name.find('\0') != std::string::npos || (!name.empty() && isSeparator(name[0]))) return false;
  const std::vector<std::string_view> components = splitComponents(name);
  return std::find(components.begin(), components.end(), "..") == components.end();
}

bool fileExists(const std::string& gamePath) {
  std::error_code ec;
  return fs::is_regular_file(nativePath(gamePath), ec);
}

bool createFolders(const std::string& gamePath) {
  const fs::path folder = nativePath(gamePath, true);
  std::error_code ec;
  fs::create_directories(folder, ec);
  // create_directories returns false for a folder that already exists, so the result is taken from
  // the folder itself.
  return fs::is_directory(folder, ec);
}

bool deleteFile(const std::string& gamePath) {
  std::error_code ec;
  return fs::remove(nativePath(gamePath, true), ec);
}

}  // namespace platform
