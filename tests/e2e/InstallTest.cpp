// The player installed as a packager installs it, into a prefix of its own, then played from
// there and from wherever the tree is moved, with nothing of the build folder to lean on.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "tests/fixtures/Shell.h"
#include "tests/fixtures/TempDir.h"

namespace {

namespace fs = std::filesystem;

using fixtures::quoted;
using fixtures::textOf;

const fs::path kBuild = QM_BINARY_DIR;
const fs::path kBinDir = QM_INSTALL_BINDIR;
const fs::path kLibraryDir = fs::path(QM_INSTALL_LIBDIR) / "quillmark";
const fs::path kGameDir = fs::path(QM_INSTALL_DATADIR) / "quillmark" / "sample-game";
const fs::path kEntry = fs::path(QM_INSTALL_DATADIR) / "applications" / "quillmark.desktop";
const fs::path kIcon = fs::path(QM_INSTALL_DATADIR) / "icons/hicolor/128x128/apps/quillmark.png";

// Every file under the folder, relative to it.
std::set<fs::path> filesUnder(const fs::path& folder) {
  std::set<fs::path> files;
  for (const auto& entry : fs::recursive_directory_iterator(folder)) {
    if (!entry.is_directory()) files.insert(entry.path().lexically_relative(folder));
  }
  return files;
}

struct Outcome {
  int status = -1;
  std::string out, err;
};

// Runs a shell command with its output and errors kept apart.
Outcome run(const fs::path& dir, const std::string& command) {
  const fs::path out = dir / "out.txt";
  const fs::path err = dir / "err.txt";
  const int status = std::system((command + " > " + quoted(out) + " 2> " + quoted(err)).c_str());
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, textOf(out), textOf(err)};
}

// Starts the player in the background, keeps what it has mapped after two seconds, then ends
// it with SIGTERM as a desktop session does and tells how it ended.
constexpr char kStartScript[] = R"(set -m
"$PLAYER" --game "$GAME" "" "" Window > "$LOG" 2>&1 &
pid=$!
sleep 2
cat /proc/$pid/maps > "$MAPS"
kill -TERM $pid
wait $pid
echo "status $?" >> "$LOG"
)";

// The prefix's name holds what an Exec line must escape.
class InstalledPlayer : public ::testing::Test {
 protected:
  InstalledPlayer() {
    std::ofstream(dir.path() / "start.sh") << kStartScript;
    const Outcome installed = run(dir.path(), quoted(QM_CMAKE_COMMAND) + " --install " +
                                                  quoted(kBuild) + " --prefix " + quoted(prefix));
    EXPECT_EQ(installed.status, 0) << installed.out << installed.err;
  }

  // The installed player in the tree under root: its help, then the installed sample game,
  // headless.
  void printsHelpAndPlaysFrom(const fs::path& root) {
    const Outcome help = run(dir.path(), "env -u DISPLAY -u WAYLAND_DISPLAY " +
                                             quoted(root / kBinDir / "quillmark") + " --help");
    EXPECT_EQ(help.status, 0) << help.err;
    EXPECT_TRUE(help.out.starts_with("Usage: quillmark [--game DIR]")) << help.out;
    const fs::path log = dir.path() / "log.txt";
    const fs::path maps = dir.path() / "maps.txt";
    const std::string command =
        "SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy HOME=" + quoted(dir.path()) +
        " XDG_CONFIG_HOME=" + quoted(dir.path() / "config") +
        " PLAYER=" + quoted(root / kBinDir / "quillmark") + " GAME=" + quoted(root / kGameDir) +
        " LOG=" + quoted(log) + " MAPS=" + quoted(maps) + " timeout 60 bash " +
        quoted(dir.path() / "start.sh");
    ASSERT_EQ(std::system(command.c_str()), 0) << textOf(log);
    // Nothing said on the way: no missing library, no sound turned off, no error.
    EXPECT_EQ(textOf(log), "status 0\n");
    // The sound library of this tree, not the one the build left beside its own player.
    const std::string mapped = textOf(maps);
    const std::string library = (root / kLibraryDir / "libsonrel.so").string();
    EXPECT_NE(mapped.find(library), std::string::npos) << library << " not in\n" << mapped;
    EXPECT_EQ(mapped.find(kBuild.string()), std::string::npos) << kBuild << " in\n" << mapped;
  }

  fixtures::TempDir dir;
  fs::path prefix = dir.path() / "my games $HOME";
};

TEST_F(InstalledPlayer, TheTreeHoldsThePlayersOwnFilesAndTheWholeSampleGame) {
  std::set<fs::path> expected{kBinDir / "quillmark", kLibraryDir / "libsonrel.so", kEntry, kIcon};
  for (const fs::path& file : filesUnder(kBuild / "sample-game")) {
    if (!file.filename().string().starts_with("Save")) expected.insert(kGameDir / file);
  }
  EXPECT_EQ(filesUnder(prefix), expected);

  struct stat player {};
  ASSERT_EQ(stat((prefix / kBinDir / "quillmark").c_str(), &player), 0);
  EXPECT_TRUE(player.st_mode & S_IXOTH);
  // The icon's folder names its size: the PNG header's width and height.
  const std::string png = textOf(prefix / kIcon);
  ASSERT_GE(png.size(), 24u);
  EXPECT_EQ(png.substr(16, 8), std::string("\0\0\0\x80\0\0\0\x80", 8));
}

TEST_F(InstalledPlayer, TheDesktopEntryIsValidAndPlaysTheInstalledSampleGameInAWindow) {
  const Outcome checked = run(dir.path(), "desktop-file-validate " + quoted(prefix / kEntry));
  EXPECT_EQ(checked.status, 0) << checked.out << checked.err;
  EXPECT_EQ(checked.out + checked.err, "");

  const std::string entry = textOf(prefix / kEntry);
  // Quoted for the space; "$" escaped once for the quotes and once for the file.
  const std::string root = dir.path().string() + "/my games \\\\$HOME";
  for (const std::string& line : std::vector<std::string>{
           "[Desktop Entry]\n", "\nType=Application\n", "\nName=Quillmark\n", "\nIcon=quillmark\n",
           "\nCategories=Game;RolePlaying;\n",
           "\nExec=\"" + root + "/" + kBinDir.string() + "/quillmark\" --game \"" + root + "/" +
               kGameDir.string() + "\" \"\" \"\" Window\n"}) {
    EXPECT_NE(entry.find(line), std::string::npos) << line << " in\n" << entry;
  }
}

TEST_F(InstalledPlayer, ItPrintsItsHelpAndPlaysFromItsTreeAndFromWhereTheTreeIsMoved) {
  printsHelpAndPlaysFrom(prefix);
  const fs::path moved = dir.path() / "moved";
  fs::rename(prefix, moved);
  printsHelpAndPlaysFrom(moved);
}

}  // namespace
