#include "data/ResourceFile.h"

#include "data/CommonUtils.h"
#include "platform/GamePath.h"
#include "platform/IniFile.h"
#include "platform/Stream.h"

std::string GameFolder;

const platform::Settings PackageRegistry("Software\\KORVO\\QUILLMK");

namespace {

// The first existing file of the name in folder under base, with the extensions in order.
bool findUnder(const std::string& base, const std::string& folder, const std::string& fileName,
               TExtensionList extensions, std::string& found) {
  for (std::string_view extension : extensions) {
    std::string candidate = base + folder + "\\" + fileName + "." + std::string(extension);
    if (platform::fileExists(candidate)) {
      found = std::move(candidate);
      return true;
    }
  }
  return false;
}

}  // namespace

std::string FindResourceFile(const std::string& fileName, const std::string& folder,
                             TExtensionList extensions) {
  std::string found;
  if (fileName.empty() || findUnder(GameFolder, folder, fileName, extensions, found)) return found;
  // Without a package there is nothing more to search: a relative candidate would be looked
  // for in whatever the current folder happens to be.
  const std::string package = GetRuntimePackagePath();
  if (!package.empty() && findUnder(package, folder, fileName, extensions, found)) return found;
  return fileName;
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
