#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace builder {

// The asset folders a game folder holds.
inline constexpr std::array<std::string_view, 14> kAssetFolders{
    "Backdrop", "Battle",  "CharSet", "ChipSet", "FaceSet", "GameOver", "Monster",
    "Panorama", "Picture", "System",  "Title",   "Music",   "Sound",    "Movie"};

// Writes the files of one game folder, made when missing. Writers of whole data files live
// beside it and write through writeFile.
class GameWriter {
 public:
  explicit GameWriter(std::filesystem::path gameDir);

  // The game folder, native and as a game path.
  const std::filesystem::path& gameDir() const { return gameDir_; }
  const std::string& gameFolder() const { return gameFolder_; }

  // Writes a file at a game path relative to the game folder ("Title\Logo.png"), creating the
  // folders on the way.
  void writeFile(const std::string& gamePath, const std::vector<uint8_t>& bytes) const;
  void writeText(const std::string& gamePath, std::string_view text) const;
  // Writes a file at a full game path.
  static void writeFileAt(const std::string& fullGamePath, const std::vector<uint8_t>& bytes);

  void createAssetFolders() const;
  // "QLM_RT.ini" with these keys in its [QLM_RT] section.
  void writeIni(const std::vector<std::pair<std::string, std::string>>& keys) const;

 private:
  std::filesystem::path gameDir_;
  std::string gameFolder_;
};

}  // namespace builder
