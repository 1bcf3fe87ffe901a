// A crowded battle, headless and without drawing: every tile of the five lanes holds a soldier
// and 200 to 3,200 enemies (half of them archers) walk, fight and shoot. Reports the cost of one
// frame.
#include <benchmark/benchmark.h>

#include "crowded_battle.h"

namespace {

void BM_CrowdedBattleFrame(benchmark::State& state) {
    bench::CrowdedBattle battle(static_cast<int>(state.range(0)));
    for (auto _ : state) battle.frame();
    state.counters["soldiers"] = battle.soldiers();
    state.counters["enemies"] = battle.enemies();
}
BENCHMARK(BM_CrowdedBattleFrame)
    ->Arg(200)
    ->Arg(800)
    ->Arg(1600)
    ->Arg(3200)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3000);

}  // namespace

BENCHMARK_MAIN();
