/*
 * Checks the path helpers on Shift_JIS paths with backslashes, where a two-byte character can end
 * in the byte 0x5C. The folder tests set up a home folder or environment variables first, so their
 * results do not depend on the machine's own folders.
 */
#include "data/CommonUtils.h"

#include <gtest/gtest.h>

#include "platform/Folders.h"
#include "platform/GamePath.h"
#include "tests/fixtures/GameBuilder.h"

namespace {

TEST(IsLatinLetter, OnlyAsciiLetters) {
  for (int byte = 0; byte < 256; ++byte) {
    const bool letter = (byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z');
    EXPECT_EQ(IsLatinLetter(static_cast<uint8_t>(byte)), letter) << byte;
  }
}

// The last byte alone does not tell whether a path ends in a backslash: after the lead byte 0x83 a
// 0x5C is the second half of a character, so 83 5C gets a backslash and 83 5C 5C does not.
TEST(AddTrailingDelimiter, AppendsUnlessASingleByteBackslashEndsThePath) {
  const std::pair<std::string, std::string> cases[] = {
      {"", "\\"},
      {"\\", "\\"},
      {"C:\\Game", "C:\\Game\\"},
      {"C:\\Game\\", "C:\\Game\\"},
      {"/usr/share/rtp/", "/usr/share/rtp/\\"},
      {"\\srv\\\x83\x5C", "\\srv\\\x83\x5C\\"},  // ソ ends in the byte 0x5C
      {"\\srv\\\x83\x5C\\", "\\srv\\\x83\x5C\\"},
      {"\\srv\\\x83\x5C\x95\x5C", "\\srv\\\x83\x5C\x95\x5C\\"},
      {"\\srv\\\x83", "\\srv\\\x83\\"},  // a lone lead byte at the end
  };
  for (const auto& [path, expected] : cases)
    EXPECT_EQ(AddTrailingDelimiter(path), expected) << path;
}

TEST(SpecialFolders, AreTheUserFoldersAsGameFolders) {
  fixtures::GameBuilder game;
  const std::string home = platform::toGameFolder(game.homeDir());
  EXPECT_EQ(GetDesktopFolder(), home + "Desktop\\");
  EXPECT_EQ(GetSpecialFolder(0), home + "Desktop\\");
  EXPECT_EQ(GetSpecialFolder(5), home + "Documents\\");
  EXPECT_EQ(GetPersonalFolder(), home + "Documents\\");
  // From here the variable replaces the Documents folder under home, and its value comes back as
  // Shift_JIS bytes.
  fixtures::ScopedEnv documents("XDG_DOCUMENTS_DIR", "/srv/ドキュメント");
  EXPECT_EQ(GetPersonalFolder(), "\\srv\\\x83\x68\x83\x4C\x83\x85\x83\x81\x83\x93\x83\x67\\");
  EXPECT_THROW(GetSpecialFolder(26), platform::EFolderError);
}

TEST(GetTempFolder, IsTheSystemsTemporaryFolderWithABackslash) {
  fixtures::ScopedEnv temp("TMPDIR", "/var/tmp");
  EXPECT_EQ(GetTempFolder(), "\\var\\tmp\\");
}

}  // namespace
