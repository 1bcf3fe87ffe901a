// Trigger shapes on scene objects: contacts to both sides, re-enabling, rays, point queries.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/behaviour.h"
#include "platform/physics.h"
#include "test_support.h"

using namespace platform;
using platform::testing::engine_with_scene;

namespace {

// Keeps the name of the other object for each contact that starts, in order. A second contact with
// the same object adds its name again, so the size counts starts and not partners.
struct ContactLog : BehaviourOf<ContactLog> {
    std::vector<std::string> touched;
    void on_trigger_enter(Collider& other) override { touched.push_back(other.object().name()); }
};

// Moves the object through its transform and not through a body velocity, so contacts depend on
// physics following the transform. A positive speed goes towards negative x.
struct Walker : BehaviourOf<Walker> {
    float speed = 0;
    void update() override { object().translate({-speed * delta_time(), 0, 0}); }
};

// Every object gets a collider and a log but no Rigidbody. Tests add what else they need through
// the returned reference.
GameObject& box(Scene& s, const char* name, Vec3 at, Vec2 size = {1, 1}) {
    auto& o = s.create(name);
    o.set_local_position(at);
    o.add_component<BoxCollider>().size = size;
    o.add_component<ContactLog>();
    return o;
}

}  // namespace

TEST(PhysicsContacts, TransformMovedShapesTellBothSidesOnceWhileOverlapping) {
    auto engine = engine_with_scene([](Scene& s) {
        auto& enemy = box(s, "enemy", {10, 0, 0});
        enemy.add_component<Walker>().speed = 3;
        box(s, "soldier", {0, 0, 0});
    });
    Scene& s = *engine->scene();
    auto* enemy_log = s.find("enemy")->get_component<ContactLog>();
    auto* soldier_log = s.find("soldier")->get_component<ContactLog>();
    engine->run_seconds(2.5);  // 7.5 units: the edges are still 1.5 apart
    EXPECT_TRUE(enemy_log->touched.empty());
    // The enemy is now at x -0.5, half a unit past the soldier's centre and still overlapping it.
    // The edges met after 3 seconds, so the single contact falls within this run.
    engine->run_seconds(1.0);
    EXPECT_EQ(enemy_log->touched, std::vector<std::string>{"soldier"});
    EXPECT_EQ(soldier_log->touched, std::vector<std::string>{"enemy"});
    // Stopping here keeps the overlap going. At speed 3 the enemy would otherwise leave the
    // soldier's far side within about 0.2 seconds.
    s.find("enemy")->get_component<Walker>()->speed = 0;
    engine->run_seconds(3);  // resting in contact for longer than any sleep timer
    EXPECT_EQ(enemy_log->touched.size(), 1u) << "no repeat while overlapping";
}

// The log belongs to "a", which is never switched, so each new entry comes from "b" returning. The
// count goes from 1 to 2 after the collider is toggled and to 3 after the whole object is.
TEST(PhysicsContacts, ReEnablingAShapeWhileOverlappingStartsANewContact) {
    auto engine = engine_with_scene([](Scene& s) {
        box(s, "a", {0, 0, 0});
        box(s, "b", {0.5f, 0, 0});
    });
    Scene& s = *engine->scene();
    engine->run_frames(2);
    auto* log = s.find("a")->get_component<ContactLog>();
    ASSERT_EQ(log->touched.size(), 1u);
    auto* shape = s.find("b")->get_component<BoxCollider>();
    shape->set_enabled(false);
    // Frames are run while the shape is off, so that physics has a chance to see it gone before it
    // returns.
    engine->run_frames(2);
    shape->set_enabled(true);
    engine->run_frames(2);
    EXPECT_EQ(log->touched.size(), 2u);
    GameObject* b = s.find("b");
    b->set_active(false);  // hiding an object takes its shapes out too
    engine->run_frames(2);
    b->set_active(true);
    engine->run_frames(2);
    EXPECT_EQ(log->touched.size(), 3u);
}

// The arrow and the enemy have different z values and still meet, so contacts depend on x and y
// alone.
TEST(PhysicsContacts, VelocityBodiesMoveTheirObjectsAndHitThinTargets) {
    auto engine = engine_with_scene([](Scene& s) {
        auto& arrow = box(s, "arrow", {-5, 0, -1}, {0.6f, 0.1f});
        arrow.add_component<Rigidbody>().velocity = {18, 0};
        box(s, "enemy", {5, 0, 0}, {0.2f, 2});
    });
    // With time running three times as fast, half a second carries the arrow 27 units instead of
    // 9, and 9 would leave it short of x 5. At 60 frames a second that is 0.9 units a frame, more
    // than the 0.8 that both widths make together, so checking only where each frame ends could
    // miss the target.
    engine->clock().set_time_scale(3);
    engine->run_seconds(0.5);
    Scene& s = *engine->scene();
    EXPECT_GT(s.find("arrow")->position().x, 5.0f);
    // Moving by velocity must change x and y only and leave the object's depth as it was.
    EXPECT_FLOAT_EQ(s.find("arrow")->position().z, -1.0f);
    EXPECT_EQ(s.find("enemy")->get_component<ContactLog>()->touched,
              std::vector<std::string>{"arrow"});
}

// All three boxes overlap. The two on the enemy layer must ignore each other, while "f", left on
// the layer it was created with, still meets "e1".
TEST(PhysicsContacts, LayersThatNeverMeetMakeNoContacts) {
    Engine engine(platform::testing::quiet_config());
    PhysicsLayers& layers = engine.physics_layers();
    int enemy = layers.index("enemy");
    layers.set_collide(enemy, enemy, false);
    // The builder captures the layer number by reference, so that variable has to live until the
    // scene has been built.
    engine.add_scene("S", [&](Scene& s) {
        box(s, "e1", {0, 0, 0}).set_layer(enemy);
        box(s, "e2", {0.2f, 0, 0}).set_layer(enemy);
        box(s, "f", {0.4f, 0, 0});
    });
    engine.load_scene(0);
    engine.run_frames(3);
    auto* log = engine.scene()->find("e1")->get_component<ContactLog>();
    EXPECT_EQ(log->touched, std::vector<std::string>{"f"});
}

// The boxes lie along negative x with near faces at distances 1.5, 3.5 and 7.5. The mask hides the
// first, so the expected hit is at 3.5 and a ray of length 3 finds nothing.
TEST(PhysicsQueries, RaysRespectLengthMaskAndFirstHit) {
    Engine engine(platform::testing::quiet_config());
    int friends = engine.physics_layers().index("frinds");
    engine.add_scene("S", [&](Scene& s) {
        box(s, "near_other_layer", {-2, 0, 0});
        box(s, "near", {-4, 0, 0}).set_layer(friends);
        box(s, "far", {-8, 0, 0}).set_layer(friends);
    });
    engine.load_scene(0);
    engine.step();
    Scene& s = *engine.scene();
    uint32_t mask = 1u << friends;
    RaycastHit hit = s.raycast({0, 0}, {-1, 0}, std::numeric_limits<float>::infinity(), mask);
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit.object()->name(), "near");
    EXPECT_NEAR(hit.distance, 3.5f, 1e-3);
    EXPECT_FALSE(s.raycast({0, 0}, {-1, 0}, 3.0f, mask)) << "the ray stops at its length";
    EXPECT_EQ(s.raycast({0, 0}, {-1, 0}, 100, ~0u).object()->name(), "near_other_layer");
    // No step runs between this and the next ray, so disabling a collider must affect queries at
    // once.
    s.find("near")->get_component<BoxCollider>()->set_enabled(false);
    EXPECT_EQ(s.raycast({0, 0}, {-1, 0}, 100, mask).object()->name(), "far");
    EXPECT_FALSE(s.raycast({0, 0}, {1, 0}, 100, ~0u));
}

// The pickup covers 0.25 to 0.75 on both axes and lies within the tile, so {0.6, 0.6} is in both
// and {-0.6, -0.6} in the tile alone. The 250 units of depth between them do not keep either out
// of the result.
TEST(PhysicsQueries, PointQueryFindsTheShapeUnderAPointNewestFirst) {
    auto engine = engine_with_scene([](Scene& s) {
        box(s, "tile", {0, 0, 0}, {2, 2});
        box(s, "pickup", {0.5f, 0.5f, -250}, {0.5f, 0.5f});
    });
    Scene& s = *engine->scene();
    engine->step();
    ASSERT_NE(s.overlap_point({0.6f, 0.6f}), nullptr);
    EXPECT_EQ(s.overlap_point({0.6f, 0.6f})->object().name(), "pickup");
    EXPECT_EQ(s.overlap_point({-0.6f, -0.6f})->object().name(), "tile");
    EXPECT_EQ(s.overlap_point({5, 5}), nullptr);
    EXPECT_EQ(s.overlap_point_all({0.6f, 0.6f}).size(), 2u);
}

// Both shapes lie under the tapped point and both can count presses. The one at z -250 must take
// the press alone, so the tile's count of 0 matters as much as the pickup's 1.
TEST(PhysicsInput, PressGoesToTheShapeNearestTheCamera) {
    struct Pressable : BehaviourOf<Pressable> {
        int presses = 0;
        void on_pointer_down() override { ++presses; }
    };
    auto engine = engine_with_scene([](Scene& s) {
        box(s, "tile", {0, 0, 0}, {2, 2}).add_component<Pressable>();
        box(s, "pickup", {0, 0, -250}, {1, 1}).add_component<Pressable>();
    });
    Scene& s = *engine->scene();
    engine->tap_world({0.1f, 0.1f});
    // The tap is only read back after frames have run, which gives the engine time to deliver it.
    engine->run_frames(2);
    EXPECT_EQ(s.find("pickup")->get_component<Pressable>()->presses, 1);
    EXPECT_EQ(s.find("tile")->get_component<Pressable>()->presses, 0);
}
