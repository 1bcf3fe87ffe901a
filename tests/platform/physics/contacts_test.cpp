// Contact starts: once per touch, again after a break, across sleep, speed and layer traps.
#include <cmath>
#include <tuple>

#include "physics_fixture.h"

namespace platform::testing {
namespace {

using Contacts = PhysicsFixture;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

TEST_F(Contacts, OverlapStartsOneContactNamingBothShapesOldestFirst) {
    ShapeId older = box(1, {0, 0});
    ShapeId newer = box(2, {0.5f, 0});
    box(3, {5, 0});  // far away, touches nothing

    world.step(kFrame);
    ASSERT_EQ(world.contacts_begun().size(), 1u);
    EXPECT_EQ(world.contacts_begun()[0], (ContactBegin{older, newer}));
}

TEST_F(Contacts, StayingInsideReportsNothingMore) {
    box(1, {0, 0});
    ShapeId mover = box(2, {0.5f, 0});
    EXPECT_THAT(step(), ElementsAre(UserPair{1, 2}));
    // Still overlapping while it shifts about, by teleport and by velocity.
    move(mover, {0.2f, 0.1f});
    EXPECT_THAT(run(30), IsEmpty());
    world.set_velocity(body_of(mover), {0.5f, 0});
    EXPECT_THAT(run(30), IsEmpty());
}

TEST_F(Contacts, LeavingAndComingBackStartsAgain) {
    box(1, {0, 0});
    ShapeId mover = box(2, {0.5f, 0});
    EXPECT_THAT(step(), ElementsAre(UserPair{1, 2}));
    move(mover, {3, 0});
    EXPECT_THAT(step(), IsEmpty());
    move(mover, {-0.5f, 0});
    EXPECT_THAT(step(), ElementsAre(UserPair{1, 2}));
}

TEST_F(Contacts, DisabledShapeTouchesNothingAndEnablingStartsAnew) {
    box(1, {0, 0});
    ShapeId other = box(2, {0.5f, 0});
    EXPECT_THAT(step(), ElementsAre(UserPair{1, 2}));

    world.set_shape_enabled(other, false);
    EXPECT_FALSE(world.shape_enabled(other));
    EXPECT_THAT(run(5), IsEmpty());
    box(3, {0.5f, 0.2f});  // meets shape 1 only; the disabled one is not there
    EXPECT_THAT(step(), ElementsAre(UserPair{1, 3}));

    world.set_shape_enabled(other, true);
    EXPECT_TRUE(world.shape_enabled(other));
    EXPECT_THAT(step(), ElementsAre(UserPair{1, 2}, UserPair{2, 3}));
}

TEST_F(Contacts, SwitchedOffAndOnBetweenStepsStartsAnew) {
    box(1, {0, 0});
    ShapeId other = box(2, {0.5f, 0});
    EXPECT_THAT(step(), ElementsAre(UserPair{1, 2}));
    world.set_shape_enabled(other, false);
    world.set_shape_enabled(other, true);
    EXPECT_THAT(step(), ElementsAre(UserPair{1, 2}));
    // A new shape in the same place, in the slot the removed one left: a new contact.
    world.remove_shape(other);
    box(3, {0.5f, 0});
    EXPECT_THAT(step(), ElementsAre(UserPair{1, 3}));
}

TEST_F(Contacts, ShapeCreatedDisabledStartsWhenEnabled) {
    box(1, {0, 0});
    BodyId body = world.create_body({0, 0}, 2);
    ShapeId late = world.add_shape(body, {.enabled = false, .user = 2});
    EXPECT_THAT(run(3), IsEmpty());
    world.set_shape_enabled(late, true);
    EXPECT_THAT(step(), ElementsAre(UserPair{1, 2}));
}

TEST_F(Contacts, ShapesOfOneBodyNeverMeet) {
    BodyId body = world.create_body({0, 0}, 1);
    world.add_shape(body, {.size = {2, 2}, .user = 1});
    world.add_shape(body, {.kind = ShapeKind::Circle, .radius = 0.5f, .user = 2});
    world.add_shape(body, {.offset = {0.5f, 0}, .user = 3});
    EXPECT_THAT(run(3), IsEmpty());
    // Another body meets them one by one: the 2x2 box and the offset box reach x = 1.
    box(5, {1.4f, 0});
    EXPECT_THAT(step(), ElementsAre(UserPair{1, 5}, UserPair{3, 5}));
}

TEST_F(Contacts, PausedStepStillStartsContactsAndMovesNothing) {
    box(1, {0, 0});
    ShapeId arrow = box(2, {4, 0});
    world.set_velocity(body_of(arrow), {-10, 0});
    EXPECT_THAT(run(10, 0.0f), IsEmpty());
    EXPECT_EQ(world.position(body_of(arrow)), (Vec2{4, 0}));

    box(3, {0.5f, 0});  // placed while paused
    EXPECT_THAT(step(0.0f), ElementsAre(UserPair{1, 3}));
}

// Bodies moved only by teleports, and bodies that rest for seconds, keep reporting: only
// what changed is tested again, but what is tested must not depend on how long it rested.
TEST_F(Contacts, TeleportedBodiesStillReportAfterSeconds) {
    box(1, {0, 0});  // never moves
    ShapeId walker = box(2, {-20, 0});
    ShapeId arrow = box(9, {0, 50});  // far off; keeps the solver running every step
    world.set_velocity(body_of(arrow), {1, 0});
    for (int frame = 0; frame < 5 * 60; ++frame) {
        move(walker, {-20 + 0.01f * static_cast<float>(frame), 0});
        ASSERT_THAT(step(), IsEmpty());
    }
    move(walker, {0.5f, 0});
    EXPECT_THAT(step(), ElementsAre(UserPair{1, 2}));

    // And a body left alone for seconds notices one that appears on it.
    EXPECT_THAT(run(5 * 60), IsEmpty());
    box(3, {-0.7f, 0});
    EXPECT_THAT(step(), ElementsAre(UserPair{1, 3}));
}

TEST_F(Contacts, VelocityBodyTravelsExactlyEvenWhenFast) {
    ShapeId slow = box(1, {0, 0}, {0.3f, 0.1f});
    ShapeId fast = box(2, {0, 5}, {0.3f, 0.1f});
    world.set_velocity(body_of(slow), {-18, 0});
    world.set_velocity(body_of(fast), {300, 40});
    run(30, kFrame);
    EXPECT_NEAR(world.position(body_of(slow)).x, -9.0f, 1e-3f);
    EXPECT_NEAR(world.position(body_of(fast)).x, 150.0f, 1e-2f);
    EXPECT_NEAR(world.position(body_of(fast)).y, 25.0f, 1e-2f);
    EXPECT_EQ(world.velocity(body_of(fast)), (Vec2{300, 40}));
}

TEST_F(Contacts, VelocityContactIsReportedInTheStepThatMadeIt) {
    box(1, {2, 0});  // spans x 1.5 to 2.5
    ShapeId arrow = box(2, {0, 0}, {0.2f, 0.2f});
    world.set_velocity(body_of(arrow), {30, 0});       // half a unit per frame
    EXPECT_THAT(run(2), IsEmpty());                    // front edge at 1.1
    EXPECT_THAT(step(), ElementsAre(UserPair{1, 2}));  // front edge at 1.6
}

// A moving shape must meet a thin sensor on its way however long the frame.
class ThinSensor : public PhysicsFixture,
                   public ::testing::WithParamInterface<std::tuple<float, float>> {};

TEST_P(ThinSensor, IsMetOnceOnTheWay) {
    auto [speed, dt] = GetParam();
    box(1, {5, 0}, {0.02f, 1});
    ShapeId arrow = box(2, {0, 0}, {0.3f, 0.1f});
    world.set_velocity(body_of(arrow), {speed, 0});
    int frames = static_cast<int>(std::ceil(10 / (speed * dt)));
    EXPECT_THAT(run(frames, dt), ElementsAre(UserPair{1, 2}));
    EXPECT_GT(world.position(body_of(arrow)).x, 9.9f);
}

INSTANTIATE_TEST_SUITE_P(SpeedsAndFrames, ThinSensor,
                         ::testing::Combine(::testing::Values(18.0f, 60.0f, 200.0f),
                                            ::testing::Values(kFrame, 1.0f / 30.0f, 0.05f)));

TEST_F(Contacts, TwoFastShapesCrossingMeet) {
    ShapeId a = box(1, {0, 0}, {0.2f, 0.2f});
    ShapeId b = box(2, {10, 0}, {0.2f, 0.2f});
    world.set_velocity(body_of(a), {40, 0});
    world.set_velocity(body_of(b), {-40, 0});
    EXPECT_THAT(run(12, 0.05f), ElementsAre(UserPair{1, 2}));
}

TEST_F(Contacts, LayerMatrixSuppressesPairs) {
    world.set_layers_collide(1, 2, false);
    EXPECT_FALSE(world.layers_collide(2, 1));  // symmetric
    EXPECT_TRUE(world.layers_collide(1, 1));
    box(1, {0, 0}, {1, 1}, 1);
    box(2, {0.5f, 0}, {1, 1}, 2);
    box(3, {-0.2f, 0}, {1, 1}, 0);
    EXPECT_THAT(step(), ElementsAre(UserPair{1, 3}, UserPair{2, 3}));
    EXPECT_THAT(run(3), IsEmpty());
}

TEST_F(Contacts, MatrixChangeActsOnShapesAlreadyOverlapping) {
    world.set_layers_collide(4, 5, false);
    box(1, {0, 0}, {1, 1}, 4);
    ShapeId other = box(2, {0.5f, 0}, {1, 1}, 5);
    EXPECT_THAT(step(), IsEmpty());

    world.set_layers_collide(5, 4, true);
    EXPECT_THAT(step(0.0f), ElementsAre(UserPair{1, 2}));

    // Breaking the pair by the matrix ends the contact; mending it starts a new one.
    world.set_layers_collide(4, 5, false);
    EXPECT_THAT(step(), IsEmpty());
    world.set_layers_collide(4, 5, true);
    EXPECT_THAT(step(), ElementsAre(UserPair{1, 2}));

    // Moving a shape to a layer that still meets keeps the contact going.
    world.set_shape_layer(other, 6);
    EXPECT_EQ(world.shape_layer(other), 6);
    EXPECT_THAT(step(), IsEmpty());
}

TEST_F(Contacts, ShapeLayerChangeIntoAMeetingLayerStarts) {
    world.set_layers_collide(0, 3, false);
    box(1, {0, 0});
    ShapeId other = box(2, {0.5f, 0}, {1, 1}, 3);
    EXPECT_THAT(step(), IsEmpty());
    world.set_shape_layer(other, 2);
    EXPECT_THAT(step(), ElementsAre(UserPair{1, 2}));
    world.set_shape_layer(other, 3);
    EXPECT_THAT(step(), IsEmpty());
    world.set_shape_layer(other, 0);
    EXPECT_THAT(step(), ElementsAre(UserPair{1, 2}));
}

TEST_F(Contacts, CirclesMeetByTheirRoundEdge) {
    circle(1, {0, 0}, 1);
    // Inside the circle's bounding square but outside the circle: a corner.
    ShapeId corner = box(2, {0.9f, 0.9f}, {0.1f, 0.1f});
    EXPECT_THAT(step(), IsEmpty());
    move(corner, {0.6f, 0.6f});
    EXPECT_THAT(step(), ElementsAre(UserPair{1, 2}));
}

}  // namespace
}  // namespace platform::testing
