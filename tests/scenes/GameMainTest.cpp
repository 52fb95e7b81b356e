/*
 * Starts the whole program headless on a freshly written sample game and checks what a player or
 * the editor would see. The fixture writes the game folder; a test then queues keys at clock
 * times, builds the form from a command line and lets it run, for a number of frames or to its
 * end. Results are read from the globals, the backend's recorded pictures and error boxes, and the
 * recorded sound calls. Those globals are valid only while the form lives, so tests read game
 * state before it goes out of scope.
 */
#include "scenes/GameMain.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <iterator>
#include <utility>
#include <vector>

#include "builder/DatabaseBuilder.h"
#include "builder/SampleDatabase.h"
#include "builder/SampleGameWriter.h"
#include "data/DataBaseObj.h"
#include "data/QD_Map.h"
#include "data/QD_MapTree.h"
#include "data/QD_MonGroup.h"
#include "data/QD_Monster.h"
#include "data/QD_System.h"
#include "media/CaldraDraw.h"
#include "media/MultiInput.h"
#include "media/SonrelBinding.h"
#include "platform/HeadlessBackend.h"
#include "scenes/QS_Field.h"
#include "scenes/SceneLink.h"
#include "scenes/windows/QS_MessageWindow.h"
#include "state/QGD_SaveData.h"
#include "state/QGD_System.h"
#include "state/RunFlags.h"
#include "state/actors/QGD_PartyInfo.h"
#include "state/actors/QGD_Player.h"
#include "state/world/QGD_Party.h"
#include "tests/fixtures/GameBuilder.h"
#include "tests/fixtures/GameState.h"
#include "tests/fixtures/HeadlessRunner.h"
#include "tests/fixtures/RecordingSonrel.h"
#include "tests/fixtures/ScopedGlobal.h"

// The program's start-up, its command line and the frame loop, run headless on the sample game.

namespace {

namespace lantern = builder::lantern;
namespace sample = builder::sample;

// Parse takes the arguments as main does, so a program name has to fill index 0; without it the
// first real argument would be taken for the name.
TGameCommandLine commandLine(std::vector<const char*> arguments) {
  arguments.insert(arguments.begin(), "quillmark");
  return TGameCommandLine::Parse(static_cast<int>(arguments.size()), arguments.data());
}

class SampleGameRun : public ::testing::Test {
 protected:
  // The database lives only while the constructor writes the game, so a form built later has to
  // load everything from the folder.
  SampleGameRun() {
    TQelDataBase database;
    lantern::writeSampleGame(game, database);
  }
  // The player on the sample game in a window, with these arguments after "--game DIR".
  TGameCommandLine playing(std::vector<const char*> arguments) {
    // The argument list holds a bare pointer into this string, so the string must stay unchanged
    // until the line is parsed.
    folder = game.gameDir().string();
    arguments.insert(arguments.begin(), {"--game", folder.c_str()});
    return commandLine(arguments);
  }
  // A key tapped at that time of the clock, as a player presses it.
  static void tapOn(platform::HeadlessBackend& on, uint32_t time, platform::Key key) {
    on.press(time, key);
    // At sixty frames a second, 50 ms spans about three frames, so a poll falls inside the tap.
    on.release(time + 50, key);
  }
  void tap(uint32_t time, platform::Key key) { tapOn(backend, time, key); }
  // The start script's keys: New Game, then the hero's name.
  static void startNewGame(platform::HeadlessBackend& on) {
    // Scripts count frames while the backend counts milliseconds: a press at frame 120 goes in at
    // 120 * 1000 / 60 = 2000 ms.
    for (const fixtures::KeyPress& press : fixtures::parseInputScript(lantern::kStartScript))
      tapOn(on, static_cast<uint32_t>(press.frame * 1000 / 60), press.key);
  }
  // New Game on the title, once it shows.
  void chooseNewGame(uint32_t time = kTitleShown) { tap(time, platform::Key::Return); }

  // The title of a test play is up by then.
  static constexpr uint32_t kTitleShown = 800;
  fixtures::GameBuilder game;
  fixtures::RecordingSonrel sound;
  // Forms are locals of the test bodies, so they are destroyed before this backend, the sound
  // recorder and the game folder they work with.
  platform::HeadlessBackend backend;
  std::string folder;
};

bool black(const platform::HeadlessBackend::Presented& shot) {
  return std::all_of(shot.board.begin(), shot.board.end(),
                     [](uint16_t pixel) { return pixel == 0; });
}

// A set of arguments with the run flags and the screen mode expected from it.
struct FlagCase {
  std::vector<const char*> arguments;
  bool battleTest, testPlay, showLogos, showTitle;
  TScreenMode mode;
};

TEST_F(SampleGameRun, TheCommandLineSetsTheRunFlags) {
  // The words count only in their exact case: "battletest" and "kpdrmota" leave a plain start.
  // BattleTest also turns the test play on, and an empty second argument keeps the title, while
  // either mode drops the logos.
  const std::vector<FlagCase> cases = {
      {{}, false, false, true, true, smFullScreen},
      {{"KPDRMOTA", "HideTitle", "Window"}, false, true, false, false, smWindow},
      {{"BattleTest", "", "Window", "1"}, true, true, false, true, smWindow},
      {{"battletest", "hidetitle", "window"}, false, false, true, true, smFullScreen},
      {{"kpdrmota"}, false, false, true, true, smFullScreen},
  };
  for (const FlagCase& flags : cases) {
    const std::string name = flags.arguments.empty() ? "none" : flags.arguments[0];
    {
      // The inner block destroys the form before the checks below, which need the flags already
      // put back.
      TFormQelGameMain form(backend, playing(flags.arguments));
      EXPECT_EQ(BattleTestMode, flags.battleTest) << name;
      EXPECT_EQ(TestPlayMode, flags.testPlay) << name;
      EXPECT_EQ(ShowLogos, flags.showLogos) << name;
      EXPECT_EQ(ShowTitle, flags.showTitle) << name;
      EXPECT_EQ(form.Draw().GetScreenMode(), flags.mode) << name;
      EXPECT_EQ(backend.title(), "Lantern Vale") << name;
    }
    // The flags go with the form: a plain start again.
    EXPECT_FALSE(BattleTestMode) << name;
    EXPECT_FALSE(TestPlayMode) << name;
    EXPECT_TRUE(ShowLogos) << name;
    EXPECT_TRUE(ShowTitle) << name;
  }
}

TEST_F(SampleGameRun, TheFormLeavesNoGlobalPointingAtWhatItFreed) {
  // A function instead of a stored list, because the globals have to be read again after the form
  // is gone; a list filled once would still hold the old pointers.
  const auto globals = [] {
    return std::vector<std::pair<const char*, const void*>>{
        {"GameDraw", GameDraw},       {"GameInput", GameInput},
        {"MapTree", MapTree},         {"CurrentMapData", CurrentMapData},
        {"DbSystem", DbSystem},       {"GameSaveData", GameSaveData},
        {"GameParty", GameParty},     {"GamePartyLink", GamePartyLink},
        {"MessagePool", MessagePool}, {"MessageWindow", MessageWindow},
        {"GameScenes", GameScenes},   {"FieldScene", FieldScene}};
  };
  {
    TFormQelGameMain form(backend, playing({"KPDRMOTA", "HideTitle", "Window"}));
    ASSERT_TRUE(form.Run(10));
    for (const auto& [name, pointer] : globals()) EXPECT_NE(pointer, nullptr) << name;
    EXPECT_EQ(GameDraw, &form.Draw());
  }
  // The form's destructor has run by now, so a pointer left set here would be dangling.
  for (const auto& [name, pointer] : globals()) EXPECT_EQ(pointer, nullptr) << name;
}

TEST(GameCommandLine, TheGameOptionIsTakenOffBeforeThePositionalArguments) {
  // The option stands in the middle on purpose: with "--game" and its folder taken out, HideTitle
  // moves up to position 2. Position 3 is then past the end and reads as an empty string.
  const TGameCommandLine line = commandLine({"KPDRMOTA", "--game", "/games/vale", "HideTitle"});
  EXPECT_EQ(line.FGameFolder, "/games/vale");
  EXPECT_EQ(line.Argument(1), "KPDRMOTA");
  EXPECT_EQ(line.Argument(2), "HideTitle");
  EXPECT_EQ(line.Argument(3), "");
  EXPECT_EQ(commandLine({"Window"}).FGameFolder, "");
}

// A set of arguments with the help flag, the mistake text and the words left over as positional
// arguments.
struct OptionCase {
  std::vector<const char*> arguments;
  bool help;
  std::string mistake;
  std::vector<std::string> positional;
};

TEST(GameCommandLine, HelpAndOptionsItDoesNotKnowAreToldApartFromThePositionalWords) {
  // An unknown option is reported but not kept among the positional words, and of two the first is
  // the one told: "-x", "--y" gives "unknown option -x". Help does not stop the parsing, so the
  // words around "-h" are still collected.
  const std::vector<OptionCase> cases = {
      {{"--help"}, true, "", {}},
      {{"KPDRMOTA", "-h", "Window"}, true, "", {"KPDRMOTA", "Window"}},
      {{"--fullscreen", "Window"}, false, "unknown option --fullscreen", {"Window"}},
      {{"-x", "--y"}, false, "unknown option -x", {}},
      {{"Window", "--game"}, false, "--game needs the game folder after it", {"Window"}},
      // A negative monster group is the battle test's to refuse, and "-" or "" a plain word.
      {{"BattleTest", "-", "", "-3"}, false, "", {"BattleTest", "-", "", "-3"}},
  };
  for (const OptionCase& option : cases) {
    const TGameCommandLine line = commandLine(option.arguments);
    const std::string name = option.arguments[0];
    EXPECT_EQ(line.FHelp, option.help) << name;
    EXPECT_EQ(line.FMistake, option.mistake) << name;
    EXPECT_EQ(line.FArguments, option.positional) << name;
  }
}

TEST_F(SampleGameRun, ATestPlayStartsANewGameOnTheStartMap) {
  // Keys are queued with their clock times before the form runs, since Run does not return to the
  // test until its frames are done.
  startNewGame(backend);
  TFormQelGameMain form(backend, playing({"KPDRMOTA", "HideTitle", "Window"}));
  ASSERT_TRUE(form.Run(200));
  EXPECT_EQ(form.FFrames, 200);
  EXPECT_EQ(GameSystem->FScene, kSceneField);
  EXPECT_EQ(GameParty->FMapId, lantern::kVillageMap);
  EXPECT_EQ(GameParty->FX, lantern::kStartX);
  EXPECT_EQ(GameParty->FY, lantern::kStartY);
  EXPECT_EQ(GameFolderName, "Game");
  EXPECT_GT(backend.presentCount(), 60u);
  // Closing leaves the screen black.
  EXPECT_TRUE(black(backend.presents().back()));
}

TEST_F(SampleGameRun, ASaveOfTheSampleGameLoadsBackRecordByRecord) {
  // The clock gives the same value at every call, so a time taken from it cannot make two
  // snapshots differ.
  const fixtures::ScopedGlobal<std::function<double()>> clock(SaveClock, [] { return 46000.25; });
  chooseNewGame();
  TFormQelGameMain form(backend, playing({"KPDRMOTA", "HideTitle", "Window"}));
  ASSERT_TRUE(form.Run(120));
  const auto saved = fixtures::saveChunks();
  ASSERT_TRUE(GameSaveData->SaveGame(1));
  // Variable, gold and position are all moved away from the saved state, and the check that the
  // chunks now differ makes sure a load that did nothing could not pass.
  GameSystem->SetVariable(lantern::kBellVariable, 42);
  GamePartyInfo->AddGold(500);
  GameParty->SetPosition(lantern::kFieldMap, 5, 5);
  ASSERT_NE(fixtures::saveChunks(), saved);
  ASSERT_TRUE(GameSaveData->LoadGame(1));
  const auto loaded = fixtures::saveChunks();
  // Comparing chunk by chunk names the record that differs; at() raises if the load lost one
  // altogether.
  for (const auto& [id, bytes] : saved) EXPECT_EQ(loaded.at(id), bytes) << "chunk " << id;
}

TEST_F(SampleGameRun, WhatTheShopAndTheMenuChangeIsInTheGameAndSurvivesASaveAndALoad) {
  const fixtures::ScopedGlobal<std::function<double()>> clock(SaveClock, [] { return 46000.5; });
  // The welcome; up to Oswin: three potions bought, one sold, his goodbye read; then from the
  // menu the shield is taken off.
  fixtures::RunnerBackend runner(
      fixtures::parseInputScript(lantern::afterTheStart(
          "120 enter\n150 enter\n180 enter\n210 enter\n"
          "260 up 15\n290 left 55\n360 up 1\n380 enter\n420 enter\n440 enter\n460 right\n"
          "470 right\n480 enter\n540 escape\n560 down\n570 enter\n590 enter\n610 enter\n"
          "670 escape\n690 escape\n730 enter\n760 escape\n780 down\n790 down\n800 enter\n"
          "820 enter\n840 down\n850 enter\n870 enter\n890 escape\n910 escape\n")),
      lantern::kPlayFrom + 970);
  // The villagers who wander keep out of the way in every run.
  TGameCommandLine line = playing({"KPDRMOTA", "HideTitle", "Window"});
  line.FSeed = 1;
  TFormQelGameMain form(runner, line);
  ASSERT_TRUE(form.Run());
  ASSERT_EQ(GameSystem->FScene, kSceneField);
  // Checked twice, before the save and after the load. Three potions bought and one sold at half
  // price leave two potions and the start gold less three prices plus half a price; the shield
  // taken off is in the bag and equipment slot 1 is empty.
  const auto changed = [] {
    TQelgPlayerItem& rowan = GamePlayer->GetHero(sample::kAlex);
    EXPECT_EQ(GamePartyInfo->FGold,
              lantern::kStartGold - 3 * lantern::kPotionPrice + lantern::kPotionPrice / 2);
    EXPECT_EQ(GamePartyInfo->GetItemCount(sample::kPotion), 2);
    EXPECT_EQ(GamePartyInfo->GetItemCount(sample::kShield), 1);
    EXPECT_EQ(rowan.GetEquipment(1), 0);
  };
  changed();
  const auto saved = fixtures::saveChunks();
  ASSERT_TRUE(GameSaveData->SaveGame(1));
  GamePartyInfo->AddGold(500);
  // Putting the shield back on undoes what the menu did, so the second check passes only if the
  // load restores the empty slot and the shield in the bag.
  GamePlayer->GetHero(sample::kAlex).Equip(1, sample::kShield);
  ASSERT_TRUE(GameSaveData->LoadGame(1));
  changed();
  EXPECT_EQ(fixtures::saveChunks(), saved);
}

TEST_F(SampleGameRun, F12HeldKeepsTheScreenBlackThenTheGameStartsAgain) {
  chooseNewGame();
  // F12 is down from 3000 to 4000 ms. The title needs its 800 ms again after the release, so the
  // second New Game is pressed at 4800 ms, shortly before the 300 frames end at about 5000 ms.
  backend.press(3000, platform::Key::F12);
  backend.release(4000, platform::Key::F12);
  chooseNewGame(4000 + kTitleShown);
  // The test looks back over the pictures of the reset after the run, so the backend must keep
  // more of them than 300 frames produce.
  backend.setCaptureLimit(1000);
  TFormQelGameMain form(backend, playing({"KPDRMOTA", "HideTitle", "Window"}));
  ASSERT_TRUE(form.Run(300));
  // The frame counter starts again with the game.
  EXPECT_LT(GameSystem->FFrameCounter, form.FFrames - 50);
  EXPECT_EQ(GameParty->FX, lantern::kStartX);
  bool seenDuringReset = false;
  for (const platform::HeadlessBackend::Presented& shot : backend.presents()) {
    // The black stretch is expected to outlast the key by twenty frames: 20 * 1000 / 60 gives 333
    // ms, so pictures from 3000 up to 4332 ms are checked.
    if (shot.time < 3000 || shot.time >= 4000 + 20 * 1000 / 60) continue;
    seenDuringReset = true;
    EXPECT_TRUE(black(shot)) << shot.time;
  }
  // Without this the test would pass even if no picture fell inside the stretch.
  EXPECT_TRUE(seenDuringReset);
}

// The calls that close and reopen the wave output, in order.
std::vector<std::string> waveCalls(const fixtures::RecordingSonrel& sound) {
  // A recorded call counts when it begins with one of the names, and only the name is kept, so the
  // lists compare equal whatever arguments follow it.
  std::vector<std::string> calls;
  for (const std::string& call : sound.commands()) {
    for (const char* name : {"SonrelTermWave", "SonrelInitWave"})
      if (call.rfind(name, 0) == 0) calls.emplace_back(name);
  }
  return calls;
}

// Counts the presented pictures that carried a movie image, which is how the tests tell that a
// movie was really shown.
size_t moviePictures(const platform::HeadlessBackend& backend) {
  return static_cast<size_t>(std::count_if(
      backend.presents().begin(), backend.presents().end(),
      [](const platform::HeadlessBackend::Presented& shot) { return shot.movie.width > 0; }));
}

TEST_F(SampleGameRun, TheIntroMoviePlaysWithItsSoundWhileTheWaveOutputIsClosed) {
  startNewGame(backend);
  TFormQelGameMain form(backend, playing({"KPDRMOTA", "HideTitle", "Window"}));
  ASSERT_TRUE(form.Run(300));
  // Forty-five pictures over three seconds of sound make fifteen a second. The sound length may be
  // off by 2400 sample frames, and the peak check rules out a track of silence.
  EXPECT_EQ(moviePictures(backend), 45u);
  EXPECT_NEAR(double(backend.movieSoundFrames()), 3.0 * platform::kMovieSoundRate, 2400);
  EXPECT_GT(backend.movieSoundPeak(), 1000);
  // The first call opens the output at start-up; the other two close it for the movie and open it
  // again afterwards.
  const std::vector<std::string> expected = {"SonrelInitWave", "SonrelTermWave", "SonrelInitWave"};
  EXPECT_EQ(waveCalls(sound), expected);
  // The welcome goes on after it.
  EXPECT_TRUE(MessageWindow->IsVisible());
}

TEST_F(SampleGameRun, ABrokenIntroMovieEndsTheGameWithItsErrorAndACutOneJustEnds) {
  std::ifstream in(game.gameDir() / "Movie" / "Intro.avi", std::ios::binary);
  const std::vector<uint8_t> whole{std::istreambuf_iterator<char>(in), {}};
  // A file that could not be read would leave this empty, and the cut case would then test
  // nothing; the check stops the test first.
  ASSERT_GT(whole.size(), 1000u);
  // The garbage is no movie at all and must end the run with the decoder's error. The cut one is
  // the first half of the real file, which plays as far as it goes and lets the game carry on.
  const struct {
    const char* name;
    std::vector<uint8_t> bytes;
    const char* error;  // nullptr: the game goes on
  } cases[] = {
      {"garbage", std::vector<uint8_t>(5000, 0x5a),
       "DirectShow Error(Invalid data found when processing input)"},
      {"cut", std::vector<uint8_t>(whole.begin(), whole.begin() + long(whole.size() / 2)), nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    game.writeFile("Movie\\Intro.avi", c.bytes);
    // Each case gets its own backend, so the error boxes and pictures counted below are its own.
    // The sound recorder is shared by the cases and therefore cleared.
    platform::HeadlessBackend local;
    startNewGame(local);
    sound.clear();
    TFormQelGameMain form(local, playing({"KPDRMOTA", "HideTitle", "Window"}));
    EXPECT_EQ(form.Run(300), c.error == nullptr);
    if (c.error != nullptr) {
      ASSERT_EQ(local.errorBoxes().size(), 1u);
      EXPECT_EQ(local.errorBoxes()[0].text, c.error);
      EXPECT_EQ(moviePictures(local), 0u);
    } else {
      EXPECT_TRUE(local.errorBoxes().empty());
      EXPECT_GT(moviePictures(local), 0u);
      // More than none but fewer than the full 45: the movie began and stopped early.
      EXPECT_LT(moviePictures(local), 45u);
    }
    // The wave output was reopened after the movie either way.
    const std::vector<std::string> expected = {"SonrelInitWave", "SonrelTermWave",
                                               "SonrelInitWave"};
    EXPECT_EQ(waveCalls(sound), expected);
  }
}

TEST_F(SampleGameRun, ABattleTestWithABadGroupEndsWithTheErrorBox) {
  // Neither an empty string nor a word is a group number, and "3x" shows that leading digits are
  // not enough.
  for (const char* group : {"", "x", "3x"}) {
    TFormQelGameMain form(backend, playing({"BattleTest", "", "Window", group}));
    EXPECT_FALSE(form.Run()) << group;
    // The backend is shared by the three runs and keeps their boxes, so the latest one is the one
    // to read.
    ASSERT_FALSE(backend.errorBoxes().empty());
    EXPECT_EQ(backend.errorBoxes().back().text, "Invalid Monsters Group") << group;
  }
}

TEST_F(SampleGameRun, ABattleTestSetsUpTheTestPartyAndEndsWithTheBattle) {
  {
    // The edits go through the Db globals and reach the program only because writeDatabase puts
    // them in the folder before the form is built.
    TQelDataBase database;
    lantern::writeSampleGame(game, database);
    TQelTestPlayerItem& brin = *DbSystem->FTestParty->GetOrAdd(1);
    brin.FHero = sample::kBrin;
    brin.FLevel = 7;
    // Only slot 0 is filled; the zeros leave the other four slots empty.
    brin.FEquipment = {sample::kSword, 0, 0, 0, 0};
    TQelTestPlayerItem& cora = *DbSystem->FTestParty->GetOrAdd(2);
    cora.FHero = sample::kCora;
    cora.FLevel = 2;
    // A group whose only monster stays hidden: the battle is won at once.
    DbMonster->GetOrAdd(1);
    TQelMonGroupMonster& monsters = DbMonGroup->GetOrAdd(1)->FMonsters;
    // Emptying the group first makes sure the hidden monster added next is its only one.
    monsters.Clear();
    TQelMonGroupMonsterItem& placed = *monsters.GetOrAdd(1);
    placed.FMonster = 1;
    placed.FHidden = 1;
    builder::writeDatabase(game, database);
  }
  // Decision now and then, for the victory message.
  for (uint32_t time = 1000; time < 20000; time += 250) {
    // When the message will show is not known beforehand, so a tap comes every 250 ms from 1000 to
    // 19750 ms; the release after 40 ms makes each one a new press.
    backend.press(time, platform::Key::Return);
    backend.release(time + 40, platform::Key::Return);
  }
  TFormQelGameMain form(backend, playing({"BattleTest", "", "Window", "1"}));
  // Run has no frame limit here, so it returns only when the battle's end closes the program.
  EXPECT_TRUE(form.Run());
  EXPECT_TRUE(backend.errorBoxes().empty());
  // The battle ran, waited for the decision on its victory message, and its end closed the
  // program.
  EXPECT_EQ(GameSystem->FScene, kSceneGameOver);
  // No key comes before 1000 ms, so ending later than that shows the battle waited for a decision;
  // ending before 20000 shows that one of the taps answered it.
  EXPECT_GE(backend.ticks(), 1000u);
  EXPECT_LT(backend.ticks(), 20000u);
  EXPECT_GT(backend.presentCount(), 60u);
  ASSERT_EQ(GamePartyInfo->GetMemberCount(), 2);
  TQelgPlayerItem& first = *GamePartyInfo->GetMember(0);
  EXPECT_EQ(GamePartyInfo->GetMemberId(0), sample::kBrin);
  EXPECT_EQ(first.GetLevel(), 7);
  EXPECT_EQ(first.GetEquipment(0), sample::kSword);
  // The member starts with full hit points for level 7, not those of a lower level.
  EXPECT_EQ(first.FHp, first.GetMaxHp());
  EXPECT_EQ(GamePartyInfo->GetMember(1)->GetLevel(), 2);
  EXPECT_EQ(GamePartyInfo->GetItemCount(sample::kElixir), 99);
  EXPECT_EQ(GamePartyInfo->GetItemCount(sample::kPotion), 0);
}

TEST_F(SampleGameRun, WithoutTheRuntimePackageTheProgramStopsWithItsMessage) {
  // This ini replaces the sample game's and holds nothing but the title, so the start-up stops
  // with exit code 1 and a single box.
  game.writeIni({{"GameTitle", "Lantern Vale"}});
  EXPECT_EQ(ProgramMainBlock(backend, playing({"KPDRMOTA", "HideTitle", "Window"}), 10), 1);
  ASSERT_EQ(backend.errorBoxes().size(), 1u);
  EXPECT_EQ(backend.errorBoxes()[0].caption, "Quillmark");
  EXPECT_EQ(backend.errorBoxes()[0].text, "Quillmark Runtime Package Setup");
}

TEST_F(SampleGameRun, AGameFolderThatIsNotThereIsRefusedBeforeAnything) {
  const std::string missing = (game.root() / "NoSuchGame").string();
  EXPECT_EQ(ProgramMainBlock(backend, commandLine({"--game", missing.c_str()}), 10), 1);
  // A missing folder gives exit code 1 without an error box, unlike the folder in the next test,
  // which exists but holds no game.
  EXPECT_TRUE(backend.errorBoxes().empty());
}

TEST_F(SampleGameRun, AFolderWithoutAGameIsToldWithTheWayToPlayAnother) {
  const std::filesystem::path empty = game.root() / "Built";
  std::filesystem::create_directories(empty);
  ::testing::internal::CaptureStderr();
  // The refusal is told twice: on the error stream, with the folder's name and the option to use,
  // and in the box.
  EXPECT_FALSE(ProgramStartChecks(backend, commandLine({"--game", empty.c_str()})));
  const std::string said = ::testing::internal::GetCapturedStderr();
  EXPECT_NE(said.find("No game in " + empty.string()), std::string::npos) << said;
  EXPECT_NE(said.find("--game DIR plays the game in folder DIR"), std::string::npos) << said;
  ASSERT_EQ(backend.errorBoxes().size(), 1u) << "the box comes all the same";
  EXPECT_EQ(backend.errorBoxes()[0].text, "Quillmark Runtime Package Setup");

  ::testing::internal::CaptureStderr();
  // The same checks on the real game folder must pass and print nothing, so the hint appears only
  // when it is needed.
  EXPECT_TRUE(ProgramStartChecks(backend, playing({})));
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "") << "a game folder is not told";
}

TEST_F(SampleGameRun, TheProgramBlockRunsTheGameToItsEnd) {
  // Exit code 0 marks a normal end, against the 1 of the refused starts above.
  EXPECT_EQ(ProgramMainBlock(backend, playing({"KPDRMOTA", "HideTitle", "Window"}), 10), 0);
  EXPECT_TRUE(backend.errorBoxes().empty());
  // The block owns the form, so by the time it returns the globals are already cleared.
  EXPECT_EQ(GameDraw, nullptr);
  EXPECT_EQ(GameSaveData, nullptr);
}

}  // namespace
