// Ids that outlive their objects, destruction while handling contacts, and determinism.
#include <algorithm>
#include <functional>
#include <random>

#include "physics_fixture.h"

namespace platform::testing {
namespace {

using Lifetime = PhysicsFixture;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

TEST_F(Lifetime, DestroyingWhileWalkingTheContactsIsSafe) {
    for (uint64_t user = 1; user <= 5; ++user) box(user, {0.1f * static_cast<float>(user), 0});
    world.step(kFrame);
    ASSERT_EQ(world.contacts_begun().size(), 10u);  // every pair of five

    // As a contact handler might: each pair still standing removes its older shape's body.
    int handled = 0;
    // Bodies die while the list is being walked, and c.a is used again after its own body is gone.
    // The entry must therefore keep the old id, which has to read as invalid and give user 0.
    for (const ContactBegin& c : world.contacts_begun()) {
        // A shape can appear in several pairs. Once (1,2) has removed shape 1, the pairs (1,3),
        // (1,4) and (1,5) name a dead shape and are passed over.
        if (!world.valid(c.a) || !world.valid(c.b)) continue;
        ++handled;
        world.destroy_body(world.shape_body(c.a));
        EXPECT_FALSE(world.valid(c.a));
        EXPECT_EQ(world.shape_user(c.a), 0u);
    }
    EXPECT_EQ(handled, 4);  // 1 goes with (1,2), 2 with (2,3), ...; only shape 5 is left
    EXPECT_EQ(world.body_count(), 1u);
    EXPECT_EQ(world.shape_count(), 1u);
    EXPECT_THAT(run(3), IsEmpty());

    // Box 6 lands exactly on box 5 and within reach of where the other four stood. A leftover of
    // any of those would show up as an extra pair.
    box(6, {0.5f, 0});
    EXPECT_THAT(step(), ElementsAre(UserPair{5, 6}));
}

// The boxes start 3 apart with 2 units of clear space between them, so contacts can come only from
// the moves made here. Shape 2 goes before the first step and must leave neither a contact nor a
// point hit behind.
TEST_F(Lifetime, DestroyedBodyReportsNothingLater) {
    ShapeId still = box(1, {0, 0});
    ShapeId gone = box(2, {3, 0});
    box(3, {6, 0});
    world.destroy_body(body_of(gone));
    move(still, {3, 0});  // where shape 2 was
    EXPECT_THAT(step(), IsEmpty());
    EXPECT_EQ(world.shapes_at_point({3, 0}, ~0u), (std::vector<ShapeId>{still}));
    // Meeting the living shape 3 shows that the empty result above came from the removal, and not
    // from shape 1 having stopped reporting.
    move(still, {6, 0});
    EXPECT_THAT(step(), ElementsAre(UserPair{1, 3}));
}

// The body carries user 7 while its shapes carry 1 and 2, so the pair expected below also shows
// that contacts report the user of the shape, not that of the body.
TEST_F(Lifetime, RemovingOneShapeKeepsTheBodyAndItsOtherShapes) {
    BodyId body = world.create_body({0, 0}, 7);
    ShapeId left = world.add_shape(body, {.offset = {-2, 0}, .user = 1});
    ShapeId right = world.add_shape(body, {.offset = {2, 0}, .user = 2});
    world.remove_shape(left);
    EXPECT_TRUE(world.valid(body));
    EXPECT_TRUE(world.valid(right));
    EXPECT_EQ(world.shape_count(), 1u);
    EXPECT_EQ(world.shape_body(right), body);
    EXPECT_FALSE(world.shape_at_point({-2, 0}, ~0u));

    // Box 3 stands where the removed shape was and box 4 where the remaining one is. Only the
    // second may start a contact.
    box(3, {-2, 0});
    box(4, {2, 0});
    EXPECT_THAT(step(), ElementsAre(UserPair{2, 4}));

    // Destroying the body takes its remaining shape along, which leaves the shapes of boxes 3 and
    // 4 as the two counted.
    world.destroy_body(body);
    EXPECT_FALSE(world.valid(right));
    EXPECT_EQ(world.shape_count(), 2u);
}

// A body of many shapes (more than a body keeps in its own slot), some removed on the way:
// the rest move with it, are found, and all go with it.
TEST_F(Lifetime, ABodyOfManyShapesMovesAndGoesWithAllOfThem) {
    BodyId body = world.create_body({0, 0}, 9);
    std::vector<ShapeId> parts;
    for (int i = 0; i < 7; ++i)
        parts.push_back(
            world.add_shape(body, {.offset = {3.0f * static_cast<float>(i), 0}, .user = 10u + i}));
    world.remove_shape(parts[1]);
    world.remove_shape(parts[5]);
    parts.push_back(world.add_shape(body, {.offset = {0, 3}, .user = 20}));
    world.set_position(body, {0, 10});
    for (size_t i = 0; i < parts.size(); ++i) {
        const bool removed = i == 1 || i == 5;
        const Vec2 at = i == 7 ? Vec2{0, 13} : Vec2{3.0f * static_cast<float>(i), 10};
        const auto found = world.shape_at_point(at, ~0u);
        EXPECT_EQ(found.has_value(), !removed) << "part " << i;
        if (found) {
            EXPECT_EQ(*found, parts[i]) << "part " << i;
        }
    }
    EXPECT_EQ(world.shape_count(), 6u);
    world.destroy_body(body);
    EXPECT_EQ(world.shape_count(), 0u);
    for (ShapeId part : parts) EXPECT_FALSE(world.valid(part));
    // The slot, reused, starts with no shapes of the old body.
    BodyId next = world.create_body({0, 0}, 30);
    ShapeId one = world.add_shape(next, {.user = 31});
    world.destroy_body(next);
    EXPECT_FALSE(world.valid(one));
    EXPECT_EQ(world.shape_count(), 0u);
}

TEST_F(Lifetime, AShapesOwnerGoesWithItAndANewShapeInItsSlotHasNone) {
    int first = 0, second = 0;
    ShapeId a = box(1, {0, 0});
    ShapeId b = box(2, {5, 0});
    world.set_shape_owner(a, &first);
    world.set_shape_owner(b, &second);
    EXPECT_EQ(world.shape_owner(a), &first);
    EXPECT_EQ(world.shape_owner(b), &second);
    world.remove_shape(a);
    EXPECT_EQ(world.shape_owner(a), nullptr);
    world.set_shape_owner(a, &first);  // a stale id changes nothing
    ShapeId reused = box(3, {0, 0});
    ASSERT_EQ(reused.index, a.index);
    EXPECT_EQ(world.shape_owner(reused), nullptr);
    EXPECT_EQ(world.shape_owner(a), nullptr);
    world.destroy_body(body_of(b));
    EXPECT_EQ(world.shape_owner(b), nullptr);
}

TEST_F(Lifetime, StaleAndEmptyIdsAreIgnored) {
    ShapeId stale_shape = box(1, {0, 0});
    BodyId stale_body = body_of(stale_shape);
    world.destroy_body(stale_body);
    // The freed slots are reused at once; the old ids must not reach the new owners.
    ShapeId fresh = box(2, {5, 0});
    BodyId fresh_body = body_of(fresh);
    // Without slot reuse a stale id would merely point at an empty slot and the checks below would
    // prove little. With the same index, only the rest of the id can tell the old owner from the
    // new one.
    ASSERT_EQ(fresh.index, stale_shape.index);
    ASSERT_EQ(fresh_body.index, stale_body.index);
    EXPECT_TRUE(stale_shape);  // a handle once handed out, though its shape is gone
    EXPECT_FALSE(ShapeId{});

    // Three kinds of bad id are tried: one whose slot now has another owner, an empty one, and one
    // with an index far beyond the single body alive here. Writes must do nothing, reads must give
    // zero values, and add_shape must return an id that tests false.
    for (BodyId b : {stale_body, BodyId{}, BodyId{99, 1}}) {
        world.set_position(b, {1, 1});
        world.set_velocity(b, {1, 1});
        world.destroy_body(b);
        EXPECT_FALSE(world.add_shape(b, {}));
        EXPECT_FALSE(world.valid(b));
        EXPECT_EQ(world.position(b), (Vec2{}));
        EXPECT_EQ(world.velocity(b), (Vec2{}));
        EXPECT_EQ(world.body_user(b), 0u);
    }
    for (ShapeId s : {stale_shape, ShapeId{}, ShapeId{99, 1}}) {
        world.set_shape_enabled(s, false);
        world.set_shape_layer(s, 3);
        world.remove_shape(s);
        EXPECT_FALSE(world.valid(s));
        EXPECT_FALSE(world.shape_enabled(s));
        EXPECT_EQ(world.shape_user(s), 0u);
        EXPECT_FALSE(world.shape_body(s));
    }

    // The writes above return nothing to check, so their harm would show here. Each value differs
    // from what the loops tried to set: position {5, 0} against {1, 1}, layer 0 against 3, enabled
    // against disabled.
    EXPECT_EQ(world.position(fresh_body), (Vec2{5, 0}));
    EXPECT_EQ(world.velocity(fresh_body), (Vec2{}));
    EXPECT_TRUE(world.shape_enabled(fresh));
    EXPECT_EQ(world.shape_layer(fresh), 0);
    EXPECT_EQ(world.body_user(fresh_body), 2u);
    EXPECT_EQ(world.body_count(), 1u);
    EXPECT_EQ(world.shape_count(), 1u);
}

// A busy little battle: lanes of walkers teleported each frame, arrows with velocities,
// shapes switched off and on, bodies destroyed and created. Returns every contact as
// (frame, user a, user b).
std::vector<std::tuple<int, uint64_t, uint64_t>> play(PhysicsWorld& world) {
    // The fixed seed gives both runs the same draws. The standard leaves the exact output of
    // uniform_real_distribution to the library, so runs are compared with each other and not with
    // a stored list.
    std::mt19937 rng(42);
    std::uniform_real_distribution<float> unit(0, 1);
    std::vector<ShapeId> shapes;
    uint64_t next_user = 1;
    // Body and shape share a user number that grows by one with each spawn. The caller's check
    // that the older shape comes first in a pair depends on this.
    auto spawn = [&](Vec2 at, Vec2 velocity) {
        BodyId body = world.create_body(at, next_user);
        world.set_velocity(body, velocity);
        bool round = unit(rng) < 0.5f;
        shapes.push_back(world.add_shape(body, {.kind = round ? ShapeKind::Circle : ShapeKind::Box,
                                                .size = {0.6f, 0.6f},
                                                .radius = 0.3f,
                                                .layer = static_cast<int>(next_user % 3),
                                                .user = next_user}));
        ++next_user;
    };
    world.set_layers_collide(1, 1, false);
    // Five lanes lie 1 apart and shapes are 0.6 high, so contacts happen only within a lane. Every
    // fourth body gets a speed between -4 and 4; the others start at rest.
    for (int i = 0; i < 60; ++i)
        spawn({unit(rng) * 20, static_cast<float>(i % 5)},
              i % 4 == 0 ? Vec2{8 * unit(rng) - 4, 0} : Vec2{});

    std::vector<std::tuple<int, uint64_t, uint64_t>> events;
    for (int frame = 0; frame < 240; ++frame) {
        // The list keeps the ids of destroyed shapes, so the body must be checked before it is
        // moved. Shapes with a velocity are left to the step; the resting ones among every third
        // are shifted by 0.05 a frame.
        for (size_t i = 0; i < shapes.size(); i += 3) {
            BodyId body = world.shape_body(shapes[i]);
            if (world.valid(body) && world.velocity(body) == Vec2{})
                world.set_position(body, world.position(body) - Vec2{0.05f, 0});
        }
        // Scaling by size() - 1 keeps the index in range even if a draw rounds up to 1. The pick
        // may be a dead shape, which reads as disabled and ignores being enabled.
        ShapeId pick =
            shapes[static_cast<size_t>(unit(rng) * static_cast<float>(shapes.size() - 1))];
        world.set_shape_enabled(pick, !world.shape_enabled(pick));
        // The list grows by one each time, so the remainder moves about: at frame 80 it holds 64
        // shapes and index 16 is chosen. An index can come up again after its body is gone, and
        // destroying that does nothing.
        if (frame % 20 == 0) {
            world.destroy_body(
                world.shape_body(shapes[static_cast<size_t>(frame) % shapes.size()]));
            spawn({20, static_cast<float>(frame % 5)}, {-6, 0});
        }
        // Every seventh frame lasts 0.05 s, three times the usual length, so a spawned shape with
        // speed 6 covers 0.3 units instead of 0.1.
        world.step(frame % 7 == 0 ? 0.05f : kFrame);
        // Users are read before the next frame destroys anything, because a dead shape would give
        // 0.
        for (const ContactBegin& c : world.contacts_begun())
            events.emplace_back(frame, world.shape_user(c.a), world.shape_user(c.b));
    }
    return events;
}

TEST(PhysicsDeterminism, SameCallsGiveTheSameContactsInTheSameOrder) {
    PhysicsWorld first, second;
    auto a = play(first);
    auto b = play(second);
    // Two empty lists would also compare equal, so the comparison means something only when there
    // are plenty of events.
    ASSERT_GT(a.size(), 100u);  // the scenario really makes contacts
    EXPECT_EQ(a, b);
    // Within a frame the pairs come oldest first (users grow with creation).
    for (const auto& [frame, older, newer] : a) EXPECT_LT(older, newer) << "frame " << frame;
    // Tuples compare by frame, then older user, then newer user, so this fixes the order within a
    // frame as well as between frames. Being sorted also puts equal events side by side, which
    // lets the adjacent_find below rule out every repeat.
    EXPECT_TRUE(std::is_sorted(a.begin(), a.end()));
    EXPECT_EQ(std::adjacent_find(a.begin(), a.end()), a.end());
}

}  // namespace
}  // namespace platform::testing
