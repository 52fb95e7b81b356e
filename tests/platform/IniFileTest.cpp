/*
 * Checks the ini reader and writer against text held in memory and against files in a temporary
 * directory. Parsing is tolerant: lines that make no sense are passed over, and a lookup that
 * finds nothing usable returns the caller's default instead of failing. Names of sections and keys
 * match without regard to case, for reading and writing alike.
 */
#include "platform/IniFile.h"

#include <gtest/gtest.h>

#include <fstream>

#include "platform/GamePath.h"
#include "tests/fixtures/TempDir.h"

namespace {

using platform::IniFile;

TEST(IniFile, FindsSectionsAndKeysAsTheGameWroteThem) {
  // The text mixes the line ends \r\n, \n and a lone \r, and each of them must end a line: the
  // "[qlm_rt]" after "Key=other\r" is a section of its own.
  const std::string text =
      "junk without equals\r\n"
      "=no key\r\n"
      "[QLM_RT]\r\n"
      "GameTitle =  My Game  \r\n"
      "Quoted=\"  padded  \"\r\n"
      "Single='x'\r\n"
      "Lone=\"\r\n"
      "; FullPackageFlag=1\r\n"
      "Twice=first\r\n"
      "twice=second\r\n"
      "Empty=\r\n"
      "[Other]\n"
      "Key=other\r"
      "[qlm_rt]\n"
      "Later=ignored\n"
      "[\x83\x5D]\n"  // ゾ: its second byte is "]"
      "Key=dbcs";     // no newline at the end
  const IniFile ini(text);
  struct Case {
    const char* section;
    const char* key;
    const char* expected;
  } cases[] = {
      {"QLM_RT", "GameTitle", "My Game"},
      {"qlm_rt", "GAMETITLE", "My Game"},
      {"QLM_RT", "Quoted", "  padded  "},
      {"QLM_RT", "Single", "x"},
      {"QLM_RT", "Lone", "\""},
      {"QLM_RT", "FullPackageFlag", "default"},
      {"QLM_RT", "; FullPackageFlag", "default"},
      {"QLM_RT", "Twice", "first"},
      {"QLM_RT", "Empty", ""},
      {"QLM_RT", "Key", "default"},
      {"QLM_RT", "Later", "default"},
      {"Other", "Key", "other"},
      {"\x83\x5D", "Key", "dbcs"},
      {"Missing", "GameTitle", "default"},
  };
  // The first match wins for keys and for sections, so Twice gives "first" and Later, in the
  // second [qlm_rt], is not found. Blanks around a value go first and then one matching pair of
  // quotes, so blanks inside quotes survive and a lone quote stays. A key with an empty value
  // counts as found and gives "", not the default.
  for (const auto& c : cases)
    EXPECT_EQ(ini.readString(c.section, c.key, "default"), c.expected) << c.section << "/" << c.key;
}

TEST(IniFile, ReadsIntegersAndBooleans) {
  struct Case {
    const char* value;
    int32_t integer;  // read with default 99
    bool boolean;     // read with default false
  } cases[] = {
      {"12", 12, true},
      {"0", 0, false},
      {"-7", -7, true},
      {"+3", 3, true},
      {"0x1F", 31, true},
      {"0X10", 16, true},
      {"$ff", 255, true},
      {"0x0", 0, false},
      {"-$10", -16, true},
      {"$FFFFFFFF", -1, true},
      {"2147483647", 2147483647, true},
      {"-2147483648", INT32_MIN, true},
      {"2147483648", 99, false},
      {"$100000000", 99, false},
      {"99999999999999999999", 99, false},
      {"1e3", 99, false},
      {"12abc", 99, false},
      {"true", 99, false},
      {"0x", 99, false},
      {"$", 99, false},
      {"-", 99, false},
      {"", 99, false},
      {"1 2", 99, false},
  };
  // The whole value must be a number. Hexadecimal follows 0x or $ after an optional sign, so -$10
  // is -16, and it may fill 32 bits, so $FFFFFFFF is -1 while $100000000 is too long and gives 99.
  // Decimals must fit int32_t: 2147483648 gives 99 as well. As a boolean, a number other than 0 is
  // true, and the word "true" is no number.
  for (const auto& c : cases) {
    const IniFile ini("[s]\nk=" + std::string(c.value) + "\n");
    EXPECT_EQ(ini.readInteger("s", "k", 99), c.integer) << c.value;
    EXPECT_EQ(ini.readBool("s", "k", false), c.boolean) << c.value;
  }
  const IniFile empty("");
  EXPECT_TRUE(empty.readBool("s", "k", true));
  EXPECT_EQ(empty.readInteger("s", "k", -5), -5);
}

TEST(IniFile, LongLinesAndAMissingFileAreFine) {
  fixtures::TempDir dir;
  const std::string game = platform::toGameFolder(dir.path());
  // The file does not exist yet; opening it still gives an object that answers with defaults.
  EXPECT_EQ(IniFile::open(game + "QLM_RT.ini").readString("QLM_RT", "GameTitle", "Untitled"),
            "Untitled");
  const std::string longValue(200000, 'v');
  // The file's name differs in case from the one asked for. An overlong junk line comes before the
  // section, and the value ends with the file instead of a newline, so neither length may be cut.
  std::ofstream(dir.path() / "qlm_rt.INI", std::ios::binary)
      << std::string(100000, '#') << "\n[QLM_RT]\nGameTitle=" << longValue;
  EXPECT_EQ(IniFile::open(game + "QLM_RT.ini").readString("QLM_RT", "GameTitle", ""), longValue);
}

// The ini file of a game is read whole: a pipe in its place would block the start, a device
// would be read without end, a folder gave the stream library's own error.
TEST(IniFile, OneThatIsNoRegularFileReadsAsEmpty) {
  for (fixtures::NonFile kind : fixtures::kNonFiles) {
    fixtures::TempDir dir;
    fixtures::makeNonFile(kind, dir.path() / "QLM_RT.ini");
    const IniFile ini = IniFile::open(platform::toGameFolder(dir.path()) + "QLM_RT.ini");
    EXPECT_EQ(ini.text(), "") << fixtures::nonFileName(kind);
  }
}

TEST(IniFile, WritesKeysIntoTheirSection) {
  // Writing X replaces the line of x where it stands and takes the new spelling. The new key z
  // goes after the last key of its section, ahead of the blank line, and the missing section C is
  // added at the end.
  IniFile ini("[A]\nx=1\n\n[B]\ny=2\n");
  ini.writeString("a", "X", "10");
  ini.writeString("A", "z", "3");
  ini.writeString("C", "w", "4");
  EXPECT_EQ(ini.text(), "[A]\nX=10\nz=3\n\n[B]\ny=2\n[C]\nw=4\n");
  IniFile fresh;
  fresh.addSection("S");
  // Differs from the existing section only in case, so nothing is added.
  fresh.addSection("s");
  EXPECT_EQ(fresh.text(), "[S]\n");
}

}  // namespace
