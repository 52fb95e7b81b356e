// The arrows between the source folders, read from every #include: scenes -> state -> data ->
// media -> platform, resources a leaf that media and above may use, the sound library on its
// own, the game builder writing through data and below while nothing of the player includes it,
// and the outside libraries (SDL, FluidSynth, FreeType, FFmpeg) only in platform/ and sonrel/.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "tests/fixtures/TempDir.h"

namespace {

namespace fs = std::filesystem;

// What each source folder may include besides itself.
const std::map<std::string, std::set<std::string>> kMayInclude = {
    {"platform", {}},
    {"resources", {}},
    {"sonrel", {}},
    {"media", {"platform", "resources"}},
    {"data", {"media", "platform", "resources"}},
    {"state", {"data", "media", "platform", "resources"}},
    {"scenes", {"state", "data", "media", "platform", "resources"}},
    {"app", {"scenes", "state", "data", "media", "platform", "resources"}},
    {"builder", {"data", "media", "platform", "resources"}},
};

const std::set<std::string> kMayUseLibraries = {"platform", "sonrel"};

// The windows are shared by the scenes, so they may not reach back into one.
const std::string kWindows = "scenes/windows/";

bool startsWith(const std::string& text, const std::string& prefix) {
  return text.compare(0, prefix.size(), prefix) == 0;
}

// An angled include (or FreeType's include by macro) of SDL, FluidSynth, FreeType or FFmpeg.
bool isLibraryInclude(const std::string& target, bool angled) {
  if (!angled) return startsWith(target, "FT_");
  for (const char* prefix :
       {"SDL", "fluidsynth", "ft2build.h", "freetype", "libav", "libsw", "libpostproc"}) {
    if (startsWith(target, prefix)) return true;
  }
  return false;
}

// The folder under root that a quoted include names: by its first part when that is a folder of
// the project, else the including file's own folder (an include beside the file).
std::string folderOf(const fs::path& root, const fs::path& includer, const std::string& target) {
  const fs::path path(target);
  const std::string first = path.begin()->string();
  if (path.has_parent_path() && fs::is_directory(root / first)) return first;
  return fs::relative(includer, root).begin()->string();
}

struct Include {
  int line;
  std::string target;  // between the quotes or the angle brackets, or the macro's name
  bool angled;
  bool quoted;
};

std::vector<Include> includesOf(const fs::path& file) {
  std::vector<Include> found;
  std::ifstream in(file);
  std::string text;
  for (int line = 1; std::getline(in, text); ++line) {
    size_t at = text.find_first_not_of(" \t");
    if (at == std::string::npos || text[at] != '#') continue;
    at = text.find_first_not_of(" \t", at + 1);
    if (at == std::string::npos || text.compare(at, 7, "include") != 0) continue;
    at = text.find_first_not_of(" \t", at + 7);
    if (at == std::string::npos) continue;
    const char open = text[at];
    const bool angled = open == '<';
    const bool quoted = open == '"';
    const size_t begin = angled || quoted ? at + 1 : at;
    const size_t end = text.find_first_of(angled ? ">" : quoted ? "\"" : " \t/", begin);
    found.push_back({line, text.substr(begin, end - begin), angled, quoted});
  }
  return found;
}

bool isSource(const fs::path& file) {
  const std::string extension = file.extension().string();
  return extension == ".h" || extension == ".hpp" || extension == ".cpp" || extension == ".c" ||
         extension == ".inc";
}

// Every include that breaks an arrow, as "file:line includes target: why".
std::vector<std::string> arrowFaults(const fs::path& root) {
  std::vector<std::string> faults;
  for (const auto& [folder, allowed] : kMayInclude) {
    if (!fs::is_directory(root / folder)) continue;
    for (const auto& entry : fs::recursive_directory_iterator(root / folder)) {
      if (!entry.is_regular_file() || !isSource(entry.path())) continue;
      const std::string name = fs::relative(entry.path(), root).string();
      for (const Include& include : includesOf(entry.path())) {
        const std::string where =
            name + ":" + std::to_string(include.line) + " includes " + include.target + ": ";
        if (isLibraryInclude(include.target, include.angled)) {
          if (!kMayUseLibraries.count(folder)) {
            faults.push_back(where + "only platform/ and sonrel/ use the outside libraries");
          }
        } else if (include.quoted) {
          const std::string target = folderOf(root, entry.path(), include.target);
          if (target != folder && !allowed.count(target)) {
            faults.push_back(where + folder + "/ may not include " + target + "/");
          } else if (startsWith(name, kWindows) && startsWith(include.target, "scenes/") &&
                     !startsWith(include.target, kWindows)) {
            faults.push_back(where + "a window includes no scene");
          }
        }
      }
    }
  }
  return faults;
}

TEST(IncludeArrows, EverySourceFolderIncludesOnlyDownTheChain) {
  EXPECT_THAT(arrowFaults(QM_SOURCE_DIR), ::testing::IsEmpty());
}

void plant(const fs::path& file, const std::string& text) {
  fs::create_directories(file.parent_path());
  std::ofstream(file) << text;
}

TEST(IncludeArrows, PlantedFaultsAreFoundAndTheRightWayIsNot) {
  fixtures::TempDir dir;
  const fs::path root = dir.path();
  plant(root / "tests/Helper.h", "");
  // Down the chain, beside the file, and the standard library: all fine.
  plant(root / "scenes/Field.cpp",
        "#include \"scenes/Field.h\"\n#include \"state/Map.h\"\n#include \"resources/R.h\"\n");
  plant(root / "state/Map.cpp",
        "#include \"Map.h\"\n#include \"data/Db.h\"\n  #  include <vector>\n");
  plant(root / "platform/Window.cpp",
        "#include <SDL.h>\n#include <ft2build.h>\n"
        "#include FT_FREETYPE_H\n");
  plant(root / "sonrel/Synth.cpp", "#include <fluidsynth.h>\n");
  plant(root / "app/Main.cpp", "#include \"scenes/GameMain.h\"\n// #include <SDL.h>\n");
  plant(root / "builder/MapWriter.cpp", "#include \"data/Db.h\"\n#include \"platform/Window.h\"\n");
  // Each of these breaks an arrow.
  plant(root / "data/Db.h", "#include <map>\n#include \"state/Party.h\"\n");
  plant(root / "state/Party.cpp", "#include \"scenes/Menu.h\"\n");
  plant(root / "media/deep/Board.cpp", "#include <SDL2/SDL_video.h>\n#include FT_GLYPH_H\n");
  plant(root / "resources/R.cpp", "#include \"media/Sheet.h\"\n");
  plant(root / "sonrel/Mixer.cpp", "#include \"platform/Stream.h\"\n");
  plant(root / "data/Movie.cpp", "#include <libavformat/avformat.h>\n");
  plant(root / "scenes/Test.cpp", "#include \"tests/Helper.h\"\n");
  plant(root / "state/Fixture.cpp", "#include \"builder/MapWriter.h\"\n");
  plant(root / "builder/Play.cpp", "#include \"state/Map.h\"\n#include \"tests/Helper.h\"\n");
  plant(root / "scenes/windows/Item.cpp",
        "#include \"scenes/windows/Base.h\"\n#include \"scenes/Field.h\"\n");

  const std::vector<std::string> faults = arrowFaults(root);
  EXPECT_THAT(
      faults,
      ::testing::UnorderedElementsAre(
          "data/Db.h:2 includes state/Party.h: data/ may not include state/",
          "state/Party.cpp:1 includes scenes/Menu.h: state/ may not include scenes/",
          "media/deep/Board.cpp:1 includes SDL2/SDL_video.h: only platform/ and sonrel/ use the "
          "outside libraries",
          "media/deep/Board.cpp:2 includes FT_GLYPH_H: only platform/ and sonrel/ use the "
          "outside libraries",
          "resources/R.cpp:1 includes media/Sheet.h: resources/ may not include media/",
          "sonrel/Mixer.cpp:1 includes platform/Stream.h: sonrel/ may not include platform/",
          "data/Movie.cpp:1 includes libavformat/avformat.h: only platform/ and sonrel/ use the "
          "outside libraries",
          "scenes/Test.cpp:1 includes tests/Helper.h: scenes/ may not include tests/",
          "state/Fixture.cpp:1 includes builder/MapWriter.h: state/ may not include builder/",
          "builder/Play.cpp:1 includes state/Map.h: builder/ may not include state/",
          "builder/Play.cpp:2 includes tests/Helper.h: builder/ may not include tests/",
          "scenes/windows/Item.cpp:2 includes scenes/Field.h: a window includes no scene"));
}

}  // namespace
