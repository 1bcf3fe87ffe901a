// Rays and point queries: reach, layer masks, disabled shapes, the nearest and the newest.
#include <algorithm>
#include <limits>
#include <random>

#include "physics_fixture.h"

namespace platform::testing {
namespace {

constexpr float kUnbounded = std::numeric_limits<float>::infinity();
constexpr uint32_t kAll = ~0u;
// The layer must be from 0 to 31, since shifting a 32-bit value by 32 or more is undefined. Layer
// 2 gives the mask 4.
constexpr uint32_t layer_bit(int layer) {
    return 1u << layer;
}

// Along +x from the origin: a disabled box whose face is at 1, box 1 (face 2.5, layer 1),
// box 2 (face 5.5, layer 2), circle 4 (face 9.5, layer 1); box 5 straight up (face 2.5).
class Rays : public PhysicsFixture {
  protected:
    // No test in this file steps the world, so queries must see new, moved, disabled and removed
    // shapes straight away.
    void SetUp() override {
        disabled = box(3, {1.5f, 0}, {1, 1}, 1);
        world.set_shape_enabled(disabled, false);
        box(1, {3, 0}, {1, 1}, 1);
        box(2, {6, 0}, {1, 1}, 2);
        circle(4, {10, 0}, 0.5f, 1);
        box(5, {0, 3}, {1, 1}, 1);
    }
    ShapeId disabled;
};

struct RayCase {
    const char* name;
    Vec2 origin, direction;
    // Measured in world units, whatever the length of the direction: {4, 0} still meets the face
    // of box 1 at 2.5, not at 0.625.
    float max_distance;
    uint32_t mask;
    uint64_t user;  // 0: no hit
    // Distance from the origin to the point of entry, which is 0 when the ray starts inside the
    // shape.
    float distance;
};

TEST_F(Rays, TableOfCases) {
    // The distances follow from the faces. Going back from x 7, box 2 ends at 6.5, which gives
    // 0.5; going forward, the circle begins at 9.5, which gives 2.5. From inside box 1 with only
    // layer 2 visible, the next face is at 5.5, again 2.5 away. The lengths 2.4 and 2.6 lie on
    // either side of the face at 2.5, so no case depends on an exact tie.
    const RayCase cases[] = {
        {"unbounded hits the nearest enabled shape", {0, 0}, {1, 0}, kUnbounded, kAll, 1, 2.5f},
        {"too short to reach it", {0, 0}, {1, 0}, 2.4f, kAll, 0, 0},
        {"just long enough", {0, 0}, {1, 0}, 2.6f, kAll, 1, 2.5f},
        {"mask sees only layer 2", {0, 0}, {1, 0}, kUnbounded, layer_bit(2), 2, 5.5f},
        {"mask of an empty layer", {0, 0}, {1, 0}, kUnbounded, layer_bit(7), 0, 0},
        {"direction needs no unit length", {0, 0}, {4, 0}, 3.0f, kAll, 1, 2.5f},
        {"backwards from between shapes", {7, 0}, {-1, 0}, kUnbounded, kAll, 2, 0.5f},
        {"forwards to the circle", {7, 0}, {1, 0}, kUnbounded, kAll, 4, 2.5f},
        {"upwards", {0, 0}, {0, 1}, 10.0f, kAll, 5, 2.5f},
        {"starting inside a shape hits it at once", {3, 0}, {1, 0}, kUnbounded, kAll, 1, 0},
        {"inside a shape the mask hides", {3, 0}, {1, 0}, kUnbounded, layer_bit(2), 2, 2.5f},
        {"zero length inside a shape", {3.2f, 0.2f}, {1, 0}, 0, kAll, 1, 0},
        {"zero length in empty space", {0, 0}, {1, 0}, 0, kAll, 0, 0},
        {"zero direction is a point query", {6, 0}, {0, 0}, 5.0f, kAll, 2, 0},
        {"passing beside everything", {0, -2}, {1, 0}, kUnbounded, kAll, 0, 0},
    };
    for (const RayCase& c : cases) {
        SCOPED_TRACE(c.name);
        auto hit = world.raycast(c.origin, c.direction, c.max_distance, c.mask);
        if (c.user == 0) {
            EXPECT_FALSE(hit);
            continue;
        }
        // The hit is dereferenced below, so a miss has to stop here. An ASSERT leaves the whole
        // test, so the cases after a miss do not run.
        ASSERT_TRUE(hit);
        EXPECT_EQ(world.shape_user(hit->shape), c.user);
        EXPECT_NEAR(hit->distance, c.distance, 1e-4f);
        float length = c.direction.length();
        // A zero direction has no unit vector and dividing by its length would spoil the expected
        // point. With a zero vector instead, that point is the origin itself.
        Vec2 unit = length > 0 ? c.direction * (1 / length) : Vec2{};
        Vec2 expected = c.origin + unit * c.distance;
        EXPECT_NEAR(hit->point.x, expected.x, 1e-4f);
        EXPECT_NEAR(hit->point.y, expected.y, 1e-4f);
    }
}

// The face at 1 is nearer than that of box 1 at 2.5, so the hit must change as soon as the shape
// is enabled, and the id taken in SetUp must still name it.
TEST_F(Rays, DisabledShapeIsSeenOnceEnabled) {
    world.set_shape_enabled(disabled, true);
    auto hit = world.raycast({0, 0}, {1, 0}, kUnbounded, kAll);
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->shape, disabled);
    EXPECT_NEAR(hit->distance, 1.0f, 1e-4f);
}

// Box 6 is created well off the ray and then moved to a face at 1.1, ahead of box 1. A ray using
// the old position would miss it, and one that kept it after removal would not fall back to box 1.
TEST_F(Rays, FollowsAMovedBodyAndForgetsARemovedShape) {
    ShapeId near_box = box(6, {10, 10});
    move(near_box, {1.6f, 0});
    auto hit = world.raycast({0, 0}, {1, 0}, kUnbounded, kAll);
    ASSERT_TRUE(hit);
    EXPECT_EQ(world.shape_user(hit->shape), 6u);
    world.remove_shape(near_box);
    hit = world.raycast({0, 0}, {1, 0}, kUnbounded, kAll);
    ASSERT_TRUE(hit);
    EXPECT_EQ(world.shape_user(hit->shape), 1u);
}

// Rays along one line share what they know of it until a shape there moves, even by a little.
TEST_F(PhysicsFixture, RaysAlongALineFollowAShapeThatMovesAlongIt) {
    const ShapeId walker = box(1, {3, 0.2f});
    box(2, {8, 0.2f});
    for (const float x : {-2.0f, 3.0f, -2.0f, 6.0f, 9.0f, 2.0f}) {
        move(walker, {x, 0.2f});  // the same band throughout
        const auto hit = world.raycast({0, 0}, {1, 0}, 1e4f, ~0u);
        ASSERT_TRUE(hit) << x;
        const bool walker_first = x > 0 && x < 8;
        EXPECT_EQ(world.shape_user(hit->shape), walker_first ? 1u : 2u) << x;
        EXPECT_NEAR(hit->distance, (walker_first ? x : 8.0f) - 0.5f, 0.02f) << x;
    }
}

// A line's list is kept while only shapes on other layers change, and made again when one on its
// own layers does, a shape that changes layer among them.
TEST_F(PhysicsFixture, RaysAlongALineFollowChangesOnTheirOwnLayersOnly) {
    const uint32_t soldiers = layer_bit(1), both = layer_bit(1) | layer_bit(2);
    const ShapeId soldier = box(1, {5, 0.2f}, {1, 1}, 1);
    const auto first = [&](uint32_t mask) {
        const auto hit = world.raycast({0, 0}, {1, 0}, kUnbounded, mask);
        return hit ? world.shape_user(hit->shape) : 0u;
    };
    EXPECT_EQ(first(soldiers), 1u);
    const ShapeId arrow = box(2, {2, 0.2f}, {1, 1}, 2);
    EXPECT_EQ(first(soldiers), 1u) << "another layer's new shape";
    EXPECT_EQ(first(both), 2u);
    world.set_shape_layer(arrow, 1);
    EXPECT_EQ(first(soldiers), 2u) << "moved onto the line's layer";
    world.set_shape_layer(arrow, 2);
    EXPECT_EQ(first(soldiers), 1u) << "moved off it again";
    move(arrow, {4, 0.2f});
    move(soldier, {8, 0.2f});
    const auto hit = world.raycast({0, 0}, {1, 0}, kUnbounded, soldiers);
    ASSERT_TRUE(hit);
    EXPECT_NEAR(hit->distance, 7.5f, 0.02f) << "the soldier moved, the arrow beside it did too";
    world.remove_shape(soldier);
    EXPECT_EQ(first(soldiers), 0u);
    EXPECT_EQ(first(both), 2u);
}

// The index holds shapes in no order of distance from any ray.
TEST_F(PhysicsFixture, RayReturnsTheNearestWhateverTheCreationOrder) {
    // The slots are shuffled with a fixed seed, so creation order says nothing about distance, yet
    // every run builds the same row.
    std::vector<int> slots(40);
    for (int i = 0; i < 40; ++i) slots[static_cast<size_t>(i)] = i;
    std::shuffle(slots.begin(), slots.end(), std::mt19937(7));
    for (int i : slots)
        box(static_cast<uint64_t>(100 + i), {3.0f + 2.0f * static_cast<float>(i), 0});

    // Each ray starts in the gap just before one box. For 13 the origin is x 28, the previous box
    // ends at 27.5 and box 113 begins at 28.5, so the distance is 0.5. The last start, 39, has a
    // single box ahead and all the others behind.
    for (int from = 0; from < 40; from += 13) {
        Vec2 origin{2.0f * static_cast<float>(from) + 2.0f, 0};
        auto hit = world.raycast(origin, {1, 0}, kUnbounded, kAll);
        ASSERT_TRUE(hit);
        EXPECT_EQ(world.shape_user(hit->shape), static_cast<uint64_t>(100 + from));
        EXPECT_NEAR(hit->distance, 0.5f, 1e-4f);
    }
}

// A column of alike boxes (one file of a lane) is hit at one distance by a ray along the lane:
// the newest of them that the ray really meets is the hit, whichever way the ray runs.
TEST_F(PhysicsFixture, RayIntoAColumnOfAlikeBoxesHitsTheNewestItMeets) {
    struct Case {
        const char* name;
        bool newest_just_below;  // its outline ends under the ray, inside its bounds' skin
        bool newest_disabled;
        uint64_t want;
    };
    const Case cases[] = {
        {"the newest of three", false, false, 4},
        {"the newest's bounds but not its outline reach the ray", true, false, 3},
        {"the newest disabled", false, true, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        world = PhysicsWorld{};
        // Made in this order, users counting up; a wider box behind the column as a decoy.
        box(1, {9, 0}, {3, 3});
        box(2, {3, -0.4f}, {1, 1});
        box(3, {3, 0.3f}, {1, 1});
        const ShapeId newest = box(4, {3, c.newest_just_below ? -0.506f : 0.1f}, {1, 1});
        if (c.newest_disabled) world.set_shape_enabled(newest, false);
        for (const auto& [origin, direction] :
             {std::pair{Vec2{0, 0}, Vec2{1, 0}}, std::pair{Vec2{6, 0}, Vec2{-1, 0}}}) {
            auto hit = world.raycast(origin, direction, kUnbounded, kAll);
            ASSERT_TRUE(hit);
            EXPECT_EQ(world.shape_user(hit->shape), c.want);
            EXPECT_NEAR(hit->distance, 2.5f, 1e-4f);
        }
    }
}

class PointQueries : public PhysicsFixture {
  protected:
    // The three shapes overlap around the origin. At {0.2, 0.2} the point lies in both boxes and
    // about 0.36 from the circle's centre, well inside its radius of 1, so all three hold it.
    void SetUp() override {
        first = box(1, {0, 0}, {2, 2}, 1);
        second = box(2, {0.5f, 0}, {2, 2}, 2);
        third = circle(3, {0, 0.5f}, 1, 1);
    }
    // The order of the answer is kept and not sorted, because the tests compare it as newest
    // first.
    std::vector<uint64_t> users_at(Vec2 p, uint32_t mask = kAll) const {
        std::vector<uint64_t> users;
        for (ShapeId s : world.shapes_at_point(p, mask)) users.push_back(world.shape_user(s));
        return users;
    }
    ShapeId first, second, third;
};

TEST_F(PointQueries, NewestShapeIsOnTop) {
    EXPECT_EQ(world.shape_at_point({0.2f, 0.2f}, kAll), third);
    EXPECT_EQ(users_at({0.2f, 0.2f}), (std::vector<uint64_t>{3, 2, 1}));
}

// With the circle off, the second box is the newest left. Asking for layer 1 alone skips that too
// and leaves the first.
TEST_F(PointQueries, DisabledAndMaskedShapesAreSkipped) {
    world.set_shape_enabled(third, false);
    EXPECT_EQ(world.shape_at_point({0.2f, 0.2f}, kAll), second);
    EXPECT_EQ(world.shape_at_point({0.2f, 0.2f}, layer_bit(1)), first);
    // Layer 5 has no shapes, so adding its bit to the mask must change nothing.
    EXPECT_EQ(users_at({0.2f, 0.2f}, layer_bit(1) | layer_bit(5)), (std::vector<uint64_t>{1}));
    EXPECT_FALSE(world.shape_at_point({0.2f, 0.2f}, layer_bit(5)));
}

// The new box takes over the index of the oldest shape and must still come first. Order therefore
// has to follow creation and cannot be read from the index.
TEST_F(PointQueries, NewestMeansCreatedLastEvenInAReusedSlot) {
    world.destroy_body(body_of(first));
    ShapeId reborn = box(4, {0, 0}, {2, 2}, 1);
    EXPECT_EQ(reborn.index, first.index);  // the freed slot came back
    EXPECT_EQ(world.shape_at_point({0.2f, 0.2f}, kAll), reborn);
    EXPECT_EQ(users_at({0.2f, 0.2f}), (std::vector<uint64_t>{4, 3, 2}));
}

TEST_F(PointQueries, ExactShapesNotTheirBounds) {
    // Inside the circle's bounding square, outside the circle, inside only the boxes.
    EXPECT_EQ(users_at({-0.85f, 1.35f}), (std::vector<uint64_t>{}));
    // Only the first box reaches this corner: the second begins at x -0.5 and the circle's centre
    // is about 1.66 away.
    EXPECT_EQ(users_at({-0.9f, -0.9f}), (std::vector<uint64_t>{1}));
    EXPECT_EQ(users_at({1.5f, -1.0f}), (std::vector<uint64_t>{2}));  // on an edge counts
    EXPECT_FALSE(world.shape_at_point({5, 5}, kAll));
}

// The circle's centre is the body position plus the offset, {10, 2} at first, so {10, 2.2} is
// inside the 0.3 radius while the body's own position holds nothing. After the move the same
// offset puts it at {0, 2}.
TEST_F(PhysicsFixture, PointQueryHonoursShapeOffset) {
    BodyId body = world.create_body({10, 0}, 9);
    ShapeId part = world.add_shape(
        body, {.kind = ShapeKind::Circle, .offset = {0, 2}, .radius = 0.3f, .user = 9});
    EXPECT_EQ(world.shape_at_point({10, 2.2f}, kAll), part);
    EXPECT_FALSE(world.shape_at_point({10, 0}, kAll));
    world.set_position(body, {0, 0});
    EXPECT_EQ(world.shape_at_point({0, 2}, kAll), part);
}

}  // namespace
}  // namespace platform::testing
