// A world with helpers that make one-shape bodies and read contacts back as user pairs.
#pragma once

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "platform/physics/physics_world.h"

namespace platform::testing {

constexpr float kFrame = 1.0f / 60.0f;

using UserPair = std::pair<uint64_t, uint64_t>;

class PhysicsFixture : public ::testing::Test {
  protected:
    // A body at `at` with one box; the body and the shape both carry `user`.
    ShapeId box(uint64_t user, Vec2 at, Vec2 size = {1, 1}, int layer = 0) {
        BodyId body = world.create_body(at, user);
        return world.add_shape(
            body, {.kind = ShapeKind::Box, .size = size, .layer = layer, .user = user});
    }
    ShapeId circle(uint64_t user, Vec2 at, float radius, int layer = 0) {
        BodyId body = world.create_body(at, user);
        return world.add_shape(
            body, {.kind = ShapeKind::Circle, .radius = radius, .layer = layer, .user = user});
    }
    BodyId body_of(ShapeId shape) const { return world.shape_body(shape); }
    void move(ShapeId shape, Vec2 to) { world.set_position(body_of(shape), to); }

    // The users of the contacts begun by one step, in the order reported.
    std::vector<UserPair> step(float dt = kFrame) {
        world.step(dt);
        std::vector<UserPair> pairs;
        for (const ContactBegin& c : world.contacts_begun())
            pairs.emplace_back(world.shape_user(c.a), world.shape_user(c.b));
        return pairs;
    }
    // Every contact begun over `frames` steps of `dt`.
    std::vector<UserPair> run(int frames, float dt = kFrame) {
        std::vector<UserPair> all;
        for (int i = 0; i < frames; ++i)
            for (const UserPair& p : step(dt)) all.push_back(p);
        return all;
    }

    PhysicsWorld world;
};

}  // namespace platform::testing
