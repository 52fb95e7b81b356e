// Save files are outside input: any bytes in a slot must list as a slot with or without a save,
// and Continue must load them or refuse them with the running game left as it was. The game is
// the sample game, set up as the program sets it up; seeds are saves its own save code writes.
#include <cstdint>
#include <cstdlib>
#include <exception>
#include <fstream>
#include <string>
#include <vector>

#include "builder/SampleGameWriter.h"
#include "data/DataBaseObj.h"
#include "data/GlobalSlot.h"
#include "data/QD_Map.h"
#include "data/QD_MapTree.h"
#include "fuzz/CorpusSeeds.h"
#include "platform/GamePath.h"
#include "platform/Stream.h"
#include "state/QGD_SaveData.h"
#include "state/QGD_System.h"
#include "state/actors/QGD_PartyInfo.h"
#include "state/script/QGD_Scripter.h"
#include "state/world/QGD_Map.h"
#include "state/world/QGD_Party.h"
#include "state/world/QGD_Picture.h"
#include "state/world/QGD_Teleport.h"
#include "tests/fixtures/FakeSceneServices.h"
#include "tests/fixtures/GameBuilder.h"
#include "tests/fixtures/HeadlessHost.h"
#include "tests/fixtures/MapPlay.h"
#include "tests/fixtures/RecordingSonrel.h"

namespace {

namespace lantern = builder::lantern;

constexpr int32_t kSlot = 1;
constexpr double kSaveTime = 46000.25;

std::vector<uint8_t> saved() {
  TMemoryStream stream;
  GameSaveData->WriteToStream(stream);
  return stream.Bytes();
}

// Games in progress as a player leaves them: fresh on the square, further on in the field with
// switches, gold, items, a picture and a teleport target, and the same without a party.
SeedFiles playedSaves() {
  SeedFiles saves;
  GameSaveData->ResetAll();
  GameParty->SetPosition(lantern::kVillageMap, lantern::kStartX, lantern::kStartY);
  saves.push_back(saved());
  GameSystem->SetSwitch(lantern::kIntroSwitch, 1);
  GameSystem->SetVariable(lantern::kBellVariable, 12);
  GamePartyInfo->AddGold(500);
  GamePartyInfo->AddItem(lantern::kTonic, 3);
  GamePicture->GetOrAdd(3)->FName = "Sky";
  GameTeleport->AddTarget(lantern::kFieldMap, 4, 4, true, lantern::kGuardSwitch);
  GameParty->SetPosition(lantern::kFieldMap, lantern::kFieldArrivalX, lantern::kFieldArrivalY);
  saves.push_back(saved());
  GamePartyInfo->Clear();
  saves.push_back(saved());
  return saves;
}

// The game folder with the sample game, and the objects the program makes before the first
// scene: the map tree, the current map, the database read from the folder and the running
// state. Each input starts from the same game in progress.
struct SampleGame {
  SampleGame() {
    SaveClock = [] { return kSaveTime; };
    host.backend.setCaptureLimit(0);
    TQelDataBase written;
    lantern::writeSampleGame(folder, written);
    owned.own(MapTree).Load();
    owned.own(CurrentMapData, 0);
    owned.make<TQelDataBase>().Load();
    owned.own(GameSaveData).ResetAll();
    seeds = playedSaves();
    running = seeds[1];
    restore();
  }

  void restore() {
    TMemoryStream stream(running);
    GameSaveData->ReadFromStream(stream);
  }

  fixtures::GameBuilder folder;
  fixtures::RecordingSonrel sound;
  fixtures::HeadlessHost host;
  fixtures::FakeSceneServices scenes;
  OwnedList owned;
  SeedFiles seeds;
  std::vector<uint8_t> running;
};

SampleGame& game() {
  static SampleGame made;
  return made;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  game();
  seedEmptyCorpus(*argc, *argv, [] { return game().seeds; });
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  SampleGame& sample = game();
  sample.scenes.calls.clear();
  sample.sound.clear();
  const std::string file = GameSaveData->GetSaveFileName(kSlot);
  {
    std::ofstream out(platform::nativePath(file, true), std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }
  // The slot list: nothing but the header changes, whatever the file holds.
  GameSaveData->LoadHeader(kSlot);
  if (saved() != sample.running) std::abort();
  // Continue: a refused save leaves the game as it was.
  if (!GameSaveData->LoadGame(kSlot)) {
    if (saved() != sample.running) std::abort();
    return 0;
  }
  // The field's first frame of the loaded game, which then saves again. What a running game
  // raises, such as a script line past the end of a damaged script, ends the program through
  // its error box.
  try {
    GameMap->FEvents.RefreshPages();
    fixtures::updateMapCharacters();
    GameScripter->UpdateForeground();
    saved();
  } catch (const std::exception&) {
  }
  sample.restore();
  return 0;
}
