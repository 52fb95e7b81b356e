// Start-up cost of the game database: a large game's "QLM_RT.qdb" made by the game builder,
// loaded from the game folder as the player does.
#include <benchmark/benchmark.h>

#include <memory>

#include "builder/DatabaseBuilder.h"
#include "data/DataBaseObj.h"
#include "tests/fixtures/GameBuilder.h"

namespace {

constexpr builder::DatabaseSize kLargeGame{
    .items = 5000,
    .skills = 5000,
    .heroes = 500,
    .monsters = 1000,
    .groups = 200,
    .commonEvents = 1000,
    .scriptLines = 100,
    .statuses = 20,
    .attributes = 20,
    .chipSets = 20,
    .animations = 200,
    .switches = 500,
    .variables = 500,
};

// Creates the database and loads it, as the start-up does; freeing it is not counted.
void loadDatabase(benchmark::State& state, const builder::DatabaseSize& size) {
  fixtures::GameBuilder game;
  {
    TQelDataBase source;
    builder::sampleDatabase(source, size);
    builder::writeDatabase(game, source);
  }
  int64_t bytes = 0;
  for (auto _ : state) {
    auto database = std::make_unique<TQelDataBase>();
    database->Load();
    bytes = database->FLoadedSize;
    state.PauseTiming();
    database.reset();
    state.ResumeTiming();
  }
  state.counters["bytes"] = static_cast<double>(bytes);
}

void LoadLargeDatabase(benchmark::State& state) {
  loadDatabase(state, kLargeGame);
}

// The same game without its common events: what the tables cost apart from the scripts.
void LoadLargeDatabaseWithoutScripts(benchmark::State& state) {
  builder::DatabaseSize size = kLargeGame;
  size.commonEvents = 0;
  loadDatabase(state, size);
}

}  // namespace

BENCHMARK(LoadLargeDatabase)->Unit(benchmark::kMillisecond);
BENCHMARK(LoadLargeDatabaseWithoutScripts)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
