#include "data/ResourceFile.h"

#include "data/CommonUtils.h"
#include "platform/GamePath.h"
#include "platform/IniFile.h"
#include "platform/Stream.h"

std::string GameFolder;

const platform::Settings PackageRegistry("Software\\KORVO\\QUILLMK");

namespace {

std::string candidate(const std::string& base, const std::string& folder,
                      const std::string& fileName, std::string_view extension) {
  return base + folder + "\\" + fileName + "." + std::string(extension);
}

// The first existing file of the name in folder under base, with the extensions in order.
bool findUnder(const std::string& base, const std::string& folder, const std::string& fileName,
               TExtensionList extensions, std::string& found) {
  for (std::string_view extension : extensions) {
    std::string path = candidate(base, folder, fileName, extension);
    if (platform::fileExists(path)) {
      found = std::move(path);
      return true;
    }
  }
  return false;
}

// Where a missing asset would be in the game folder, a path that names no file: the caller
// fails to open it as it does any missing file.
std::string missingAsset(const std::string& fileName, const std::string& folder,
                         TExtensionList extensions) {
  if (extensions.empty()) return GameFolder + folder + "\\" + fileName;
  return candidate(GameFolder, folder, fileName, extensions.front());
}

}  // namespace

std::string FindResourceFile(const std::string& fileName, const std::string& folder,
                             TExtensionList extensions) {
  if (fileName.empty()) return {};
  // Names come from the game's data. One that would lead outside the game's folders is missing
  // as a whole: its path is the asset folder itself, which no caller can open as a file.
  if (!platform::staysInFolder(fileName)) return GameFolder + folder + "\\";
  std::string found;
  if (findUnder(GameFolder, folder, fileName, extensions, found)) return found;
  // Without a package there is nothing more to search: a relative candidate would be looked
  // for in whatever the current folder happens to be.
  const std::string package = GetRuntimePackagePath();
  if (!package.empty() && findUnder(package, folder, fileName, extensions, found)) return found;
  return missingAsset(fileName, folder, extensions);
}

std::string GetRuntimePackagePath() {
  const std::string path = PackageRegistry.readString("RuntimePackagePath", "");
  return path.empty() ? path : AddTrailingDelimiter(path);
}

bool ReadFullPackageFlag() {
  return platform::IniFile::open(GameFolder + "QLM_RT.ini")
      .readBool("QLM_RT", "FullPackageFlag", false);
}

bool IsRiffFile(const std::string& path) {
  try {
    TFileStream file(path, TFileStream::fmOpenRead);
    char signature[4];
    return file.Read(signature, 4) == 4 && std::string_view(signature, 4) == "RIFF";
  } catch (const EStreamError&) {
    return false;
  }
}
