// Archers and arrows on a real battlefield: the enemy archer's ray along its lane, its delayed
// shots and their arrows; the friendly archer's reach, draw and arrows; the first-shape rule.
#include <gtest/gtest.h>

#include "battlefield.h"
#include "platform/physics.h"
#include "platform/renderers.h"
#include "platform/scene.h"
#include "units/arrow_man.h"
#include "units/charecter_enemy.h"
#include "units/projectiles.h"
#include "units/swordman.h"

using namespace units;
using namespace units::testing;
using platform::GameObject;

namespace {

// Counts by exact tag, so "arrow" (friendly) and "enemy_arrow" are separate tallies. A spent arrow
// is gone from the scene and no longer counted, which lets a test read 0 as "it hit and was
// removed".
size_t count_of(Battlefield& field, const char* tag) {
    return field.tagged(tag).size();
}

}  // namespace

TEST(EnemyArcher, WalksUntilItsCoolDownRunsOutThenStandsAndShootsHalfASecondAfterTheSwing) {
    Battlefield field(quiet_field());
    GameObject& soldier = field.place("heavyman", "3", -8, 30, 0);
    GameObject& e = field.enemy("enemy_archer", "3", 10, 20, 1.0f, 4);
    auto* archer = e.get_component<charecter_enemy>();
    field.run(0.1);
    EXPECT_TRUE(archer->IsAttack);
    EXPECT_EQ(archer->targetObject.get(), &soldier);
    EXPECT_GT(archer->speed, 0);  // still walking during its first cool-down of 3 s
    // That makes 2.95 s in all, just short of the 3 s cool-down, so an arrow here would be too
    // early.
    field.run(2.85);
    EXPECT_EQ(count_of(field, "enemy_arrow"), 0u);
    // At 3.15 s the cool-down is over and the swing has begun, but its arrow is still due half a
    // second later. Walking at 1 unit per second for 3 s takes the archer from x = 10 to 7.
    field.run(0.2);
    EXPECT_FLOAT_EQ(archer->speed, 0);
    const float stand_x = e.position().x;
    EXPECT_NEAR(stand_x, 7.0f, 0.1f);
    EXPECT_EQ(count_of(field, "enemy_arrow"), 0u);
    // 3.65 s is past the release at about 3.5 s, and far too soon for a second swing.
    field.run(0.5);
    auto arrows = field.tagged("enemy_arrow");
    ASSERT_EQ(arrows.size(), 1u);
    EXPECT_EQ(arrows[0]->get_component<platform::SpriteRenderer>()->sorting_layer, "3");
    EXPECT_EQ(arrows[0]->get_component<platform::Rigidbody>()->velocity.x, -18.0f);
    EXPECT_EQ(arrows[0]->get_component<arrowenemy>()->power_damage, 4);
    field.run(1.0);  // about 15 units to the soldier at 18 units per second
    // The soldier had 30 health and the arrow carries the archer's own damage of 4.
    EXPECT_EQ(soldier.get_component<swordman>()->health, 26);
    EXPECT_EQ(count_of(field, "enemy_arrow"), 0u);
    EXPECT_FLOAT_EQ(e.position().x, stand_x);
}

TEST(EnemyArcher, OnlyTheFirstShapeOnItsRayCounts) {
    Battlefield field(quiet_field());
    // A soldier of lane 2 standing in lane 3's row hides the lane-3 soldier behind it.
    GameObject& stranger = field.place("swordman", "2", 0, 10, 0);
    // Only the position changes. The soldier keeps sorting layer "2", the mark of its lane, so it
    // stands in the ray's way without being a target.
    stranger.set_position({0, lane_y("3"), 10});
    field.place("swordman", "3", -8, 10, 0);
    GameObject& e = field.enemy("enemy_archer", "3", 10, 20, 1.0f);
    auto* archer = e.get_component<charecter_enemy>();
    // Four seconds outlast the 3 s cool-down, so it is the blocked ray that holds the shot back.
    // The archer walks the whole time, from 10 to 6.
    field.run(4.0);
    EXPECT_FALSE(archer->IsAttack);
    EXPECT_FLOAT_EQ(archer->speed, 1.0f);
    EXPECT_NEAR(e.position().x, 6.0f, 0.1f);
    EXPECT_EQ(count_of(field, "enemy_arrow"), 0u);
    // Once the stranger is gone, the lane-3 soldier is seen at any distance.
    field.scene().destroy(stranger);
    // The ray has to be cast again before the archer can notice the change, so a few frames must
    // pass. The soldier is then about 14 units away.
    field.run(0.1);
    EXPECT_TRUE(archer->IsAttack);
}

TEST(EnemyArrow, PassesSoldiersOfOtherLanesAndWoundsTheFirstOfItsOwn) {
    Battlefield field(quiet_field());
    GameObject& stranger = field.place("swordman", "2", -2, 10, 0);
    stranger.set_position({-2, lane_y("3"), 10});
    GameObject& own = field.place("arrowman", "3", -6, 10);
    GameObject& e = field.enemy("enemy_archer", "3", 6, 20, 0, 3);
    field.run(0.1);
    // Called directly, after start-up, to skip the cool-down. The whole test lasts 1.1 s, less
    // than that 3 s wait, so this is the single enemy arrow. It needs 12 / 18 = 0.67 s to reach
    // the archer at -6, passing the stranger at -2 on the way.
    e.get_component<charecter_enemy>()->shot();
    field.run(1.0);
    EXPECT_EQ(stranger.get_component<swordman>()->health, 10);
    EXPECT_EQ(own.get_component<arrow_man>()->health, 7);
    EXPECT_EQ(count_of(field, "enemy_arrow"), 0u);
}

TEST(FriendlyArcher, DrawsAtItsFirstTickAndItsArrowDealsTheStoredArcherAttack) {
    Battlefield field(quiet_field());
    field.engine().store().set("power_Arrowman", 3);
    GameObject& archer = field.place("arrowman", "3", -6, 10);
    GameObject& e = field.enemy("enemy_axe", "3", 6, 20);
    field.engine().run_frames(1);  // start-up, then the first tick with the enemy in reach
    EXPECT_FLOAT_EQ(archer.get_component<arrow_man>()->count_fire, 2.0f);
    EXPECT_EQ(count_of(field, "arrow"), 0u);
    // Long enough for the draw to end and the arrow to leave, too short for it to cover the 12
    // units to the enemy.
    field.run(0.25);
    auto arrows = field.tagged("arrow");
    ASSERT_EQ(arrows.size(), 1u);
    EXPECT_EQ(arrows[0]->get_component<platform::SpriteRenderer>()->sorting_layer, "3");
    EXPECT_EQ(arrows[0]->get_component<platform::Rigidbody>()->velocity.x, 18.0f);
    // The flight takes about 0.67 s, so the first arrow has landed: 20 - 3 = 17.
    field.run(0.8);
    EXPECT_EQ(e.get_component<charecter_enemy>()->Healths, 17);
    // The stored attack is read at each hit.
    field.engine().store().set("power_Arrowman", 5);
    // One more arrow is drawn and lands within these 2 s, now worth 5: 17 - 5 = 12.
    field.run(2.0);
    EXPECT_EQ(e.get_component<charecter_enemy>()->Healths, 12);
}

TEST(FriendlyArcher, IdlesWhenTheEnemyInReachBelongsToAnotherLane) {
    Battlefield field(quiet_field());
    GameObject& archer = field.place("arrowman", "3", -6, 10);
    GameObject& e = field.enemy("enemy_sword", "2", 4, 20);
    // The enemy is 10 units away, nearer than the 12 at which the archer shoots in the test above.
    // Distance is therefore not what keeps it idle, but the enemy's sorting layer "2".
    e.set_position({4, lane_y("3"), 0});
    field.run(3.0);
    EXPECT_EQ(count_of(field, "arrow"), 0u);
    EXPECT_TRUE(archer.get_component<arrow_man>()->GotoIdlestate);
    EXPECT_EQ(e.get_component<charecter_enemy>()->Healths, 20);
}

TEST(FriendlyArcher, AnArcherThatFallsJustAfterDrawingStillReleasesItsArrow) {
    Battlefield field(quiet_field());
    GameObject& archer = field.place("arrowman", "3", -6, 10);
    const platform::ObjectRef ref = &archer;
    field.enemy("enemy_axe", "3", 6, 20);
    // The archer has drawn by now but its arrow is not out yet. The damage of 10 then equals its
    // full health, so it falls between the two.
    field.engine().run_frames(2);
    archer.get_component<arrow_man>()->tak_damage(10);
    field.run(0.25);
    EXPECT_EQ(count_of(field, "arrow"), 1u);
    field.run(1.0);
    EXPECT_FALSE(ref.exists());  // removed 1 s after its fall
}

TEST(ShotArrow, MakesAnArcherOfTheSceneShootAtOnce) {
    Battlefield field(quiet_field());
    field.place("arrowman", "4", -6, 10);
    field.run(0.1);
    GameObject& hook = field.scene().create("hook");
    auto& shooter = hook.add_component<shot_arrow>();
    field.run(0.05);
    // No enemy is on the field, so the archer has no reason of its own to shoot. No frame runs
    // before the count either: the arrow must exist when the call returns.
    shooter.shot_bullet();
    EXPECT_EQ(count_of(field, "arrow"), 1u);
}

TEST(EnemyArcher, ItsRaySeesOnlyTheLayersOfItsMask) {
    Battlefield field(quiet_field());
    GameObject& soldier = field.place("swordman", "3", -8, 10, 0);
    // A tile-layer shape across the lane between them does not block the ray.
    GameObject& block = field.scene().create("block");
    block.set_layer(field.engine().physics_layers().index("tiles"));
    block.set_position({0, lane_y("3"), 10});
    // Centred on the row at x = 0, the shape lies between the enemy at 10 and the soldier at -8.
    // Its height of 1.9 stays inside the 2 units between lanes.
    block.add_component<platform::BoxCollider>().size = {2.4f, 1.9f};
    GameObject& e = field.enemy("enemy_archer", "3", 10, 20, 1.0f);
    field.run(0.1);
    EXPECT_TRUE(e.get_component<charecter_enemy>()->IsAttack);
    EXPECT_EQ(e.get_component<charecter_enemy>()->targetObject.get(), &soldier);
}

// An archer enemy carries `quiver` arrows; once they are shot it fights as a melee enemy, so a
// lane held by melee soldiers alone still meets it. 0 keeps the endless quiver.
TEST(EnemyArcher, AfterItsQuiverItWalksOnAndFightsHandToHand) {
    struct Case {
        const char* name;
        int quiver;
        float enemy_x;      // the soldier stands at 0
        bool walks_on;      // it leaves the spot of its last shot
        bool fights_melee;  // it ends up striking the soldier by hand
    };
    for (const Case& c :
         {Case{"endless", 0, 10, false, false}, Case{"three arrows, far off", 3, 10, true, true},
          // Already touching at its last shot: no new contact will begin.
          Case{"one arrow, touching", 1, 0.7f, false, true}}) {
        SCOPED_TRACE(c.name);
        Battlefield field(quiet_field());
        GameObject& soldier = field.place("heavyman", "3", 0, 1000, 0);
        GameObject& e = field.enemy("enemy_archer", "3", c.enemy_x, 20, 1.0f, 1);
        auto* archer = e.get_component<charecter_enemy>();
        archer->quiver = c.quiver;
        // Shots come every 3 s after a first cool-down of 3 s.
        const int shots = c.quiver > 0 ? c.quiver : 5;
        field.run(3.0 * shots + 1.5);
        const float stand_x = e.position().x;
        EXPECT_LE(soldier.get_component<swordman>()->health, 1000 - shots)
            << "every arrow of the quiver was shot";
        field.run(15);
        EXPECT_EQ(archer->isArrowman, c.quiver == 0);
        EXPECT_EQ(e.position().x < stand_x - 1, c.walks_on);
        auto* held = soldier.get_component<swordman>();
        if (c.fights_melee) {
            EXPECT_TRUE(archer->IsAttack);
            EXPECT_EQ(archer->targetObject.get(), &soldier);
            EXPECT_GT(e.position().x, soldier.position().x) << "it stops at the soldier";
            EXPECT_LT(held->health, 1000 - shots) << "blows land after the arrows";
        } else {
            EXPECT_LT(held->health, 1000 - shots) << "an endless quiver keeps shooting";
            EXPECT_FLOAT_EQ(e.position().x, stand_x);
        }
    }
}
