// The menu and the shop with every window of their busiest pages open, four members in the party
// and a full inventory: the menu's equipment page with the preview over the item list, the
// menu's item target page with every member's face, and the shop buying a sword with the
// quantity and the party's marks shown. Each frame is the scene's update and its drawing onto
// the 320 x 240 board, as the frame loop runs them, reported as a share of the 60 Hz frame; the
// goal is under 0.5% for each.
#include <benchmark/benchmark.h>

#include <functional>

#include "bench/FrameShare.h"
#include "builder/SampleDatabase.h"
#include "media/CaldraDraw.h"
#include "media/MultiInput.h"
#include "scenes/QS_Menu.h"
#include "scenes/QS_Shop.h"
#include "state/QGD_System.h"
#include "state/SceneServices.h"
#include "state/actors/QGD_PartyInfo.h"
#include "tests/scenes/PlayWorld.h"

namespace {

using namespace builder::sample;
using platform::Key;

void fillTheParty() {
  GamePartyInfo->AddMember(kCora);
  GamePartyInfo->AddMember(kDax);
  GamePartyInfo->AddGold(9999);
  for (int32_t id = kPotion; id <= kVigorSeed; ++id) GamePartyInfo->AddItem(id, 9);
}

// From the main page: the equipment command, the first member, the weapon slot.
void openEquipmentPreview(scenetest::PlayWorld& world) {
  world.openMenu();
  world.tap({Key::Down, Key::Down, Key::Z, Key::Z, Key::Z});
}

// From the main page: the item list, the potion, the page of members.
void openItemTarget(scenetest::PlayWorld& world) {
  world.openMenu();
  world.tap({Key::Z, Key::Z});
}

// The buy list, the sword, its quantity.
void openSwordQuantity(scenetest::PlayWorld& world) {
  TShopRequest request;
  request.FGoods = {kPotion, kSword, kAxe, kShield, kArmor, kHelmet, kRing, kDagger};
  GameScenes->OpenShop(request);
  world.runFrames(1);
  world.tap({Key::Z, Key::Down, Key::Z});
}

// scene is the scene's global, read once the world has made it.
template <typename Scene>
void BM_SceneFrame(benchmark::State& state, Scene* const& scene, uint8_t sceneNumber,
                   const std::function<void(scenetest::PlayWorld&)>& open) {
  scenetest::PlayWorld world;
  fillTheParty();
  open(world);
  if (GameSystem->FScene != sceneNumber) {
    state.SkipWithError("the page did not open");
    return;
  }
  for (auto _ : state) {
    ++GameSystem->FFrameCounter;
    GameInput->Update();
    scene->Update();
    scene->Draw();
    benchmark::DoNotOptimize(GameDraw->FBoard->Bits());
    benchmark::ClobberMemory();
  }
  ReportFrameShare(state);
}
BENCHMARK_CAPTURE(BM_SceneFrame, menu_equipment_preview, MenuScene, kSceneMenu,
                  openEquipmentPreview)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_SceneFrame, menu_item_target, MenuScene, kSceneMenu, openItemTarget)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_SceneFrame, shop_buy_quantity, ShopScene, kSceneShop, openSwordQuantity)
    ->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
