/*
 * Gives the data code its folder paths as game paths, along with a letter test and an assertion
 * error. The platform layer finds the folders, and toGameFolder converts what it returns.
 */
#include "data/CommonUtils.h"

#include <exception>
#include <stdexcept>

#include "platform/Folders.h"
#include "platform/GamePath.h"

std::string AddTrailingDelimiter(const std::string& path) {
  return platform::addTrailingBackslash(path);
}

std::string GetTempFolder() {
  return platform::toGameFolder(platform::tempFolder());
}

std::string GetSpecialFolder(int folderId) {
  switch (folderId) {
    case kDesktopFolderId:
      return platform::toGameFolder(platform::desktopFolder());
    case kPersonalFolderId:
      return platform::toGameFolder(platform::documentsFolder());
    default:
      throw platform::EFolderError("Unknown special folder " + std::to_string(folderId));
  }
}

std::string GetDesktopFolder() {
  return GetSpecialFolder(kDesktopFolderId);
}

std::string GetPersonalFolder() {
  try {
    // Any standard exception from the lookup leads to the desktop folder; a failure there reaches
    // the caller.
    return GetSpecialFolder(kPersonalFolderId);
  } catch (const std::exception&) {
    return GetDesktopFolder();
  }
}

bool IsLatinLetter(uint8_t byte) {
  // Plain byte ranges keep the answer independent of the locale, and bytes from 128 up are not
  // letters.
  return (byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z');
}

void AssertionFailure(const char* unit, int line) {
  // Never returns; the error can be caught as a std::exception.
  throw std::logic_error(std::string("Assertion failure (") + unit + ", line " +
                         std::to_string(line) + ")");
}
