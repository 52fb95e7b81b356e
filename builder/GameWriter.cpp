/*
 * Turns game paths and contents into files under one game folder. Text and ini writing both pass
 * through writeFile, which prefixes the game folder, and end in writeFileAt, where the path
 * becomes native and errors are raised.
 */
#include "builder/GameWriter.h"

#include <fstream>
#include <stdexcept>

#include "platform/GamePath.h"

namespace fs = std::filesystem;

namespace builder {

// gameFolder_ is computed from gameDir_, not from the parameter, which has been moved from by
// then; this needs gameDir_ declared first.
GameWriter::GameWriter(fs::path gameDir)
    : gameDir_(std::move(gameDir)), gameFolder_(platform::toGameFolder(gameDir_)) {
  fs::create_directories(gameDir_);
}

void GameWriter::writeFileAt(const std::string& fullGamePath, const std::vector<uint8_t>& bytes) {
  const fs::path native = platform::nativePath(fullGamePath, true);
  fs::create_directories(native.parent_path());
  std::ofstream out(native, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
  // A failed open or write leaves the stream in a failed state, so this one check covers them all.
  if (!out.flush()) throw std::runtime_error("cannot write " + native.string());
}

void GameWriter::writeFile(const std::string& gamePath, const std::vector<uint8_t>& bytes) const {
  // Joined without a separator, so gameFolder_ has to end in one.
  writeFileAt(gameFolder_ + gamePath, bytes);
}

void GameWriter::writeText(const std::string& gamePath, std::string_view text) const {
  writeFile(gamePath, std::vector<uint8_t>(text.begin(), text.end()));
}

void GameWriter::createAssetFolders() const {
  for (std::string_view folder : kAssetFolders) fs::create_directories(gameDir_ / folder);
}

void GameWriter::writeIni(const std::vector<std::pair<std::string, std::string>>& keys) const {
  std::string text = "[QLM_RT]\r\n";
  for (const auto& [key, value] : keys) text += key + "=" + value + "\r\n";
  writeText("QLM_RT.ini", text);
}

}  // namespace builder
