// The friendly melee soldiers on a real battlefield: blows on their cool-down, sword points armed
// by the first blow and bound to their lane, and the fall that frees the tile.
#include <gtest/gtest.h>

#include "battlefield.h"
#include "platform/physics.h"
#include "platform/scene.h"
#include "platform/skeleton_animation.h"
#include "units/charecter_enemy.h"
#include "units/swordman.h"

using namespace units;
using namespace units::testing;
using platform::GameObject;

namespace {

int health(GameObject& enemy) {
    return enemy.get_component<charecter_enemy>()->Healths;
}

}  // namespace

TEST(Swordsman, StrikesAtOnceThenEveryRateAndArmsItsPointsOnlyForItsLane) {
    Battlefield field(quiet_field());
    GameObject& soldier =
        field.place("swordman", "3", 0, 10, 1);  // Rate_attack 2 s, one point of 1
    auto* points = soldier.get_component_in_children<platform::CircleCollider>(true);
    ASSERT_NE(points, nullptr);
    EXPECT_FALSE(points->enabled());  // unarmed until the first blow
    GameObject& foe = field.enemy("enemy_axe", "3", 2.5f, 100);
    GameObject& stranger =
        field.enemy("enemy_axe", "2", 2.55f, 100);  // behind the foe, inside the point
    stranger.set_position({2.55f, lane_y("3"), 0});
    field.engine().run_frames(1);
    EXPECT_EQ(health(foe), 99);  // the blow, at the first tick that finds it
    EXPECT_TRUE(points->enabled());
    field.engine().run_frames(1);
    EXPECT_EQ(health(foe), 98);  // the point, once, when its contact starts
    field.run(1.85);
    EXPECT_EQ(health(foe), 98);
    field.run(0.2);
    EXPECT_EQ(health(foe), 97);  // the next blow; the point does not strike again
    EXPECT_EQ(health(stranger), 100);
    const std::string anim(
        soldier.get_component<platform::SkeletonAnimation>()->current(0)->animation_name());
    EXPECT_TRUE(anim == "attack1" || anim == "attack2") << anim;
}

// An enemy of another lane on the soldier's ray, and none of its own: no blow, no armed point.
TEST(Swordsman, NeverStrikesAnEnemyOfAnotherLaneOnItsRay) {
    Battlefield field(quiet_field());
    GameObject& soldier = field.place("swordman", "3", 0, 10, 1);
    auto* points = soldier.get_component_in_children<platform::CircleCollider>(true);
    ASSERT_NE(points, nullptr);
    GameObject& stranger = field.enemy("enemy_axe", "2", 1.5f, 100);
    stranger.set_position({1.5f, lane_y("3"), 0});  // drawn in lane 2, standing in lane 3
    field.run(3);
    EXPECT_EQ(health(stranger), 100);
    EXPECT_FALSE(points->enabled());
    EXPECT_EQ(soldier.get_component<platform::SkeletonAnimation>()->current(0)->animation_name(),
              std::string("idle"));
}

TEST(Swordsman, CoolDownRunsOnlyWhileAnEnemyOfItsLaneIsInReach) {
    Battlefield field(quiet_field());
    GameObject& soldier = field.place("heavyman", "3", 0, 10, 1);  // Rate_attack 4 s
    GameObject& first = field.enemy("enemy_sword", "3", 2.5f, 1);
    field.engine().run_frames(1);
    EXPECT_LE(health(first), 0);
    field.run(5);  // nothing in reach: the cool-down of 4 s stands still
    EXPECT_FLOAT_EQ(soldier.get_component<swordman>()->count_fire, 4.0f);
    GameObject& second = field.enemy("enemy_sword", "3", 2.5f, 100);
    field.engine().run_frames(2);
    EXPECT_EQ(health(second), 97);  // only the armed point (3) so far
    field.run(3.85);
    EXPECT_EQ(health(second), 97);
    field.run(0.2);
    EXPECT_EQ(health(second), 96);  // the blow, when the rest of the cool-down has run
}

TEST(Swordsman, FallsAtZeroAndIsRemovedOneAndAHalfSecondsAfterItsFirstFall) {
    Battlefield field(quiet_field());
    GameObject& soldier = field.place("spearman", "4", -3, 6, 0);
    const platform::ObjectRef ref = &soldier;
    field.engine().run_frames(1);
    auto* s = soldier.get_component<swordman>();
    s->tak_damage(5);
    EXPECT_TRUE(soldier.get_component<platform::BoxCollider>()->enabled());
    s->tak_damage(1);
    EXPECT_FALSE(soldier.get_component<platform::BoxCollider>()->enabled());
    EXPECT_EQ(
        std::string(
            soldier.get_component<platform::SkeletonAnimation>()->current(0)->animation_name()),
        "die");
    field.run(1.0);
    s->tak_damage(2);  // a late blow replays the fall, not the removal time
    field.run(0.4);
    EXPECT_TRUE(ref.exists());
    field.run(0.2);
    EXPECT_FALSE(ref.exists());
}

TEST(Swordsman, ReachLimitsItsRayAndItLooksOnlyAwayFromTheCastle) {
    Battlefield field(quiet_field());
    field.place("swordman", "3", 0, 10, 1);  // reach 1.8
    GameObject& far =
        field.enemy("enemy_sword", "3", 3.5f, 100);  // nearest edge at 2.3: out of reach
    GameObject& behind = field.enemy("enemy_sword", "3", -2.5f, 100);  // passed the soldier already
    field.run(3);
    EXPECT_EQ(health(far), 100);
    EXPECT_EQ(health(behind), 100);
}
