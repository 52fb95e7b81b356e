/*
 * Tests the game's central state object: music and sound requests, overrides laid over database
 * values, switches and variables, the save record and the message face. RecordingSonrel captures
 * the calls to the sound library, so a test clears that list after its setup and compares what
 * follows. An override equal to the database's value is kept as unset, and its getter then answers
 * from the database. The record tests turn the object into bytes and load them into a new or
 * cleared one, and FaceTest writes a sheet whose pixel values tell which cell was taken.
 */
#include "state/QGD_System.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "builder/DatabaseBuilder.h"
#include "builder/ImageWriter.h"
#include "data/QD_System.h"
#include "platform/Stream.h"
#include "tests/fixtures/GameBuilder.h"
#include "tests/fixtures/GameState.h"
#include "tests/fixtures/HeadlessHost.h"
#include "tests/fixtures/RecordBytes.h"
#include "tests/fixtures/RecordingSonrel.h"

namespace {

using fixtures::hexBytes;
using fixtures::recordBytes;
using testing::ElementsAre;

// Returns the record it fills, so a test can pass it straight to a setter and still compare the
// same object afterwards.
TQelMusic& music(TQelMusic& record, const std::string& name, int32_t fadeIn, int32_t volume,
                 int32_t tempo, int32_t balance) {
  record.FName = name;
  record.FFadeIn = fadeIn;
  record.FVolume = volume;
  record.FTempo = tempo;
  record.FBalance = balance;
  return record;
}

class SystemTest : public testing::Test {
 protected:
  // Building the game state may already reach the sound library; clearing here lets each test
  // start with an empty call list.
  SystemTest() { sonrel.clear(); }

  TQelgSystem& system() { return *GameSystem; }

  // Declared before the state so that it is in place while the state is built and is destroyed
  // after it.
  fixtures::RecordingSonrel sonrel;
  fixtures::GameState state;
};

// ---- Music and sound ----

TEST_F(SystemTest, PlayMusicRestartsOnlyWhenForcedStoppedOrAnotherPiece) {
  struct Case {
    const char* name;
    bool stopFirst;  // fade out before asking again
    const char* request;
    bool force;
    std::vector<std::string> calls;
  };
  // Volume, speed and balance are sent in every case, even for silence. A fade-in is sent only
  // together with a play call, so asking for the piece already playing changes its sound without
  // starting it over.
  const std::vector<Case> cases = {
      {"same piece",
       false,
       "Town",
       false,
       {"SonrelSetMusicVolume(70)", "SonrelSetMusicSpeed(110)", "SonrelSetMusicPanpot(40)"}},
      {"another piece",
       false,
       "Field",
       false,
       {"SonrelPlayMusic(Music/Field.mid)", "SonrelFadeInMusic(500)", "SonrelSetMusicVolume(70)",
        "SonrelSetMusicSpeed(110)", "SonrelSetMusicPanpot(40)"}},
      {"after a fade-out",
       true,
       "Town",
       false,
       {"SonrelPlayMusic(Music/Town.mid)", "SonrelFadeInMusic(500)", "SonrelSetMusicVolume(70)",
        "SonrelSetMusicSpeed(110)", "SonrelSetMusicPanpot(40)"}},
      {"forced",
       false,
       "Town",
       true,
       {"SonrelPlayMusic(Music/Town.mid)", "SonrelFadeInMusic(500)", "SonrelSetMusicVolume(70)",
        "SonrelSetMusicSpeed(110)", "SonrelSetMusicPanpot(40)"}},
      {"silence",
       false,
       "(OFF)",
       false,
       {"SonrelStopMusic()", "SonrelSetMusicVolume(70)", "SonrelSetMusicSpeed(110)",
        "SonrelSetMusicPanpot(40)"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TQelMusic first, request;
    // Each round first puts Town back with other settings, because the previous case may have left
    // another piece or silence. The calls this causes are cleared before the request under test.
    system().PlayMusic(music(first, "Town", 0, 100, 100, 50), false);
    if (c.stopFirst) system().FadeOutMusic(1000);
    sonrel.clear();
    system().PlayMusic(music(request, c.request, 500, 70, 110, 40), c.force);
    EXPECT_EQ(sonrel.commands(), c.calls);
    // The request becomes the current record even when the piece was not restarted, and it ends
    // the stopped state left by a fade-out.
    EXPECT_TRUE(system().FCurrentMusic.SameAs(request));
    EXPECT_FALSE(system().FMusicStopped);
  }
}

TEST_F(SystemTest, FadeOutAndStopMarkTheMusicStoppedAndKeepTheCurrentRecord) {
  TQelMusic town;
  system().PlayMusic(music(town, "Town", 0, 100, 100, 50), false);
  sonrel.clear();
  system().FadeOutMusic(800);
  system().FadeOutMusic(900);  // already stopped: nothing
  EXPECT_THAT(sonrel.commands(), ElementsAre("SonrelFadeOutMusic(800)"));
  EXPECT_EQ(system().FCurrentMusic.FName, "Town");
  // Unlike a second fade-out, StopMusic still reaches the library when the music is already marked
  // as stopped.
  system().StopMusic();
  EXPECT_THAT(sonrel.commands(), ElementsAre("SonrelFadeOutMusic(800)", "SonrelStopMusic()"));
  EXPECT_TRUE(system().FMusicStopped);
}

TEST_F(SystemTest, PlayMusicRestartsTheFrameClock) {
  fixtures::HeadlessHost host;
  host.draw.SetFrameRate(60);
  host.draw.ResetTiming();
  host.backend.advance(1000);
  // Makes sure there is lag to remove: at a frame rate of 60, advancing the clock by 1000 must
  // leave more than 50. Otherwise the final check for 0 would prove nothing.
  ASSERT_GT(host.draw.GetLag(), 50);
  TQelMusic town;
  system().PlayMusic(music(town, "Town", 0, 100, 100, 50), false);
  EXPECT_EQ(host.draw.GetLag(), 0);
}

TEST_F(SystemTest, PlaySoundSkipsSilence) {
  TQelSound sound;
  // For a sound, (OFF) makes no call at all, whereas the same name given as music stops what is
  // playing.
  sound.FName = "(OFF)";
  system().PlaySound(sound);
  sound.FName = "Door";
  sound.FVolume = 80;
  sound.FTempo = 120;
  sound.FBalance = 30;
  system().PlaySound(sound);
  EXPECT_THAT(sonrel.commands(), ElementsAre("SonrelPlaySoundEx(Sound/Door.wav, 80, 120, 30)"));
}

TEST_F(SystemTest, ClearReservesTheFourEffectiveWindowSounds) {
  // A different name in each of the twelve slots makes a wrong slot visible in the calls.
  for (int i = 0; i < 12; ++i) DbSystem->FSounds[i]->FName = "Db" + std::to_string(i);
  TQelSound own;
  own.FName = "OwnDecision";
  system().SetDecisionSound(own);
  // SetDecisionSound itself cancels and reserves files, and those calls must not be counted below.
  sonrel.clear();
  system().ReserveSystemSounds();
  EXPECT_THAT(
      sonrel.commands(),
      ElementsAre("SonrelReserveSound(Sound/Db0.wav)", "SonrelReserveSound(Sound/OwnDecision.wav)",
                  "SonrelReserveSound(Sound/Db2.wav)", "SonrelReserveSound(Sound/Db3.wav)"));
}

// ---- Overrides ----

TEST_F(SystemTest, MusicOverrideEqualToTheDatabaseIsDropped) {
  TQelMusic& database = *DbSystem->FMusic[1];
  music(database, "Battle1", 0, 100, 100, 50);
  TQelMusic value;
  system().SetBattleMusic(music(value, "Battle1", 0, 100, 100, 50));
  // The address is compared, not the contents: the getter must hand out the database's own record,
  // since an equal copy would miss later changes to the database.
  EXPECT_EQ(&system().GetBattleMusic(), &database);
  EXPECT_TRUE(system().FMusicOverrides[1].FName.empty());

  // One differing field, the tempo of 120, is enough to keep the whole record as an override.
  system().SetBattleMusic(music(value, "Battle1", 0, 100, 120, 50));
  EXPECT_NE(&system().GetBattleMusic(), &database);
  EXPECT_TRUE(system().GetBattleMusic().SameAs(value));
  // Back to the database's values: only the name is emptied.
  system().SetBattleMusic(music(value, "Battle1", 0, 100, 100, 50));
  EXPECT_EQ(&system().GetBattleMusic(), &database);
  // The tempo of 120 is left over from the dropped override. Code reading FMusicOverrides directly
  // must therefore look at the name first, because an empty one means the other fields do not
  // count.
  EXPECT_EQ(system().FMusicOverrides[1].FTempo, 120);
}

TEST_F(SystemTest, EachMusicGetterReadsItsOwnDatabaseRecord) {
  TQelgSystem& s = system();
  const std::vector<TQelMusic*> effective = {
      &s.GetTitleMusic(),    &s.GetBattleMusic(),   &s.GetVictoryMusic(),  &s.GetInnMusic(),
      &s.GetVehicle1Music(), &s.GetVehicle2Music(), &s.GetVehicle3Music(), &s.GetGameOverMusic()};
  // The list above follows the database order, slots 0 to 7. Pointers are compared because records
  // with equal contents would hide a getter that reads the wrong slot.
  for (int i = 0; i < 8; ++i) EXPECT_EQ(effective[i], DbSystem->FMusic[i].get());
}

TEST_F(SystemTest, WindowSoundSettersSwapTheReservedFile) {
  DbSystem->FSounds[0]->FName = "Cursor";
  DbSystem->FSounds[11]->FName = "Item";
  TQelSound own;
  own.FName = "Click";
  // The cursor sound is one of the four kept reserved, so its old file is cancelled and the new
  // one reserved. The item sound in slot 11 is not, so changing it makes no call.
  system().SetCursorSound(own);
  own.FName = "Gulp";
  system().SetItemSound(own);
  EXPECT_THAT(sonrel.commands(), ElementsAre("SonrelCancelSound(Sound/Cursor.wav)",
                                             "SonrelReserveSound(Sound/Click.wav)"));
  EXPECT_EQ(system().GetItemSound().FName, "Gulp");
}

TEST_F(SystemTest, TransitionsStore255ForTheDatabaseValue) {
  DbSystem->FTransitions = {3, 4, 5, 6, 7, 8};
  // 3 is what the database already has in slot 0, so the unset marker 255 is stored in its place.
  system().SetTeleportEraseTransition(3);
  EXPECT_EQ(system().FTransitions[0], 255);
  system().SetTeleportEraseTransition(9);
  EXPECT_EQ(system().GetTeleportEraseTransition(), 9);
  // Passing 255 itself removes the override of 9, and the database's 3 shows again.
  system().SetTeleportEraseTransition(255);
  EXPECT_EQ(system().GetTeleportEraseTransition(), 3);
  // The erase transition of the battle's end has its own slot and must keep showing the database's
  // 7.
  system().SetBattleEndShowTransition(1);
  EXPECT_EQ(system().GetBattleEndShowTransition(), 1);
  EXPECT_EQ(system().GetBattleEndEraseTransition(), 7);
}

TEST_F(SystemTest, SystemGraphicOverrideKeptWhileAnyOfTheThreeDiffers) {
  DbSystem->FSystemGraphicName = "";
  DbSystem->FFontSelector = 0;
  // Name and second value match the database but the font selector does not, so the override is
  // stored. The graphic actually loaded still follows the name alone, which is why it keeps the
  // database's selector.
  system().SetSystemGraphic("", 0, 1);
  EXPECT_EQ(system().FFontSelector, 1);
  EXPECT_EQ(system().FSystemGraphic->FFontSelector, 0);  // the name is empty: the database's
  system().SetSystemGraphic("", 0, 0);
  EXPECT_EQ(system().FFontSelector, 0);
  EXPECT_TRUE(system().FSystemGraphicName.empty());
}

TEST(SystemGraphic, OverrideSkinIsLoadedWithItsTilingAndFont) {
  fixtures::GameBuilder game;
  // The file must exist before SetSystemGraphic, which loads the skin at once. All its pixels have
  // palette index 1, so a 1 in the first row shows that this picture was read.
  game.writeFile("System\\Own.png",
                 builder::encodePng(builder::makeIndexed(160, 80, {{0, 0, 0}, {9, 9, 9}},
                                                         [](int, int) { return 1; })));
  fixtures::RecordingSonrel sonrel;
  fixtures::GameState state;
  GameSystem->SetSystemGraphic("Own", 1, 1);
  EXPECT_EQ(GameSystem->GetSystemGraphicName(), "Own");
  EXPECT_EQ(GameSystem->FSystemGraphic->FTiling, 1);
  EXPECT_EQ(GameSystem->FSystemGraphic->FFontSelector, 1);
  EXPECT_EQ(GameSystem->FSystemGraphic->FSkin->ScanLine(0)[0], 1);
}

// ---- Switches and variables ----

TEST_F(SystemTest, SwitchesAndVariablesGrowToTheNumberWritten) {
  // Numbers start at 1, so a write to 0 is ignored and does not grow the list.
  system().SetSwitch(0, 1);
  EXPECT_EQ(system().SwitchCount(), 0);
  system().SetVariableCount(10);
  system().SetVariable(3, -7);
  // Growing from 10 to 50 keeps the -7 already stored and fills the new cells with 0.
  system().SetVariable(50, 7);
  EXPECT_EQ(system().VariableCount(), 50);
  EXPECT_EQ(system().GetVariable(3), -7);
  EXPECT_EQ(system().GetVariable(11), 0);
  EXPECT_EQ(system().GetVariable(50), 7);
  // Reading past the end gives 0 and, unlike writing, leaves the count at 50.
  EXPECT_EQ(system().GetVariable(51), 0);
  EXPECT_EQ(system().VariableCount(), 50);
  system().SetSwitch(4, 1);
  EXPECT_TRUE(system().GetSwitch(4));
  EXPECT_FALSE(system().GetSwitch(3));
  EXPECT_FALSE(system().GetSwitch(-1));
  EXPECT_EQ(system().SwitchCount(), 4);
}

TEST_F(SystemTest, WritesBeyondTheMaximumNumberAreIgnored) {
  system().SetSwitch(TQelgSystem::kMaxSwitchCount + 1, 1);
  // Growing to the number written would mean a list of about two thousand million cells here, so
  // numbers above the maximum have to be refused first. The maximum itself is still accepted, as
  // the last two lines show.
  system().SetVariable(0x7FFFFFFF, 1);
  EXPECT_EQ(system().SwitchCount(), 0);
  EXPECT_EQ(system().VariableCount(), 0);
  system().SetVariable(TQelgSystem::kMaxVariableCount, 5);
  EXPECT_EQ(system().GetVariable(TQelgSystem::kMaxVariableCount), 5);
}

// ---- Save record ----

TEST_F(SystemTest, ClearedRecordBytes) {
  const std::string emptyMusic = "03 01 00 00 ";
  const std::string offMusic = "08 01 05 28 4F 46 46 29 00 ";
  const auto id = [](int value) {
    // Just large enough for two hex digits, the space and the terminating zero: 71 becomes "47 ".
    char hex[4];
    std::snprintf(hex, sizeof hex, "%02X ", value);
    return std::string(hex);
  };
  // The scene, the two empty blocks, the twelve musics (current, before vehicle, before battle
  // and memorized silent, the overrides unset), the twelve sounds, the six transitions.
  std::string expected = "01 01 00 20 00 22 00 ";
  // Ids 75 to 78 are the four silent records; the other eight of this range have an empty name.
  for (int i = 71; i <= 82; ++i) expected += id(i) + (i >= 75 && i <= 78 ? offMusic : emptyMusic);
  for (int i = 91; i <= 102; ++i) expected += id(i) + emptyMusic;
  for (int i = 111; i <= 116; ++i) expected += id(i) + "01 FF ";
  expected += "00";
  EXPECT_EQ(recordBytes(system()), hexBytes(expected));
}

TEST_F(SystemTest, SavedRecordReadsBackEqual) {
  system().FScene = kSceneMenu;
  system().FFrameCounter = 123456;
  system().SetSwitch(3, 1);
  system().SetVariable(2, -99);
  // Its four bytes all differ, so a wrong byte order in the variable block would change the value
  // read back.
  system().SetVariable(5, 0x12345678);
  system().FMessagePosition = 0;
  system().FMessageAvoidHero = 0;
  system().FShowFace = 1;
  system().FMusicStopped = 1;
  music(system().FMemorizedMusic, "Cave", 10, 20, 30, 40);
  system().FSoundOverrides[7].FName = "Hit";
  system().FTransitions[2] = 4;
  system().FSaveAllowed = 0;
  system().FBattleBackdrop = "Grass";
  system().FSaveCount = 3;
  system().FLastSaveSlot = 15;
  const std::vector<uint8_t> bytes = recordBytes(system());

  // A separate object is loaded, so nothing can match merely because it was still there from
  // before the save.
  TQelgSystem loaded;
  fixtures::loadRecord(loaded, bytes);
  EXPECT_EQ(recordBytes(loaded), bytes);
  EXPECT_EQ(loaded.GetVariable(5), 0x12345678);
  EXPECT_EQ(loaded.VariableCount(), 5);
  EXPECT_TRUE(loaded.GetSwitch(3));
}

TEST_F(SystemTest, OneByteChunksOfAnotherLengthAreSkipped) {
  TQelgSystem loaded;
  // The scene comes with two bytes and the first transition with none. Both keep their defaults,
  // and the reader must still step over them by their stated length to find the second
  // transition's 7.
  fixtures::loadRecord(loaded, hexBytes("01 02 03 03 6F 00 70 01 07 00"));
  EXPECT_EQ(loaded.FScene, 0);
  EXPECT_EQ(loaded.FTransitions[0], 255);
  EXPECT_EQ(loaded.FTransitions[1], 7);
}

TEST_F(SystemTest, CountsFollowTheBlocksOfADamagedRecord) {
  struct Case {
    const char* name;
    const char* bytes;
    int32_t switches;
    int32_t variables;
  };
  // The blocks decide the counts, and a stated count cannot raise them. A variable takes four
  // bytes, so a block that ends inside the second one yields a single variable.
  const Case cases[] = {
      {"counts above the blocks", "1F 02 81 00 20 03 01 00 01 21 01 64 22 04 05 00 00 00 00", 3, 1},
      {"counts without blocks", "1F 04 87 FF FF 7F 21 01 50 00", 0, 0},
      {"a variable block cut inside a cell", "21 01 02 22 06 01 00 00 00 02 00 00", 0, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TQelgSystem loaded;
    fixtures::loadRecord(loaded, hexBytes(c.bytes));
    EXPECT_EQ(loaded.SwitchCount(), c.switches);
    EXPECT_EQ(loaded.VariableCount(), c.variables);
    EXPECT_FALSE(loaded.GetSwitch(100));
    EXPECT_EQ(loaded.GetVariable(100), 0);
    // Writing just past the corrected count shows that the lists still grow properly after a
    // damaged load.
    loaded.SetSwitch(c.switches + 1, 1);
    loaded.SetVariable(c.variables + 1, 9);
    EXPECT_TRUE(loaded.GetSwitch(c.switches + 1));
    EXPECT_EQ(loaded.GetVariable(c.variables + 1), 9);
  }
}

// ---- Face ----

class FaceTest : public testing::Test {
 protected:
  FaceTest() {
    // Each 48 x 48 cell of a 4 x 4 sheet is filled with its own index + 1, and its left
    // column with 100 to show the mirror.
    std::vector<BitmapColor> palette(256);
    game.writeFile("FaceSet\\Faces.png",
                   builder::encodePng(builder::makeIndexed(192, 192, palette, [](int x, int y) {
                     // Cell 5 lies in row 1, column 1 and gets 1 * 4 + 1 + 1 = 6. The division
                     // comes first, so y / 48 * 4 is the row number times four.
                     return x % 48 == 0 ? 100 : y / 48 * 4 + x / 48 + 1;
                   })));
  }

  fixtures::GameBuilder game;
  fixtures::RecordingSonrel sonrel;
  fixtures::GameState state;
};

TEST_F(FaceTest, CellIsTakenByIndexAndMirrored) {
  GameSystem->FFaceName = "Faces";
  GameSystem->FFaceIndex = 5;
  GameSystem->LoadFaceGraphic();
  // This reference is used again after the second load, so LoadFaceGraphic must refill the same
  // sheet object and not replace it.
  const TCaldraSheet& sheet = *GameSystem->FFaceSheet;
  EXPECT_EQ(sheet.FWidth, 48);
  EXPECT_TRUE(sheet.FTransparent);
  EXPECT_EQ(sheet.ScanLine(0)[0], 100);
  EXPECT_EQ(sheet.ScanLine(47)[47], 6);
  GameSystem->FFaceFlip = 1;
  GameSystem->LoadFaceGraphic();
  EXPECT_EQ(sheet.ScanLine(0)[0], 6);
  EXPECT_EQ(sheet.ScanLine(0)[47], 100);
  // Loading a face does not show it; visibility follows FShowFace alone.
  EXPECT_TRUE(GameSystem->FShowFace == 0 && !GameSystem->IsFaceVisible());
  GameSystem->FShowFace = 1;
  EXPECT_TRUE(GameSystem->IsFaceVisible());
}

TEST_F(FaceTest, EmptyNameClearsAndAMissingFileRaises) {
  GameSystem->FFaceName = "Faces";
  GameSystem->LoadFaceGraphic();
  GameSystem->FFaceName.clear();
  GameSystem->LoadFaceGraphic();
  // No pixel of the sheet has the value 0, so finding it means the old face was wiped and not
  // merely left in place.
  EXPECT_EQ(GameSystem->FFaceSheet->ScanLine(0)[0], 0);
  GameSystem->FFaceName = "Nobody";
  EXPECT_FALSE(fixtures::raisedMessage([] { GameSystem->LoadFaceGraphic(); }).empty());
}

TEST_F(FaceTest, LoadingTheRecordReloadsTheFace) {
  GameSystem->FFaceName = "Faces";
  GameSystem->FFaceIndex = 15;
  const std::vector<uint8_t> bytes = recordBytes(*GameSystem);
  GameSystem->Clear();
  fixtures::loadRecord(*GameSystem, bytes);
  // Index 15 is row 3, column 3: 3 * 4 + 3 + 1 = 16. The sheet was cleared before, so loading the
  // record must itself have fetched the picture again.
  EXPECT_EQ(GameSystem->FFaceSheet->ScanLine(10)[10], 16);
}

TEST_F(FaceTest, FarIndexLoadsNothingInsteadOfOverflowing) {
  GameSystem->FFaceName = "Faces";
  // Divided by 4 for its row and multiplied by the cell size of 48, this index exceeds 32 bits, so
  // it has to be turned down before any pixel position is worked out.
  GameSystem->FFaceIndex = 0x7FFFFFFF;
  GameSystem->LoadFaceGraphic();
  EXPECT_EQ(GameSystem->FFaceSheet->ScanLine(0)[0], 0);
}

}  // namespace
