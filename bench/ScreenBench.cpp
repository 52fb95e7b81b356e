// One heavy field frame of screen effects: twenty pictures turning and waving while their tones
// change, rain at full strength, a screen tone and a flash under way; all updated and drawn onto
// the 320 x 240 board, reported as a share of the 60 Hz frame. The goal is under 2% updated and
// drawn.
#include <benchmark/benchmark.h>

#include "bench/FrameShare.h"
#include "builder/EffectsBuilder.h"
#include "state/Random.h"
#include "state/world/QGD_Picture.h"
#include "state/world/QGD_Screen.h"
#include "tests/fixtures/GameBuilder.h"
#include "tests/fixtures/GameState.h"

namespace {

constexpr int32_t kChangeFrames = 60;

int32_t effectOf(int32_t id) {
  return id % 2 ? TQelgPictureItem::kEffectRotation : TQelgPictureItem::kEffectWave;
}

// Each picture swings its tone between two targets, so its colours are rebuilt most frames.
void retarget(TQelgPictureItem& item, int32_t id, bool warm) {
  const int32_t effect = effectOf(id);
  item.Move(item.FX, item.FY, 100 + 5 * id, 20, warm ? 140 : 60, 100, warm ? 60 : 140, 100, effect,
            2 + id % 4, kChangeFrames);
}

void setUp() {
  for (int32_t id = 1; id <= TQelgPicture::kPictureCount; ++id) {
    TQelgPictureItem& item = GamePicture->GetItem(id);
    item.Show(builder::kCardName, 16 + (id - 1) % 5 * 72, 24 + (id - 1) / 5 * 60, false, 100, 0,
              true, 100, 100, 100, 100, effectOf(id), 3);
    retarget(item, id, id % 2 == 0);
  }
  GameScreen->SetWeather(TQelgScreen::kWeatherRain, 2);
}

void keepChanging(int64_t frame) {
  if (frame % kChangeFrames != 0) return;
  const bool warm = frame / kChangeFrames % 2 == 0;
  for (int32_t id = 1; id <= TQelgPicture::kPictureCount; ++id)
    retarget(GamePicture->GetItem(id), id, warm == (id % 2 == 0));
  GameScreen->SetTint(warm ? 120 : 70, 90, warm ? 70 : 120, 80, kChangeFrames);
  GameScreen->Flash(31, 28, 20, 24, kChangeFrames);
}

// With draw off only the frame rules run: the share the effects' own logic takes.
void BM_ScreenEffectsFrame(benchmark::State& state, bool draw) {
  fixtures::GameBuilder game;
  builder::writeEffectPictures(game);
  fixtures::GameState gameState;
  RandomSeed(1);
  setUp();
  TCaldraBoard board;
  board.SetSize(320, 240);
  int64_t frame = 0;
  for (auto _ : state) {
    keepChanging(frame++);
    GameScreen->Update();
    GamePicture->UpdateAll();
    if (draw) {
      GameScreen->DrawWeather(board);
      GamePicture->DrawAll(board);
    }
    benchmark::DoNotOptimize(board.Bits());
    benchmark::ClobberMemory();
  }
  ReportFrameShare(state);
}
BENCHMARK_CAPTURE(BM_ScreenEffectsFrame, updated_and_drawn, true)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_ScreenEffectsFrame, updated_only, false)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
