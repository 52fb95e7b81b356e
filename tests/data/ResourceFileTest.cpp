/*
 * Checks how an asset's name, folder and extension list become a path, along with the helpers for
 * the package path, the ini flag and the RIFF check. The search tries the game folder, then the
 * package; if both fail, a name that is not empty still gets a path in the game folder, which then
 * cannot be opened as an asset. GameBuilder sets up the folders for a test and points process-wide
 * settings such as GameFolder and HOME at them, restoring these when it goes out of scope, as the
 * last test checks.
 */
#include "data/ResourceFile.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>

#include "platform/GamePath.h"
#include "platform/Stream.h"
#include "tests/fixtures/GameBuilder.h"

namespace fs = std::filesystem;

namespace {

// One byte will do, as the search goes by which files exist and not by their contents.
const std::vector<uint8_t> kBytes{'x'};

enum class Where { Game, Package, Missing, Nothing };

// One row of the search table: the files to plant, the arguments of the search, and the answer
// split into a base folder, picked by where, and the rest of the path.
struct LookUp {
  const char* what;
  std::vector<const char*> gameFiles;
  std::vector<const char*> packageFiles;
  const char* name;
  const char* folder;
  TExtensionList extensions;
  Where where;
  const char* expected;  // after the game or package folder (a missing asset's in the game's)
};

TEST(FindResourceFile, GameFolderFirstThenPackageThenMissing) {
  // The folder outranks the extension, so the game's png beats the package's bmp. Within one
  // folder the order of the extension list decides, and a missing asset is answered with the first
  // extension. Matching ignores letter case, but the answer keeps the spelling asked for:
  // HERO1.PNG is found as Hero1.png. In the double-byte name, 5C is the second half of a character
  // and no separator.
  const LookUp cases[] = {
      {"game beats package",
       {"Title\\Logo.png"},
       {"Title\\Logo.bmp"},
       "Logo",
       "Title",
       ImageExtensions,
       Where::Game,
       "Title\\Logo.png"},
      {"mid beats wav",
       {"Music\\Town.wav", "Music\\Town.mid"},
       {},
       "Town",
       "Music",
       MusicExtensions,
       Where::Game,
       "Music\\Town.mid"},
      {"bmp beats png beats xyz",
       {"Picture\\A.xyz", "Picture\\A.png", "Picture\\A.bmp"},
       {},
       "A",
       "Picture",
       ImageExtensions,
       Where::Game,
       "Picture\\A.bmp"},
      {"package fills the gap",
       {"Sound\\Other.wav"},
       {"Sound\\Door.wav"},
       "Door",
       "Sound",
       SoundExtensions,
       Where::Package,
       "Sound\\Door.wav"},
      {"package order",
       {},
       {"Movie\\Intro.mpg", "Movie\\Intro.avi"},
       "Intro",
       "Movie",
       MovieExtensions,
       Where::Package,
       "Movie\\Intro.avi"},
      {"case of the disk",
       {"charset\\HERO1.PNG"},
       {},
       "Hero1",
       "CharSet",
       ImageExtensions,
       Where::Game,
       "CharSet\\Hero1.png"},
      {"double-byte name",
       {"FaceSet\\\x83\x5C\x83\x74\x83\x67.png"},
       {},
       "\x83\x5C\x83\x74\x83\x67",
       "FaceSet",
       ImageExtensions,
       Where::Game,
       "FaceSet\\\x83\x5C\x83\x74\x83\x67.png"},
      {"other folder does not count",
       {"Backdrop\\Logo.png"},
       {"Panorama\\Logo.png"},
       "Logo",
       "Title",
       ImageExtensions,
       Where::Missing,
       "Title\\Logo.bmp"},
      {"other kind does not count",
       {"Music\\Town.ogg"},
       {},
       "Town",
       "Music",
       MusicExtensions,
       Where::Missing,
       "Music\\Town.mid"},
      {"empty name",
       {"Title\\.png"},
       {"Title\\.png"},
       "",
       "Title",
       ImageExtensions,
       Where::Nothing,
       ""},
  };
  for (const auto& c : cases) {
    fixtures::GameBuilder game;
    for (const char* file : c.gameFiles) game.writeFile(file, kBytes);
    for (const char* file : c.packageFiles) game.writePackageFile(file, kBytes);
    // The package exists in every row, even where no file is put into it, so a miss is a miss in
    // both places.
    game.makeRuntimePackage();
    // Nothing has an empty base because an empty name is answered with an empty string, not with a
    // folder.
    const std::string base = c.where == Where::Package   ? game.makeRuntimePackage()
                             : c.where == Where::Nothing ? ""
                                                         : game.gameFolder();
    EXPECT_EQ(FindResourceFile(c.name, c.folder, c.extensions), base + c.expected) << c.what;
  }
}

TEST(FindResourceFile, AFolderNamedLikeTheAssetIsNoFile) {
  fixtures::GameBuilder game;
  // The folder carries the extension tried first, so the search has to pass over it to reach the
  // png.
  fs::create_directories(game.gameDir() / "Title" / "Logo.bmp");
  game.writeFile("Title\\Logo.png", kBytes);
  EXPECT_EQ(FindResourceFile("Logo", "Title", ImageExtensions),
            game.gameFolder() + "Title\\Logo.png");
}

// The current folder is whatever the player was started from; nothing there may stand in for
// a missing asset, with a package or without.
TEST(FindResourceFile, AMissingAssetIsNeverLookedForInTheCurrentFolder) {
  for (bool package : {false, true}) {
    fixtures::GameBuilder game;
    if (package) game.makeRuntimePackage();
    const fs::path elsewhere = game.root() / "Elsewhere";
    fs::create_directories(elsewhere / "Title");
    // Two baits: one where a path relative to the current folder would lead, and one for the bare
    // name without folder or extension.
    std::ofstream(elsewhere / "Title" / "Logo.png") << "x";
    std::ofstream(elsewhere / "Logo") << "x";
    const fs::path saved = fs::current_path();
    fs::current_path(elsewhere);
    const std::string found = FindResourceFile("Logo", "Title", ImageExtensions);
    // Opened while the other folder is still current, so a relative answer would find a bait and
    // not throw.
    EXPECT_THROW(TFileStream(found, TFileStream::fmOpenRead), EFOpenError) << found;
    // The current folder belongs to the whole process, so it is put back for whatever runs next.
    fs::current_path(saved);
    EXPECT_EQ(found, game.gameFolder() + "Title\\Logo.bmp") << package;
  }
}

// Names come from the game's data, which may be damaged or made to do harm: each of these would
// reach the file planted for it outside the asset folder, and each is a missing asset instead,
// in the game folder and in the package alike.
TEST(FindResourceFile, ANameThatLeadsOutOfTheFolderIsAMissingAsset) {
  fixtures::GameBuilder game;
  // One folder in two spellings, with the game's separators and with the system's, for the
  // absolute names in the list.
  const std::string outside = platform::toGameFolder(game.root()) + "outside\\";
  const std::string nativeOutside = (game.root() / "outside").string() + "/";
  // Both x.png and x are planted, since some names bring an extension of their own and others
  // would end early at a zero byte. The copies inside Picture make a hit there visible too: the
  // answer would name a file and not the bare folder.
  for (const char* file : {"x.png", "x"}) {
    game.writeFileAt(outside + file, kBytes);
    game.writeFile(std::string("Picture\\") + file, kBytes);
    game.writePackageFile(std::string("Picture\\") + file, kBytes);
  }
  game.writeFile("x.png", kBytes);
  // The zero byte is added as a std::string because a plain literal would end at it. Calls that
  // take C strings stop there too, so x.png, a zero byte and .bmp would open x.png.
  const std::string hostile[] = {
      "..\\..\\outside\\x",
      "../../outside/x",
      "..\\x",
      "Sub\\..\\..\\..\\outside\\x",
      "..\\..\\outside\\x.png" + std::string(1, '\0'),
      outside + "x",
      nativeOutside + "x",
      "/etc/passwd",
      "/etc/passwd" + std::string(1, '\0'),
      "\\etc\\passwd",
      "x.png" + std::string(1, '\0') + ".bmp",
      "x" + std::string(1, '\0'),
  };
  for (const std::string& name : hostile) {
    const std::string found = FindResourceFile(name, "Picture", ImageExtensions);
    // The name is left out of the answer altogether. What remains is the folder with its
    // backslash, unlike an ordinary miss, which ends in the name and the first extension.
    EXPECT_EQ(found, game.gameFolder() + "Picture\\") << name;
    EXPECT_THROW(TFileStream(found, TFileStream::fmOpenRead), EFOpenError) << name;
  }
}

TEST(FindResourceFile, NamesThatStayInsideAreLookedUp) {
  fixtures::GameBuilder game;
  // Two dots lead upwards only when they are a whole part of the path; in a..b and ..x they belong
  // to a name. A slash separates as well and stays as written in the answer. In the last name, 5C
  // follows the lead byte 83 and is part of that character.
  const std::pair<const char*, const char*> cases[] = {
      {"Sub\\Hero", "Picture\\Sub\\Hero.png"}, {"Sub/Hero", "Picture\\Sub/Hero.png"},
      {"a..b", "Picture\\a..b.png"},           {"..x", "Picture\\..x.png"},
      {"\x83\\", "Picture\\\x83\\.png"},
  };
  for (auto [name, file] : cases) {
    game.writeFile(file, kBytes);
    EXPECT_EQ(FindResourceFile(name, "Picture", ImageExtensions), game.gameFolder() + file) << name;
  }
}

// A pipe, a device or a folder in place of an asset is no file of the game: a pipe would block
// the player, a device be read without end. The package's own file is taken instead.
TEST(FindResourceFile, OnlyARegularFileIsAnAsset) {
  for (fixtures::NonFile kind : fixtures::kNonFiles) {
    fixtures::GameBuilder game;
    fs::create_directories(game.gameDir() / "Sound");
    fixtures::makeNonFile(kind, game.gameDir() / "Sound" / "Door.wav");
    // This is also the answer for a plain miss, wav being the first sound extension, so by itself
    // it does not show that the entry was passed over. The package file added next does, as it
    // would not be chosen if the game's entry counted.
    EXPECT_EQ(FindResourceFile("Door", "Sound", SoundExtensions),
              game.gameFolder() + "Sound\\Door.wav")
        << fixtures::nonFileName(kind);
    game.writePackageFile("Sound\\Door.wav", kBytes);
    EXPECT_EQ(FindResourceFile("Door", "Sound", SoundExtensions),
              game.makeRuntimePackage() + "Sound\\Door.wav")
        << fixtures::nonFileName(kind);
  }
}

TEST(FindResourceFile, AChangedPackagePathTakesEffectAtOnce) {
  fixtures::GameBuilder game;
  game.writePackageFile("System\\Skin.png", kBytes);
  EXPECT_EQ(FindResourceFile("Skin", "System", ImageExtensions),
            game.makeRuntimePackage() + "System\\Skin.png");
  fs::create_directories(game.root() / "Second" / "System");
  std::ofstream(game.root() / "Second" / "System" / "Skin.xyz") << "x";
  // Each search has to read the registry value anew: a path remembered from the first one would
  // still lead to Skin.png. The value has no closing backslash, so the answer shows one added.
  PackageRegistry.writeString("RuntimePackagePath", (game.root() / "Second").string());
  EXPECT_EQ(FindResourceFile("Skin", "System", ImageExtensions),
            (game.root() / "Second").string() + "\\System\\Skin.xyz");
}

TEST(GetRuntimePackagePath, AddsOneTrailingBackslash) {
  // An empty path stays empty, which is also what is read before a package is set up. In the last
  // row the closing 5C is the second byte of a character, so a separator is still added.
  const std::pair<const char*, const char*> cases[] = {
      {"", ""},
      {"/usr/share/rtp", "/usr/share/rtp\\"},
      {"\\usr\\share\\rtp\\", "\\usr\\share\\rtp\\"},
      {"\\srv\\\x83\x5C", "\\srv\\\x83\x5C\\"},
  };
  fixtures::GameBuilder game;
  for (auto [stored, expected] : cases) {
    PackageRegistry.writeString("RuntimePackagePath", stored);
    EXPECT_EQ(GetRuntimePackagePath(), expected) << stored;
  }
}

TEST(ReadFullPackageFlag, ReadsTheIniValueAsAnInteger) {
  // nullptr means no ini file at all. Section and key match in either letter case, 0x10 counts as
  // 16 and so as set, and text that is no number, such as true, reads as not set.
  const std::pair<const char*, bool> cases[] = {
      {nullptr, false},
      {"[QLM_RT]\r\nFullPackageFlag=1\r\n", true},
      {"[QLM_RT]\r\nFullPackageFlag=0\r\n", false},
      {"[qlm_rt]\nfullpackageflag=0x10", true},
      {"[QLM_RT]\nFullPackageFlag=$0\n", false},
      {"[QLM_RT]\nFullPackageFlag=true\n", false},
      {"[QLM_RT]\nGameTitle=x\n", false},
      {"[Other]\nFullPackageFlag=1\n", false},
  };
  for (auto [ini, expected] : cases) {
    fixtures::GameBuilder game;
    if (ini) game.writeText("QLM_RT.ini", ini);
    EXPECT_EQ(ReadFullPackageFlag(), expected) << (ini ? ini : "no ini");
  }
}

TEST(IsRiffFile, OnlyAFileStartingWithRiff) {
  // The first four bytes decide: RIFF alone is enough, RIF is too short, and riff fails because
  // the contents are compared with letter case. The path is not: music\song.WAV finds
  // Music\Song.wav.
  const std::pair<const char*, bool> cases[] = {
      {"RIFF\x24\0\0\0WAVE", true}, {"RIFF", true}, {"MThd\0\0\0\x06", false}, {"RIF", false},
      {"riff....", false},          {"", false},
  };
  fixtures::GameBuilder game;
  for (auto [bytes, expected] : cases) {
    game.writeText("Music\\Song.wav", bytes);
    EXPECT_EQ(IsRiffFile(game.gameFolder() + "music\\song.WAV"), expected) << bytes;
  }
  // A missing file and a folder both answer false instead of raising an error.
  EXPECT_FALSE(IsRiffFile(game.gameFolder() + "Music\\Missing.wav"));
  EXPECT_FALSE(IsRiffFile(game.gameFolder() + "Music"));
}

TEST(GameBuilder, SetsTheGameUpAndPutsEverythingBack) {
  const std::string before = GameFolder;
  const char* home = std::getenv("HOME");
  // getenv may return null, from which no std::string may be built. The text is copied because the
  // pointer need not survive a change of the variable.
  const std::string homeBefore = home ? home : "";
  {
    fixtures::GameBuilder game;
    EXPECT_EQ(GameFolder, game.gameFolder());
    EXPECT_EQ(game.gameFolder().back(), '\\');
    game.createAssetFolders();
    for (std::string_view folder : builder::kAssetFolders)
      EXPECT_TRUE(fs::is_directory(game.gameDir() / folder)) << folder;
    game.writeIni({{"FullPackageFlag", "1"}, {"GameTitle", "Test"}});
    EXPECT_TRUE(ReadFullPackageFlag());
    EXPECT_EQ(GetRuntimePackagePath(), "");
    const std::string package = game.makeRuntimePackage();
    EXPECT_EQ(GetRuntimePackagePath(), package);
    EXPECT_TRUE(fs::is_directory(game.root() / "Package"));
    EXPECT_EQ(std::string(std::getenv("HOME")), game.homeDir().string());
  }
  // The inner block has ended, so the builder's destructor has already run.
  EXPECT_EQ(GameFolder, before);
  EXPECT_EQ(std::string(std::getenv("HOME") ? std::getenv("HOME") : ""), homeBefore);
}

}  // namespace
