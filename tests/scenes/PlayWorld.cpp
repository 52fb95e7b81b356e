/*
 * Builds a playable field, menu and shop on sample data, then feeds in key taps and runs whichever
 * scene the scene number names. The constructor works in a fixed order: database records and image
 * files first, then the state reset, the map, the menu and shop scenes, and one field frame. From
 * then on, GameSystem->FScene decides which scene updates and draws, and any scene can hand over
 * by changing it. The sound log is shared with the base world: it is emptied once after setup, and
 * takeSounds keeps its own position in it.
 */
#include "tests/scenes/PlayWorld.h"

#include "builder/ImageWriter.h"
#include "builder/MapBuilder.h"
#include "builder/SampleArt.h"
#include "builder/SampleDatabase.h"
#include "data/QD_ChipSet.h"
#include "data/QD_Player.h"
#include "data/QD_System.h"
#include "data/QD_Vocabulary.h"
#include "media/MultiInput.h"
#include "scenes/QS_SaveLoad.h"
#include "state/QGD_System.h"
#include "state/actors/QGD_PartyInfo.h"
#include "tests/scenes/WindowWorld.h"

namespace scenetest {

namespace {

constexpr int kFramesPerTap = 3;
constexpr int kSettleFrames = 4;

void nameTheWords() {
  TQelVocabulary& words = *DbVocabulary;
  const std::pair<int, const char*> terms[] = {
      {92, "Own"},     {93, "Worn"},     {95, "G"},          {106, "Item"},
      {107, "Skill"},  {108, "Equip"},   {110, "Save"},      {112, "Quit"},
      {126, "Normal"}, {127, "E"},       {128, "L"},         {129, "HP"},
      {130, "MP"},     {131, "Cost"},    {132, "Attack"},    {133, "Defense"},
      {134, "Spirit"}, {135, "Agility"}, {136, "Weapon"},    {137, "Shield"},
      {138, "Armor"},  {139, "Helmet"},  {140, "Accessory"}, {151, "Quit the game?"},
      {152, "Yes"},    {153, "No"}};
  for (const auto& [id, text] : terms) words.FTerms[id] = text;
  for (int k = 0; k < 11; ++k) words.FShops[0]->FTerms[k] = shopLine(k);
}

}  // namespace

std::string shopLine(int index) {
  return "Shop" + std::to_string(index);
}

PlayWorld::PlayWorld() {
  builder::sampleBattleDatabase(state.database());
  DbChipSet->GetByID(1).FImageName = builder::kBuilderChipSet;
  DbSystem->FSystemGraphicName = builder::kBuilderSystem;
  const char* sounds[] = {kCursorSound, kDecisionSound, kCancelSound, kBuzzerSound};
  // The array order is the slot order: slots 0 to 3 hold cursor, decision, cancel and buzzer.
  for (int k = 0; k < 4; ++k) DbSystem->FSounds[k]->FName = sounds[k];
  DbSystem->FSounds[11]->FName = kItemSound;
  game.writeFile("FaceSet\\Faces.png", builder::encodePng(builder::makeSampleFaceSet()));
  for (int32_t id = 1; id <= DbPlayer->Count(); ++id) {
    TQelPlayerItem& hero = DbPlayer->GetByID(id);
    hero.FCharSetName = builder::kBuilderCharSet;
    hero.FFaceName = "Faces";
    // Ids start at 1 and face cells at 0, so hero 1 takes cell 0.
    hero.FFaceIndex = id - 1;
  }
  nameTheWords();
  state.resetState();
  GamePartyInfo->Clear();
  addMap(1);
  enter(1, 5, 5);
  menu.create();
  shop.create();
  // The field's first frame fades it in.
  runFrames(1);
  // Drops what setup played. The log is then empty, which matches soundsTaken_ starting at 0.
  sonrel.clear();
}

PlayWorld::~PlayWorld() = default;

void PlayWorld::tap(std::initializer_list<platform::Key> keys) {
  for (platform::Key key : keys) {
    tapAt(frame() + 1, key);
    runFrames(kFramesPerTap);
  }
  runFrames(kSettleFrames);
}

void PlayWorld::openMenu() {
  tap({platform::Key::X});
}

std::vector<std::string> PlayWorld::takeSounds() {
  // The log must only grow between calls: if it were emptied, the saved count would point past its
  // end.
  const std::vector<std::string> all = soundsPlayed(sonrel);
  std::vector<std::string> fresh(all.begin() + static_cast<ptrdiff_t>(soundsTaken_), all.end());
  soundsTaken_ = all.size();
  return fresh;
}

void PlayWorld::runScene() {
  for (;;) {
    const uint8_t scene = GameSystem->FScene;
    switch (scene) {
      case kSceneMenu:
        MenuScene->Update();
        break;
      case kSceneShop:
        ShopScene->Update();
        break;
      case kSceneSaveLoad:
        SaveFileScene->Update();
        break;
      case kSceneField:
        FieldScene->Update();
        break;
      default:
        // The scenes this world does not run give the field back, as the frame loop's do.
        GameSystem->FScene = kSceneField;
        break;
    }
    // The scene number held still during this update, so the frame has settled. Otherwise the new
    // scene updates at once, after its own counter step and input update. A key that opens the
    // menu thus runs the field, then the menu, in one pass.
    if (GameSystem->FScene == scene) break;
    ++GameSystem->FFrameCounter;
    GameInput->Update();
  }
  // The number is read again after the loop, so a scene that handed over is not drawn.
  switch (GameSystem->FScene) {
    case kSceneMenu:
      MenuScene->Draw();
      return;
    case kSceneShop:
      ShopScene->Draw();
      return;
    case kSceneSaveLoad:
      SaveFileScene->Draw();
      return;
    default:
      FieldScene->Draw();
      return;
  }
}

}  // namespace scenetest
