// Cost of the trigger world at battle scale: 500 shapes on five lanes, stepped at 60 Hz.
#include <benchmark/benchmark.h>

#include <random>
#include <vector>

#include "platform/physics/physics_world.h"

namespace {

using platform::BodyId;
using platform::PhysicsWorld;
using platform::ShapeKind;
using platform::Vec2;

constexpr float kFrame = 1.0f / 60.0f;
constexpr float kLaneLength = 30;
constexpr int kLanes = 5;
// Left unscoped so that a layer converts to int by itself and can serve as a shift count: 1u <<
// kFriends is 4, the mask holding only that layer.
enum Layer { kEnemies = 1, kFriends = 2, kArrows = 3, kTiles = 4 };

float lane_y(int lane) {
    return 1.5f * static_cast<float>(lane);
}

// 300 walkers teleported each frame, 100 arrows with velocities, 50 standing soldiers and
// 50 tiles. `game_matrix` turns off the pairs the battle never needs.
struct Battle {
    // Switches off contacts within the enemy, friend and arrow layers, and every pair that
    // involves a tile. Enemies, friends and arrows still meet each other.
    explicit Battle(bool game_matrix) {
        if (game_matrix) {
            for (int layer : {kEnemies, kFriends, kArrows})
                world.set_layers_collide(layer, layer, false);
            for (int layer = 0; layer < PhysicsWorld::kLayerCount; ++layer)
                world.set_layers_collide(kTiles, layer, false);
        }
        // A fixed seed gives both matrix settings the same starting layout, so their timings
        // compare like with like.
        std::mt19937 rng(3);
        std::uniform_real_distribution<float> along(0, kLaneLength);
        auto add = [&](Vec2 at, platform::ShapeDef def) {
            // bodies.size() is read before the push, so the value handed over with the body is the
            // index it is about to get in bodies.
            BodyId body = world.create_body(at, bodies.size());
            world.add_shape(body, def);
            bodies.push_back(body);
            return body;
        };
        for (int i = 0; i < 500; ++i) {
            int lane = i % kLanes;
            Vec2 at{along(rng), lane_y(lane)};
            if (i < 300) {
                walkers.push_back(add(at, {.size = {0.8f, 1.2f}, .layer = kEnemies}));
            } else if (i < 400) {
                BodyId arrow = add(at, {.size = {0.5f, 0.1f}, .layer = kArrows});
                // Odd arrows fly right and even ones left at 18 units a second, which is 0.3 a
                // frame.
                world.set_velocity(arrow, {i % 2 ? 18.0f : -18.0f, 0});
                arrows.push_back(arrow);
            } else if (i < 450) {
                add(at, {.kind = ShapeKind::Circle, .radius = 0.4f, .layer = kFriends});
            } else {
                // Tiles ignore the random position. Along a lane they stand 2 apart, and each lane
                // starts 0.4 further on than the one before: tile 487 is on lane 2 at 2 * 37 / 5 =
                // 14.8.
                add({2.0f * static_cast<float>(i - 450) / kLanes, lane_y(lane)},
                    {.size = {1.4f, 1.4f}, .layer = kTiles});
            }
        }
    }

    void frame() {
        for (size_t i = 0; i < walkers.size(); ++i) {
            Vec2 p = world.position(walkers[i]);
            // Speeds run from 0.5 to 0.99 in fifty steps, so walkers on a lane keep overtaking one
            // another and the set of overlaps keeps changing.
            p.x -= (0.5f + 0.01f * static_cast<float>(i % 50)) * kFrame;
            // Adding the length keeps the overshoot: a walker at -0.005 returns at 29.995, so the
            // spacing between equally fast walkers survives the wrap.
            if (p.x < 0) p.x += kLaneLength;
            world.set_position(walkers[i], p);
        }
        for (BodyId arrow : arrows) {
            Vec2 p = world.position(arrow);
            // An arrow past either end restarts exactly at the opposite one. Only its position is
            // set here; its velocity is left alone.
            if (p.x < 0 || p.x > kLaneLength)
                world.set_position(arrow, {p.x < 0 ? kLaneLength : 0, p.y});
        }
        world.step(kFrame);
        // Read right after the step, so that each step's new contacts are added to the total.
        contacts += world.contacts_begun().size();
    }

    PhysicsWorld world;
    std::vector<BodyId> bodies, walkers, arrows;
    size_t contacts = 0;
};

void BM_Step500(benchmark::State& state) {
    Battle battle(state.range(0) != 0);
    for (int i = 0; i < 60; ++i) battle.frame();  // settle the broad phase
    // Drops the contacts of the warm-up, since kAvgIterations divides the total by the timed
    // iterations only.
    battle.contacts = 0;
    for (auto _ : state) battle.frame();
    state.counters["contacts_per_step"] = benchmark::Counter(static_cast<double>(battle.contacts),
                                                             benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_Step500)->ArgName("game_matrix")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// One detection ray along a lane, as every unit casts each frame.
void BM_LaneRay(benchmark::State& state) {
    Battle battle(true);
    battle.frame();
    int lane = 0;
    for (auto _ : state) {
        auto hit = battle.world.raycast({kLaneLength, lane_y(lane) + 0.5f}, {-1, 0},
                                        std::numeric_limits<float>::infinity(), 1u << kFriends);
        benchmark::DoNotOptimize(hit);
        // Takes the lanes in turn, so the figure is an average over all five rather than the cost
        // of one.
        lane = (lane + 1) % kLanes;
    }
}
BENCHMARK(BM_LaneRay)->Unit(benchmark::kMicrosecond);

// A tap on the field, as placement and the power-ups query it.
void BM_PointQuery(benchmark::State& state) {
    Battle battle(true);
    battle.frame();
    float x = 0;
    for (auto _ : state) {
        // The mask limits the query to tiles. The point slides along the middle lane in steps of
        // 0.37, which do not divide the tile spacing of 2, so successive queries fall at different
        // places relative to the tiles.
        auto shape = battle.world.shape_at_point({x, lane_y(2)}, 1u << kTiles);
        benchmark::DoNotOptimize(shape);
        x = x > 20 ? 0 : x + 0.37f;
    }
}
BENCHMARK(BM_PointQuery)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
