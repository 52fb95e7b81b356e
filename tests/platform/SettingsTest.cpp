/*
 * Stores settings through platform::Settings in a throwaway config folder and compares the result
 * with the raw text of the file. The fixture points XDG_CONFIG_HOME into that folder, so a read or
 * write lands in a file that fileText can show byte for byte.
 */
#include "platform/Settings.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "tests/fixtures/ScopedEnv.h"
#include "tests/fixtures/TempDir.h"

namespace fs = std::filesystem;

namespace {

class SettingsTest : public ::testing::Test {
 protected:
  fixtures::TempDir dir;
  // Members are built in this order: dir has to exist before its path goes into the variable, and
  // the variable is put back before the folder is removed.
  fixtures::ScopedEnv config{"XDG_CONFIG_HOME", (dir.path() / "config").string()};
  const platform::Settings key{"Software\\KORVO\\QUILLMK"};
  fs::path file = dir.path() / "config" / "quillmark" / "registry.ini";

  std::string fileText() {
    std::ifstream in(file, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }
};

TEST_F(SettingsTest, TheKeyIsCreatedWhenMissing) {
  EXPECT_EQ(platform::settingsFile(), file);
  EXPECT_EQ(key.readString("RuntimePackagePath", "none"), "none");
  EXPECT_EQ(fileText(), "[Software\\KORVO\\QUILLMK]\n");
  key.readString("RuntimePackagePath", "");
  EXPECT_EQ(fileText(), "[Software\\KORVO\\QUILLMK]\n");
}

TEST_F(SettingsTest, ValuesAreUtf8InTheFileAndCodePage932ToTheGame) {
  // In code page 932 the first character is 83 5C, whose second byte equals a backslash, so
  // treating the text byte by byte would split it.
  key.writeString("RuntimePackagePath", "\\srv\\\x83\x5C\x83\x74\x83\x67\\");
  EXPECT_EQ(fileText(), "[Software\\KORVO\\QUILLMK]\nRuntimePackagePath=\\srv\\ソフト\\\n");
  EXPECT_EQ(key.readString("RuntimePackagePath", ""), "\\srv\\\x83\x5C\x83\x74\x83\x67\\");
  EXPECT_EQ(key.readString("Other", "d"), "d");
}

TEST_F(SettingsTest, EditsByHandTakeEffectAtOnce) {
  EXPECT_EQ(key.readString("RuntimePackagePath", ""), "");
  // The temporary stream closes at the end of the statement, so the text is on disk before the
  // next read.
  std::ofstream(file, std::ios::binary) << "[Other]\r\nRuntimePackagePath=wrong\r\n"
                                        << "[software\\korvo\\quillmk]\r\n"
                                        << "runtimepackagepath = /usr/share/rtp \r\n";
  EXPECT_EQ(key.readString("RuntimePackagePath", ""), "/usr/share/rtp");
  key.writeString("RuntimePackagePath", "/opt/rtp");
  EXPECT_EQ(key.readString("RuntimePackagePath", ""), "/opt/rtp");
  EXPECT_EQ(platform::Settings("Other").readString("RuntimePackagePath", ""), "wrong");
}

TEST_F(SettingsTest, AnUnwritableFolderReadsDefaultsAndRefusesWrites) {
  std::ofstream(dir.path() / "blocker") << "a file where a folder should be";
  fixtures::ScopedEnv blocked("XDG_CONFIG_HOME", (dir.path() / "blocker").string());
  EXPECT_EQ(key.readString("RuntimePackagePath", "d"), "d");
  EXPECT_THROW(key.writeString("RuntimePackagePath", "x"), std::runtime_error);
}

}  // namespace
