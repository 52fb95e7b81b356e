// One field frame of a busy map: a 500 x 500 map that loops both ways, with 200 events walking
// random routes, every character updated and drawn onto the 320 x 240 board. The counter
// frame_share is the cost as a share of one 60 Hz frame.
#include <benchmark/benchmark.h>

#include <vector>

#include "bench/FrameShare.h"
#include "builder/MapBuilder.h"
#include "data/GlobalSlot.h"
#include "data/QD_Map.h"
#include "data/QD_MapTree.h"
#include "state/QGD_System.h"
#include "state/Random.h"
#include "state/world/QGD_Map.h"
#include "tests/fixtures/GameBuilder.h"
#include "tests/fixtures/GameState.h"
#include "tests/fixtures/MapPlay.h"

namespace {

constexpr int32_t kSide = 500;
constexpr int32_t kWalkers = 200;
constexpr int32_t kMapId = 1;
// Move in a random direction, again and again.
constexpr uint8_t kRandomStep = 8;

void writeWalkerMap(const fixtures::GameBuilder& game) {
  TQelMap map(kMapId);
  map.Clear();
  map.FWidth = map.FHeight = kSide;
  map.FScrollType = 3;
  map.FLowerLayer.Resize(kSide, kSide);
  map.FUpperLayer.Resize(kSide, kSide);
  map.FUpperLayer.Fill();
  for (int32_t i = 0; i < kWalkers; ++i) {
    // Most walkers crowd round the party, so many are on screen and bump into each other.
    const int32_t spread = i % 4 == 0 ? kSide : 24;
    TQelEventItem& event =
        builder::addEvent(map, Random(spread), Random(spread), builder::kBuilderCharSet);
    TQelEventPageItem& page = event.FPages.PageAt(0);
    page.FCharSetIndex = i % 8;
    page.FLayer = 1;
    page.FMoveType = 6;
    page.FFrequency = 8;
    page.FSpeed = 4;
    page.FMoveRoute.SetCommandData(&kRandomStep, 1);
    page.FMoveRoute.FRepeat = 1;
  }
  builder::writeMap(game, kMapId, map);
}

void BM_BusyMapFrame(benchmark::State& state) {
  fixtures::GameBuilder game;
  fixtures::GameState gameState;
  builder::writeBuilderPictures(game);
  DbChipSet->GetByID(1).FImageName = builder::kBuilderChipSet;
  GlobalSlot<TQelMapTree> tree(MapTree);
  tree.create().GetOrAdd(kMapId);
  RandomSeed(1);
  writeWalkerMap(game);
  fixtures::StandInParty party;
  party.SetPosition(kMapId, 12, 12);
  GameMap->Setup(true);

  TCaldraBoard board;
  board.SetSize(320, 240);
  for (auto _ : state) {
    ++GameSystem->FFrameCounter;
    fixtures::updateMapCharacters();
    const int32_t count = GameMap->GetCharacterCount();
    for (int32_t i = 0; i < count; ++i) GameMap->GetCharacter(i)->Draw(board);
    benchmark::DoNotOptimize(board.Bits());
    benchmark::ClobberMemory();
  }
  ReportFrameShare(state);
}
BENCHMARK(BM_BusyMapFrame)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
