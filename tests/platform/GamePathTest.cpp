/*
 * Checks the translation between game paths, which use backslashes, code page 932 bytes and names
 * in any case, and native UTF-8 paths on a file system that tells case apart. The fixture creates
 * files under native names in a temporary directory, then asks for them through base plus a game
 * path and compares the result with the native spelling. The last tests run the file operations
 * through the same translation.
 */
#include "platform/GamePath.h"

#include <gtest/gtest.h>

#include <fstream>

#include "tests/fixtures/TempDir.h"

namespace fs = std::filesystem;

namespace {

void touch(const fs::path& file) {
  fs::create_directories(file.parent_path());
  std::ofstream(file) << "x";
}

fs::path u8(const char* text) {
  return fs::path(std::string(text));
}

class GamePathTest : public ::testing::Test {
 protected:
  fixtures::TempDir dir;
  // Needs dir, so it is declared after it. It ends in a backslash, which lets tests append a
  // relative game path directly.
  std::string base = platform::toGameFolder(dir.path());

  std::string resolve(const std::string& gamePath) { return platform::nativePath(base + gamePath); }
  std::string native(const char* relative) { return (dir.path() / u8(relative)).string(); }
};

TEST_F(GamePathTest, GameFolderOfANativeFolderEndsInABackslash) {
  EXPECT_EQ(platform::toGameFolder("/home/ann/My Game"), "\\home\\ann\\My Game\\");
  EXPECT_EQ(platform::toGameFolder("/"), "\\");
  // The first character is the bytes 0x83 0x5C, so its second byte equals a backslash without
  // being a separator.
  EXPECT_EQ(platform::toGamePath(u8("/srv/ソフト")), "\\srv\\\x83\x5C\x83\x74\x83\x67");
}

TEST_F(GamePathTest, ResolvesComponentsWithoutRegardToCase) {
  for (const char* file : {"title/LOGO.PNG", "Music/Town.mid", "ソフト/表/Map0001.qmu", "ア.txt",
                           "josé/Save01.qsd", "Dup/A.txt", "Dup/a.txt"})
    touch(dir.path() / u8(file));
  struct Case {
    std::string gamePath;
    const char* expected;
  } cases[] = {
      {"Title\\Logo.png", "title/LOGO.PNG"},
      {"TITLE/logo.png", "title/LOGO.PNG"},
      {"Music\\Town.mid", "Music/Town.mid"},
      {"music\\\\.\\town.MID", "Music/Town.mid"},
      {"Music\\..\\Title\\LOGO.png", "Music/../title/LOGO.PNG"},
      // Both second bytes are 0x5C: neither is a separator.
      {"\x83\x5C\x83\x74\x83\x67\\\x95\x5C\\map0001.QMU", "ソフト/表/Map0001.qmu"},
      // ヂ must not find ア: the second byte 0x61 is no letter to fold.
      {"\x83\x61.txt", "ヂ.txt"},
      // A native name code page 932 cannot hold is found through its game path.
      {"jos?\\save01.qsd", "josé/Save01.qsd"},
      {"Dup\\a.txt", "Dup/a.txt"},
      {"Dup\\A.TXT", "Dup/A.txt"},
      {"Missing\\Logo.png", "Missing/Logo.png"},
      {"title\\Missing\\logo.png", "title/Missing/logo.png"},
  };
  // An exact name wins over one that differs in case, which is why Dup\a.txt and Dup\A.TXT find
  // different files. A component that is not found stays as written: title\Missing\logo.png keeps
  // the real title and only has its separators turned. Doubled separators and "." drop out, while
  // ".." is kept.
  for (const auto& c : cases) EXPECT_EQ(resolve(c.gamePath), native(c.expected)) << c.gamePath;
}

TEST_F(GamePathTest, OddNamesResolveWithoutHarm) {
  EXPECT_EQ(platform::nativePath(""), "");
  EXPECT_EQ(platform::nativePath("\\"), "/");
  EXPECT_EQ(platform::nativePath("a\\b"), "a/b");
  EXPECT_EQ(platform::nativePath("\\..\\..\\x"), "/../../x");
  EXPECT_EQ(platform::nativePath("C:\\Game\\x"), "C:/Game/x");
  // A lead byte followed by a backslash forms one character; a lone lead byte is kept apart.
  EXPECT_EQ(resolve("\x83\\"), native("ソ"));
  // With no second byte to follow, the lead byte becomes U+FFFD, which is EF BF BD in UTF-8.
  EXPECT_EQ(resolve("x\x83"), native("x\xEF\xBF\xBD"));
  // The explicit length keeps the zero byte inside the string; it must not cut the path short.
  EXPECT_EQ(platform::nativePath(std::string("a\0b", 3)), std::string("a\0b", 3));
}

TEST_F(GamePathTest, FileExistsOnlyForFiles) {
  touch(dir.path() / "Title" / "Logo.png");
  EXPECT_TRUE(platform::fileExists(base + "title\\logo.png"));
  EXPECT_FALSE(platform::fileExists(base + "Title"));
  EXPECT_FALSE(platform::fileExists(base + "Title\\Other.png"));
}

TEST_F(GamePathTest, CreatesFoldersAndDeletesFiles) {
  fs::create_directories(dir.path() / "saves");
  // Saves has to land in the existing saves folder instead of creating a second one beside it;
  // only My Game is new.
  ASSERT_TRUE(platform::createFolders(base + "Saves\\My Game\\"));
  EXPECT_TRUE(fs::is_directory(dir.path() / "saves" / "My Game"));
  touch(dir.path() / "saves" / "My Game" / "Save01.qsd");
  EXPECT_TRUE(platform::deleteFile(base + "SAVES\\my game\\save01.qsd"));
  EXPECT_FALSE(platform::deleteFile(base + "SAVES\\my game\\save01.qsd"));
  touch(dir.path() / "file");
  // A regular file stands where a parent folder is needed, so the failure comes back as false.
  EXPECT_FALSE(platform::createFolders(base + "file\\sub"));
}

}  // namespace
