// One engine frame with 1,000 behaviours running routines and 500 moving trigger shapes.
#include <benchmark/benchmark.h>

#include "platform/behaviour.h"
#include "platform/engine.h"
#include "platform/physics.h"

using namespace platform;

namespace {

struct Busy : BehaviourOf<Busy> {
    int ticks = 0;
    // Endless by design: the routine suspends before it counts, so each resumption adds one tick
    // and it never runs to completion.
    Routine per_frame() {
        while (true) {
            co_await next_frame();
            ++ticks;
        }
    }
    Routine per_second() {
        for (;;) {
            co_await wait_seconds(0.25);
            ++ticks;
        }
    }
    // Two routines per object, one woken every frame and one every quarter second, so 1,000
    // objects keep 2,000 coroutines suspended.
    void start() override {
        start_routine(per_frame());
        start_routine(per_second());
    }
    void update() override { ticks += 1; }
};

struct Mover : BehaviourOf<Mover> {
    float speed = 1;
    void update() override {
        Vec3 p = object().position();
        p.x -= speed * delta_time();
        if (p.x < -18) p.x = 18;
        object().set_position(p);
    }
};

struct Toucher : BehaviourOf<Toucher> {
    int contacts = 0;
    void on_trigger_enter(Collider&) override { ++contacts; }
};

void BM_Frame(benchmark::State& state) {
    EngineConfig config;
    config.log_to_stderr = false;
    Engine engine(config);
    engine.add_scene("Bench", [](Scene& s) {
        for (int i = 0; i < 1000; ++i) s.create("busy").add_component<Busy>();
        for (int i = 0; i < 500; ++i) {
            auto& o = s.create("unit");
            int lane = i % 5;
            // Shape 123 lies in column 23 on lane 3, at x = -9.72, y = 0. Shapes 100 apart share a
            // starting point, so they begin in stacks of five.
            o.set_local_position({-18.0f + static_cast<float>(i % 100) * 0.36f,
                                  -7.5f + 2.5f * static_cast<float>(lane), 0});
            o.add_component<BoxCollider>().size = {0.8f, 1.6f};
            o.add_component<Toucher>();
            // Every second shape moves, at speeds from 1.0 to 2.8, so moving stacks spread out and
            // pass the standing ones, giving new contacts.
            if (i % 2 == 0)
                o.add_component<Mover>().speed = 1.0f + static_cast<float>(i % 7) * 0.3f;
        }
    });
    engine.load_scene(0);
    // Gets start calls and the first overlaps over with before timing.
    engine.run_frames(10);
    for (auto _ : state) engine.step();
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_Frame)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
