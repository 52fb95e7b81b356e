// Start-up cost of the game database: a large game's "QLM_RT.qdb" made by the game builder,
// loaded from the game folder as the player does.
#include <benchmark/benchmark.h>

#include "data/DataBaseObj.h"
#include "tests/fixtures/DatabaseBuilder.h"

namespace {

constexpr fixtures::DatabaseSize kLargeGame{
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

void LoadLargeDatabase(benchmark::State& state) {
  fixtures::GameBuilder game;
  TQelDataBase database;
  fixtures::sampleDatabase(database, kLargeGame);
  fixtures::writeDatabase(game, database);
  for (auto _ : state) {
    database.Reset();
    database.Load();
    benchmark::DoNotOptimize(DbCommonEvent->Count());
  }
  state.counters["bytes"] = database.FLoadedSize;
}

}  // namespace

BENCHMARK(LoadLargeDatabase)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
