// Frame time of the headless software renderer at 1920x1080: engine step, particle simulation
// and drawing of one frame (no read-back), with 300 animated things on screen.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <string>

#include "app/showcase.h"
#include "platform/behaviour.h"
#include "platform/engine.h"
#include "platform/present/presenter.h"
#include "platform/present/sdl_system.h"
#include "platform/renderers.h"
#include "platform/scene.h"
#include "platform/skeleton_animation.h"
#include "platform/store/log.h"

namespace {

using namespace platform;

// Bobs its sprite every frame, and turns it too when asked (a spinning sprite cannot be copied
// as a rectangle and is filled as two triangles instead).
class Wobble : public BehaviourOf<Wobble> {
  public:
    // Centre of the motion. The position is computed from it anew each frame instead of being
    // added to, so the sprite cannot drift however long the run lasts.
    Vec3 home{};
    float phase = 0;
    bool turn = false;
    void update() override {
        const float t = static_cast<float>(engine().clock().time()) * 3 + phase;
        object().set_position({home.x + std::sin(t) * 0.3f, home.y + std::cos(t) * 0.2f, 0});
        // Swings the angle between -20 and 20, in step with the sideways motion because both use
        // the same sine.
        if (turn) object().set_local_rotation(std::sin(t) * 20);
    }
};

const char* const kSprites[] = {"units/iron_pickup.svg", "units/arrow.svg", "units/ember.svg",
                                "showcase/tile.svg"};
const char* const kRigs[] = {"rigs/swordman.rig.json", "rigs/enemy_sword.rig.json",
                             "rigs/arrowman.rig.json"};
// Paired by index with kRigs, since both are read with i % 3: the first rig plays attack1, the
// second walk and the third idle. Reordering one list changes the pairs.
const char* const kAnimations[] = {"attack1", "walk", "idle"};

// Owns a complete headless set-up, from the SDL system to the presenter, and runs one frame of it
// at a time. The log is the first field, so it outlives the system that was started with it.
struct Rig {
    Log quiet;
    std::unique_ptr<SdlSystem> sdl;
    std::unique_ptr<Engine> engine;
    std::unique_ptr<RenderDevice> device;
    std::unique_ptr<Presenter> presenter;

    explicit Rig(SceneBuilder build) {
        quiet.set_stderr(false);
        std::string error;
        sdl = SdlSystem::start({.headless = true, .audio = false}, error, quiet);
        EngineConfig config;
        config.log_to_stderr = false;
        engine = std::make_unique<Engine>(config);
        // The scene is built from the caller's function, which is moved in here and not usable
        // afterwards.
        engine->add_scene("Bench", std::move(build));
        engine->load_scene(0);
        DeviceOptions options;
        options.headless = true;
        device = RenderDevice::create(options, error, engine->log());
        presenter = std::make_unique<Presenter>(*engine, *device);
    }
    // Tears down in the reverse order of creation, because the presenter was built on the engine
    // and the device. The explicit resets keep that order even if the fields are rearranged.
    ~Rig() {
        presenter.reset();
        device.reset();
        engine.reset();
        sdl.reset();
    }
    void frame() {
        // The engine goes first, so that particles and drawing work from the positions of this
        // frame.
        engine->step();
        presenter->simulate();
        presenter->draw();
    }
};

// Twenty columns by rows of integer division: point 0 is at (-17.5, -8), and point 299, in column
// 19 and row 14, is at (17.65, 10.2).
Vec3 grid_point(int i) {
    return {-17.5f + static_cast<float>(i % 20) * 1.85f, -8 + static_cast<float>(i / 20) * 1.3f, 0};
}

void BM_Frame300Sprites(benchmark::State& state) {
    const bool turn = state.range(0) != 0;
    // The flag is captured by value, so the builder handed to the engine does not depend on this
    // function's local variable.
    Rig rig([turn](Scene& s) {
        for (int i = 0; i < 300; ++i) {
            auto& o = s.create("sprite" + std::to_string(i));
            auto& r = o.add_component<SpriteRenderer>();
            r.sprite = kSprites[i % 4];
            r.size = {1.2f, 1.2f};
            // Seven orders against four images share no common factor, so every order holds all
            // four images and neighbours in the grid differ in both.
            r.sorting_order = i % 7;
            auto& w = o.add_component<Wobble>();
            w.home = grid_point(i);
            // A different phase for each sprite keeps them from moving in unison.
            w.phase = static_cast<float>(i);
            w.turn = turn;
        }
    });
    for (int i = 0; i < 10; ++i) rig.frame();  // rasters made
    for (auto _ : state) rig.frame();
    // Read after the loop, so it describes the last frame drawn and costs the timing nothing.
    state.counters["drawn"] = static_cast<double>(rig.presenter->world().drawn());
}
BENCHMARK(BM_Frame300Sprites)->ArgName("turning")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_Frame300Rigs(benchmark::State& state) {
    Rig rig([](Scene& s) {
        for (int i = 0; i < 300; ++i) {
            auto& o = s.create("unit" + std::to_string(i));
            o.set_position(grid_point(i));
            auto& anim = o.add_component<SkeletonAnimation>();
            anim.rig = kRigs[i % 3];
            anim.starting_animation = kAnimations[i % 3];
            // Spreads the units over the sorting layers named 1 to 5, sixty on each.
            o.add_component<MeshRenderer>().sorting_layer = std::to_string(1 + i % 5);
        }
    });
    // Ten untimed frames keep first-use work out of the measurement.
    for (int i = 0; i < 10; ++i) rig.frame();
    for (auto _ : state) rig.frame();
    state.counters["drawn"] = static_cast<double>(rig.presenter->world().drawn());
}
BENCHMARK(BM_Frame300Rigs)->Unit(benchmark::kMillisecond);

void BM_FrameShowcase(benchmark::State& state) {
    // Uses the application's own showcase scene in place of a generated grid, so its figure
    // changes whenever that scene does.
    Rig rig(app::build_showcase);
    for (int i = 0; i < 10; ++i) rig.frame();
    for (auto _ : state) rig.frame();
}
BENCHMARK(BM_FrameShowcase)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
