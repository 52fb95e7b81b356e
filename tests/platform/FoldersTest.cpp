/*
 * Checks where the platform layer finds the user's folders, the temporary folder and the running
 * program, and which paths it calls read-only. Each test starts with HOME pointing into a
 * temporary directory of its own and the XDG variables unset, so the settings of the machine
 * cannot leak in. A test then writes a user-dirs.dirs file or overrides more variables and asks
 * again. Answers have to follow the environment as it stands at each call, since several tests
 * change it between two calls.
 */
#include "platform/Folders.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <optional>

#include "platform/GamePath.h"
#include "tests/fixtures/ScopedEnv.h"
#include "tests/fixtures/TempDir.h"

namespace fs = std::filesystem;
using fixtures::ScopedEnv;

namespace {

class FoldersTest : public ::testing::Test {
 protected:
  fixtures::TempDir dir;
  // Built from dir and used by homeEnv, so the order of these three members matters. The folder
  // itself does not exist until writeUserDirs creates it.
  fs::path home = dir.path() / "home";
  ScopedEnv homeEnv{"HOME", home.string()};
  ScopedEnv config{"XDG_CONFIG_HOME", std::nullopt};
  ScopedEnv documents{"XDG_DOCUMENTS_DIR", std::nullopt};
  ScopedEnv desktop{"XDG_DESKTOP_DIR", std::nullopt};

  void writeUserDirs(const std::string& text) {
    fs::create_directories(home / ".config");
    std::ofstream(home / ".config" / "user-dirs.dirs") << text;
  }
};

TEST_F(FoldersTest, UserFoldersFallBackToTheHomeFolder) {
  EXPECT_EQ(platform::documentsFolder(), home / "Documents");
  EXPECT_EQ(platform::desktopFolder(), home / "Desktop");
  EXPECT_EQ(platform::configFolder(), home / ".config");
}

TEST_F(FoldersTest, UserDirsFileNamesTheFolders) {
  writeUserDirs(
      "# written by xdg-user-dirs-update\n"
      "XDG_DESKTOP_DIR_OLD=\"/wrong\"\n"
      "XDG_DESKTOP_DIR=\"$HOME/Schreibtisch\"\r\n"
      "XDG_DOCUMENTS_DIR=\"/srv/docs\"\n");
  EXPECT_EQ(platform::desktopFolder(), home / "Schreibtisch");
  EXPECT_EQ(platform::documentsFolder(), fs::path("/srv/docs"));
  // The file still names /srv/docs here; a variable set directly wins over it.
  ScopedEnv direct("XDG_DOCUMENTS_DIR", "/mnt/papers");
  EXPECT_EQ(platform::documentsFolder(), fs::path("/mnt/papers"));
}

TEST_F(FoldersTest, MalformedUserDirsEntriesAreSkipped) {
  // Four broken entries: no quotes, a relative path, an opening quote alone, and a name without a
  // value. With none usable, the lookup falls back to the home folder.
  writeUserDirs(
      "XDG_DOCUMENTS_DIR=$HOME/unquoted\nXDG_DOCUMENTS_DIR=\"relative\"\n"
      "XDG_DOCUMENTS_DIR=\"\nXDG_DOCUMENTS_DIR");
  EXPECT_EQ(platform::documentsFolder(), home / "Documents");
}

TEST_F(FoldersTest, ConfigAndTempFoldersFollowTheEnvironment) {
  {
    ScopedEnv relative("XDG_CONFIG_HOME", "relative/config");
    EXPECT_EQ(platform::configFolder(), home / ".config");
  }
  ScopedEnv absolute("XDG_CONFIG_HOME", "/etc/xdg-test");
  EXPECT_EQ(platform::configFolder(), fs::path("/etc/xdg-test"));
  ScopedEnv temp("TMPDIR", "/var/tmp");
  EXPECT_EQ(platform::tempFolder(), fs::path("/var/tmp"));
  ScopedEnv noTemp("TMPDIR", std::nullopt);
  EXPECT_EQ(platform::tempFolder(), fs::path("/tmp"));
}

TEST_F(FoldersTest, ExecutablePathIsThisProgram) {
  const fs::path exe = platform::executablePath();
  EXPECT_TRUE(exe.is_absolute());
  EXPECT_EQ(exe.filename(), "tests_platform");
}

TEST_F(FoldersTest, ReadOnlyMeansNoWritePermissionOrNoFile) {
  const fs::path writable = dir.path() / "Game.bin";
  const fs::path locked = dir.path() / "Locked.bin";
  const fs::path lockedFolder = dir.path() / "Locked";
  std::ofstream(writable) << "x";
  std::ofstream(locked) << "x";
  fs::create_directories(lockedFolder);
  chmod(locked.c_str(), 0444);
  chmod(lockedFolder.c_str(), 0555);
  const std::string base = platform::toGameFolder(dir.path());
  // The lower-case name has to find Game.bin: a path taken literally would count as missing and so
  // as read-only.
  EXPECT_FALSE(platform::isReadOnly(base + "game.bin"));
  EXPECT_FALSE(platform::isReadOnly(base));
  EXPECT_TRUE(platform::isReadOnly(base + "Locked.bin"));
  EXPECT_TRUE(platform::isReadOnly(base + "Locked\\"));
  EXPECT_TRUE(platform::isReadOnly(base + "Missing.bin"));
  chmod(lockedFolder.c_str(), 0755);
}

}  // namespace
