// The heaviest battle frame: eight monsters with a battle animation playing on every one of
// them, the party's status window and the party command open over the backdrop; the battle's
// frame work (screen, troop, windows, battle interpreter) and its drawing onto the 320 x 240
// board, reported as a share of the 60 Hz frame. The goal is under 2%.
#include <benchmark/benchmark.h>

#include <vector>

#include "bench/FrameShare.h"
#include "builder/EffectsBuilder.h"
#include "data/QD_Animation.h"
#include "media/CaldraDraw.h"
#include "scenes/battle/QS_Battle.h"
#include "state/Random.h"
#include "state/actors/QGD_Monster.h"
#include "tests/scenes/BattleWorld.h"

namespace {

constexpr int32_t kMonsters = 8;
constexpr int32_t kAnimationId = 1;
constexpr int32_t kAnimationFrames = 20;
// Three zoomed, tinted and translucent bursts in every frame of the animation.
constexpr int32_t kCellsPerFrame = 3;

void addBusyAnimation() {
  TQelAnimationItem& animation =
      builder::addAnimation(*DbAnimation, kAnimationId, kAnimationFrames);
  for (int32_t frame = 0; frame < kAnimationFrames; ++frame) {
    for (int32_t cell = 0; cell < kCellsPerFrame; ++cell) {
      TQelAnimationCellItem& made =
          builder::addCell(animation, frame, (frame + cell) % 10, 12 * cell - 12, -8 * cell);
      made.FZoom = 80 + 10 * cell;
      made.FRed = 120;
      made.FTransparency = 30;
    }
  }
  builder::addTiming(animation, 2, 1, 20);
  builder::addTiming(animation, 6, 2, 12);
}

void BM_BattleFrame(benchmark::State& state) {
  scenetest::BattleWorld world;
  builder::writeEffectPictures(world.field.game);
  for (int32_t hero = 1; hero <= 4; ++hero) world.setHero(hero, "Hero", 40 + hero);
  world.addMonster(1, {"Slime", 500, 10});
  world.setGroup(1, std::vector<int32_t>(kMonsters, 1));
  addBusyAnimation();
  RandomSeed(1);
  world.prepare({1, 2, 3, 4}, 1);
  world.fightUntilAsked();
  TQelBattleScene& scene = world.scene();
  for (auto _ : state) {
    if (!GameMonster->FAnimationPlaying) GameMonster->StartAnimation(kAnimationId, -1);
    scene.StepFrame();
    // The scene's own drawing, without the test world's key presses.
    scene.TQelBattleScene::Draw();
    benchmark::DoNotOptimize(GameDraw->FBoard->Bits());
    benchmark::ClobberMemory();
  }
  ReportFrameShare(state);
}
BENCHMARK(BM_BattleFrame)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
