/*
 * Starts the player and runs its frame loop. The command line is split into options and positional
 * words, the start checks settle the game folder and stop the program when something needed is
 * absent, and the form turns the words into run flags and sets up the device before the first Run
 * creates the game's objects. The device calls back into CaldraDrawMain, which resets the game and
 * then updates and draws whichever scene GameSystem->FScene names; a scene hands over by writing
 * that field. Exceptions from the loop surface in Run, which decides whether the game has failed.
 */
#include "scenes/GameMain.h"

#include <cctype>
#include <charconv>
#include <cstdio>

#include "data/DataBaseObj.h"
#include "data/QD_Item.h"
#include "data/QD_Map.h"
#include "data/QD_MapTree.h"
#include "data/QD_System.h"
#include "data/ResourceFile.h"
#include "media/CaldraDraw.h"
#include "media/MultiInput.h"
#include "media/SonrelBinding.h"
#include "platform/CodePage.h"
#include "platform/Folders.h"
#include "platform/GamePath.h"
#include "platform/IniFile.h"
#include "scenes/QS_Debug.h"
#include "scenes/QS_Field.h"
#include "scenes/QS_GameOver.h"
#include "scenes/QS_Menu.h"
#include "scenes/QS_Name.h"
#include "scenes/QS_SaveLoad.h"
#include "scenes/QS_Shop.h"
#include "scenes/QS_Title.h"
#include "scenes/SceneLink.h"
#include "scenes/battle/QS_Battle.h"
#include "scenes/windows/QS_MessageWindow.h"
#include "state/QGD_SaveData.h"
#include "state/QGD_System.h"
#include "state/Random.h"
#include "state/RunFlags.h"
#include "state/actors/QGD_PartyInfo.h"
#include "state/actors/QGD_Player.h"

namespace {

constexpr char kCaption[] = "Quillmark";
constexpr char kPackageSetupMessage[] = "Quillmark Runtime Package Setup";
constexpr char kSonrelMissingMessage[] = "Sonrel.dll not found";
constexpr char kBattleTestSwitch[] = "BattleTest";
constexpr char kHideTitleSwitch[] = "HideTitle";
constexpr char kWindowSwitch[] = "Window";
constexpr char kGameOption[] = "--game";
constexpr char kHelpOption[] = "--help";
constexpr char kShortHelpOption[] = "-h";
// The ini file of a game folder played from elsewhere: the one its own runtime reads.
constexpr char kGameIniName[] = "QLM_RT.ini";
constexpr char kIniSection[] = "QLM_RT";
constexpr char kDefaultTitle[] = "Untitled";
constexpr int32_t kFrameRate = 60;
constexpr int32_t kMaxLag = 20;
constexpr int kFramesAfterReset = 20;
constexpr int32_t kMaxLevelDrop = 100;
constexpr int32_t kTestItemCount = 99;
// The highest scene number UpdateScene sends back to the field when it has no case for it; a scene
// numbered above kSceneDebug would need this raised.
constexpr int32_t kLastScene = kSceneDebug;

// The last folder name of a game folder ("\home\ann\My Game\" gives "My Game").
std::string LastFolderName(const std::string& Folder) {
  // Drops the closing backslash, so the folder must come with one; the test for empty keeps size()
  // - 1 from wrapping round.
  const std::string path = Folder.substr(0, Folder.empty() ? 0 : Folder.size() - 1);
  size_t start = 0;
  for (size_t i = 0; i < path.size(); ++i) {
    if (platform::isLeadByte(static_cast<uint8_t>(path[i]))) {
      // The second byte of a double-byte character in code page 932 can have the value of a
      // backslash, so it is stepped over and never taken for a separator.
      ++i;
    } else if (path[i] == '\\') {
      start = i + 1;
    }
  }
  return path.substr(start);
}

// A decimal integer with an optional sign and nothing else.
bool ParseInteger(const std::string& Text, int32_t& Value) {
  const char* begin = Text.data();
  const char* end = begin + Text.size();
  // std::from_chars takes a minus sign but no plus, so a plus is skipped by hand. Text left over
  // after the digits, as in "12x", makes the answer false although Value has been written by then.
  if (begin != end && *begin == '+') ++begin;
  const auto [stop, error] = std::from_chars(begin, end, Value);
  return begin != end && error == std::errc() && stop == end;
}

// The executable's folder, unless the command line names another.
std::filesystem::path NativeGameFolderOf(const TGameCommandLine& CommandLine) {
  // A relative --game folder is resolved against the current directory.
  return std::filesystem::absolute(CommandLine.FGameFolder.empty()
                                       ? platform::executablePath().parent_path()
                                       : CommandLine.FGameFolder);
}

std::string GameFolderOf(const TGameCommandLine& CommandLine) {
  return platform::toGameFolder(NativeGameFolderOf(CommandLine));
}

// A word starting with "-" that is not a number: a negative number is a battle test's monster
// group, which the battle test itself refuses.
bool IsOption(const std::string& Argument) {
  // "-h" counts as an option, while "-3" and a lone "-" go through as positional words.
  return Argument.size() > 1 && Argument[0] == '-' &&
         !std::isdigit(static_cast<unsigned char>(Argument[1]));
}

}  // namespace

// TGameCommandLine

const char kCommandLineUsage[] =
    "Usage: quillmark [--game DIR] [SWITCH [HideTitle [Window [GROUP]]]]\n"
    "Plays the game in the program's own folder, or the game in folder DIR.\n"
    "  --game DIR  play the game folder DIR (the folder that holds QLM_RT.qdb)\n"
    "  SWITCH      KPDRMOTA: a test play, without the logos and with the test keys;\n"
    "              BattleTest: a battle test of monster group GROUP, which ends the program\n"
    "              after the battle; anything else plays normally\n"
    "  HideTitle   show the title without its picture and music\n"
    "  Window      start in a window; anything else starts full screen\n"
    "  GROUP       the monster group of a battle test\n"
    "  -h, --help  print this and end\n"
    "The words are matched exactly, capitals included.\n";

TGameCommandLine TGameCommandLine::Parse(int argc, const char* const* argv) {
  TGameCommandLine line;
  // Only the first mistake is kept; parsing goes on, so a later --help is still noticed.
  const auto mistake = [&line](const std::string& what) {
    if (line.FMistake.empty()) line.FMistake = what;
  };
  for (int i = 1; i < argc; ++i) {
    const std::string argument = argv[i];
    if (argument == kGameOption) {
      if (i + 1 < argc) {
        // The next word is taken as the folder whatever it looks like, even when it starts with
        // "-". With several --game options the last one counts.
        line.FGameFolder = argv[++i];
      } else {
        mistake("--game needs the game folder after it");
      }
    } else if (argument == kHelpOption || argument == kShortHelpOption) {
      line.FHelp = true;
    } else if (IsOption(argument)) {
      mistake("unknown option " + argument);
    } else {
      line.FArguments.push_back(argument);
    }
  }
  return line;
}

std::string TGameCommandLine::Argument(size_t n) const {
  return n >= 1 && n <= FArguments.size() ? FArguments[n - 1] : std::string();
}

// The program block

bool ProgramStartChecks(platform::Backend& backend, const TGameCommandLine& commandLine) {
  // A mistyped --game folder is told as such, not as a missing runtime package.
  if (!commandLine.FGameFolder.empty() && !std::filesystem::is_directory(commandLine.FGameFolder)) {
    std::fprintf(stderr, "%s: no such game folder\n", commandLine.FGameFolder.c_str());
    return false;
  }
  GameFolder = GameFolderOf(commandLine);
  // The box that follows speaks of the runtime package, which is not what a new user who
  // started the player from where it was built lacks.
  if (!platform::fileExists(GameFolder + kDataBaseFileName)) {
    // This is only a hint on standard error: the checks below still run and decide the result.
    std::fprintf(stderr,
                 "No game in %s (there is no %s): --game DIR plays the game in folder DIR\n",
                 NativeGameFolderOf(commandLine).c_str(), kDataBaseFileName);
  }
  if (!ReadFullPackageFlag() && GetRuntimePackagePath().empty()) {
    backend.showErrorBox(kCaption, kPackageSetupMessage);
    return false;
  }
  LoadSonrel(GetRuntimePackagePath());
  // LoadSonrel's result is judged by the global SonrelLibrary, which stays null when the library
  // could not be loaded.
  if (!SonrelLibrary) {
    backend.showErrorBox(kCaption, kSonrelMissingMessage);
    return false;
  }
  return true;
}

int ProgramMainBlock(platform::Backend& backend, const TGameCommandLine& commandLine,
                     int32_t frames) {
  // The form is built only after the checks pass. Exceptions from its constructor are not caught
  // here; those from the running game are handled within Run.
  if (!ProgramStartChecks(backend, commandLine)) return 1;
  TFormQelGameMain form(backend, commandLine);
  return form.Run(frames) ? 0 : 1;
}

// TFormQelGameMain

TFormQelGameMain::TRunFlagsReset::~TRunFlagsReset() {
  ResetRunFlags();
}

TFormQelGameMain::TFormQelGameMain(platform::Backend& backend, const TGameCommandLine& commandLine)
    : FBackend(backend), FCommandLine(commandLine), FDraw(FOwned.own(GameDraw, backend)) {
  // Set here as well as in ProgramStartChecks, so the form does not depend on the checks having
  // run first.
  GameFolder = GameFolderOf(FCommandLine);
  FDraw.OnMain = [this] { CaldraDrawMain(); };
  FDraw.OnCloseQuery = [this](bool& CanClose) { FormCloseQuery(CanClose); };
  FDraw.SetFrameRate(kFrameRate);
  FDraw.SetMaxLag(kMaxLag);
  FDraw.SetScreenZoom(true);

  const std::string first = FCommandLine.Argument(1);
  // A battle test is also a test play: "BattleTest" sets both flags and so turns the logos off,
  // while the test-play switch sets only TestPlayMode.
  BattleTestMode = first == kBattleTestSwitch;
  ::TestPlayMode = BattleTestMode || first == kTestPlaySwitch;
  ShowLogos = !::TestPlayMode;
  // The words count by place, so "HideTitle" works only as the second and "Window" only as the
  // third. Starting in a window with the title intact needs some other word in second place.
  ShowTitle = FCommandLine.Argument(2) != kHideTitleSwitch;
  FDraw.SetScreenMode(FCommandLine.Argument(3) == kWindowSwitch ? smWindow : smFullScreen);

  // Saves go to the user's documents when the game cannot be written where it is.
  const std::string executable = platform::toGamePath(platform::executablePath());
  SaveToUserFolder = platform::isReadOnly(executable) || platform::isReadOnly(GameFolder);
  FDraw.Initialize();
  GameFolderName = LastFolderName(GameFolder);

  // A game in the program's own folder uses an ini named after the executable: "quillmark" reads
  // quillmark.ini.
  const std::string iniName = FCommandLine.FGameFolder.empty()
                                  ? platform::executablePath().stem().string() + ".ini"
                                  : kGameIniName;
  const platform::IniFile ini = platform::IniFile::open(GameFolder + iniName);
  FDraw.SetTitle(ini.readString(kIniSection, "GameTitle", kDefaultTitle));
}

TFormQelGameMain::~TFormQelGameMain() {
  // The sound library is released while the objects still exist. FormCloseQuery releases it too,
  // so SonrelRelease has to bear a second call. The run flags are reset after this body, when
  // FRunFlagsReset is destroyed, by which time the list is already empty.
  SonrelRelease();
  FOwned.clear();
}

void TFormQelGameMain::FormShow() {
  // Set before the steps that can throw, so that Run's loop does not start a failed creation over
  // again and make the first objects twice.
  FShown = true;
  SonrelCreate();
  SonrelInitMidi();
  SonrelInitWave();
  // A given seed makes the random numbers repeatable from run to run.
  if (FCommandLine.FSeed) {
    RandomSeed(*FCommandLine.FSeed);
  } else {
    Randomize();
  }
  FOwned.own(GameInput, FBackend);
  FOwned.own(MapTree);
  FOwned.own(CurrentMapData, 0);
  MapTree->Load();
  FOwned.make<TQelDataBase>().Load();
  FOwned.own(GameSaveData).ResetAll();
  FOwned.own(MessagePool);
  FOwned.own(MessageWindow);
  FOwned.link(GameScenes, FOwned.make<TSceneLink>());
  // The scenes are created after the input, the data and the message objects, and are therefore
  // freed before them.
  FOwned.own(FieldScene);
  FOwned.own(MenuScene);
  FOwned.own(BattleScene);
  FOwned.own(ShopScene);
  FOwned.own(NameScene);
  FOwned.own(SaveFileScene);
  FOwned.own(TitleScene);
  FOwned.own(GameOverScene);
  FOwned.own(DebugScene);
}

bool TFormQelGameMain::Run(int32_t frames) {
  // With a limit of 0 the frame loop never stops by count, since FFrames is already 1 at the first
  // comparison.
  FFrameLimit = frames;
  while (!FDraw.Terminated()) {
    // An exception ends only the current round of this loop, which goes on until the device
    // reports termination. EAbort does not count as a failure; any other exception sets FFailed
    // for good, so Run answers false however the program ends later.
    try {
      // A game whose data cannot be read ends here, with the error box.
      if (!FShown) FormShow();
      FDraw.AppIdle();
    } catch (const std::exception& E) {
      // The error box says what failed; the backend also tells standard error.
      if (dynamic_cast<const EAbort*>(&E) == nullptr) FFailed = true;
      FDraw.AppException(E);
    }
  }
  return !FFailed;
}

void TFormQelGameMain::FormCloseQuery(bool& CanClose) {
  for (int i = 0; i < 2; ++i) {
    FDraw.FBoard->Clear();
    FDraw.Present();
  }
  SonrelRelease();
  // Closing is never refused.
  CanClose = true;
}

void TFormQelGameMain::CaldraDrawMain() {
  ResetGame();
  // Outside a battle test the condition always holds, and the loop is left through the frame limit
  // or an exception. In a battle test it ends as soon as the battle hands over to another scene,
  // which is then neither updated nor drawn.
  while (!BattleTestMode || GameSystem->FScene == kSceneBattle) {
    // Kept as a copy because the update may change FScene, and the comparison below needs the old
    // number.
    const uint8_t scene = GameSystem->FScene;
    // Counts passes of the loop, not frames shown. When a scene changes once within a frame, two
    // passes run: this counter is raised twice and the input updated twice, but FFrames rises by
    // 1.
    ++GameSystem->FFrameCounter;
    GameInput->Update();
    UpdateScene(scene);
    // The new scene's first update runs in the same frame time.
    if (GameSystem->FScene != scene) continue;
    // A frame that lags is updated but not drawn, so the game keeps its speed and only the picture
    // skips.
    if (ShouldDraw(scene)) {
      DrawScene(scene);
      FDraw.Present();
    }
    FDraw.WaitFrame();
    // ResetGame does not set FFrames back, so the limit covers the whole run across resets. The
    // frames waited inside ResetGame are not counted.
    if (++FFrames == FFrameLimit) {
      FDraw.Close();
      return;
    }
  }
  FDraw.Close();
}

bool TFormQelGameMain::ShouldDraw(uint8_t Scene) const {
  // The field can insist on being drawn even when the device is behind.
  return FDraw.LagAllowsDrawing() || (Scene == kSceneField && FieldScene->FForceDraw);
}

// Scenes the game does not have yet answer as they do when left at once: they give the field
// back.
void TFormQelGameMain::UpdateScene(uint8_t Scene) {
  switch (Scene) {
    case kSceneField:
      FieldScene->Update();
      return;
    case kSceneMenu:
      MenuScene->Update();
      return;
    case kSceneShop:
      ShopScene->Update();
      return;
    case kSceneName:
      NameScene->Update();
      return;
    case kSceneSaveLoad:
      SaveFileScene->Update();
      return;
    case kSceneTitle:
      TitleScene->Update();
      return;
    case kSceneGameOver:
      GameOverScene->Update();
      return;
    case kSceneBattle:
      BattleScene->Update();
      return;
    case kSceneDebug:
      DebugScene->Update();
      return;
    default:
      // The changed number makes CaldraDrawMain go round again, so the field is updated within the
      // same frame. Numbers above kLastScene are left as they are.
      if (Scene <= kLastScene) GameSystem->FScene = kSceneField;
      return;
  }
}

void TFormQelGameMain::DrawScene(uint8_t Scene) {
  switch (Scene) {
    case kSceneField:
      FieldScene->Draw();
      return;
    case kSceneMenu:
      MenuScene->Draw();
      return;
    case kSceneBattle:
      BattleScene->Draw();
      return;
    case kSceneShop:
      ShopScene->Draw();
      return;
    case kSceneName:
      NameScene->Draw();
      return;
    case kSceneSaveLoad:
      SaveFileScene->Draw();
      return;
    case kSceneTitle:
      TitleScene->Draw();
      return;
    case kSceneGameOver:
      GameOverScene->Draw();
      return;
    case kSceneDebug:
      DebugScene->Draw();
      return;
    // A scene up to kLastScene without a case in UpdateScene never gets here, as it has already
    // been turned into the field. A new scene needs a case in both switches.
    default:
      return;
  }
}

void TFormQelGameMain::ResetGame() {
  SonrelStopMusic();
  SonrelStopSound();
  TCaldraBoard& board = *FDraw.FBoard;
  // The cleared board is presented before the state is reset, so the old picture does not stand
  // through the waits below.
  board.Clear();
  board.FBrightness = 0;
  FDraw.Present();
  GameSaveData->ResetAll();
  MessagePool->Clear();
  MessageWindow->Hide();
  FieldScene->Reset();
  MenuScene->Reset();
  BattleScene->Reset();
  ShopScene->Reset();
  NameScene->Reset();
  SaveFileScene->Reset();
  TitleScene->Reset();
  GameOverScene->Reset();
  while (GameInput->AsyncKeyDown(platform::Key::F12)) FDraw.WaitFrame();
  // After F12 is let go, 20 more frames pass, a third of a second at 60 frames per second.
  for (int i = 0; i < kFramesAfterReset; ++i) FDraw.WaitFrame();
  if (BattleTestMode) {
    StartBattleTest();
  } else {
    GameSystem->FScene = kSceneTitle;
  }
}

void TFormQelGameMain::StartBattleTest() {
  // Must be set before CaldraDrawMain tests its loop condition, or the battle test would end at
  // once.
  GameSystem->FScene = kSceneBattle;
  BattleScene->FBackdropName = DbSystem->FTestBackdrop;
  BattleScene->FEscapeAllowed = true;
  // A missing or malformed group throws, which Run reports and counts as a failure. A negative
  // number parses and is passed on to the battle.
  if (!ParseInteger(FCommandLine.Argument(4), BattleScene->FMonsterGroupId))
    throw std::runtime_error("Invalid Monsters Group");
  // Members move up as the first is removed, so taking index 0 until none is left empties the
  // party.
  while (GamePartyInfo->GetMemberCount() > 0)
    GamePartyInfo->RemoveMember(GamePartyInfo->GetMemberId(0));
  TQelTestPlayer& party = *DbSystem->FTestParty;
  for (int32_t i = 0; i < party.Count(); ++i) {
    const TQelTestPlayerItem& member = *party.ItemAt(i);
    GamePartyInfo->AddMember(member.FHero);
    TQelgPlayerItem& hero = GamePlayer->GetHero(member.FHero);
    // The hero is first taken down to the bottom, because the raise counts from level 1: a test
    // level of 12 is a drop of up to 100 and then 11 levels up.
    hero.LevelDown(kMaxLevelDrop);
    hero.LevelUp(member.FLevel - 1, false);
    // All slots are emptied before the first is filled, so CanEquip never judges an item against
    // the hero's earlier equipment.
    for (int32_t slot = 0; slot < TQelTestPlayerItem::kSlotCount; ++slot)
      hero.SetEquipmentRaw(slot, 0);
    for (int32_t slot = 0; slot < TQelTestPlayerItem::kSlotCount; ++slot) {
      const int32_t item = member.GetEquipment(slot);
      // An item the hero cannot equip is passed over and its slot stays at 0.
      if (hero.CanEquip(slot, item)) hero.Equip(slot, item);
    }
    // Comes after level and equipment, so that recovery works from the final values.
    hero.FullRecovery();
  }
  // Item IDs start at 1. This has to follow the building of the party, which is asked whether it
  // can use each item.
  for (int32_t item = 1; item <= DbItem->Count(); ++item)
    if (GamePartyInfo->CanUseItem(item)) GamePartyInfo->AddItem(item, kTestItemCount);
  GameSystem->PlayMusic(GameSystem->GetBattleMusic(), false);
  GameSystem->PlaySound(GameSystem->GetBattleStartSound());
}
