// The enemy soldier on a real battlefield: walking, melee engagement and release, the lane rule,
// damage from every source, and the fall with its pickup and count.
#include <gtest/gtest.h>

#include "battle/iron_click.h"
#include "battlefield.h"
#include "platform/audio.h"
#include "platform/physics.h"
#include "platform/renderers.h"
#include "platform/scene.h"
#include "platform/skeleton_animation.h"
#include "platform/ui.h"
#include "units/charecter_enemy.h"
#include "units/level_manager.h"
#include "units/swordman.h"

using namespace units;
using namespace units::testing;
using platform::GameObject;

namespace {

// Gives the animation on track 0, or an empty string when nothing plays there, so a comparison
// fails cleanly instead of reading a null track.
std::string playing(GameObject& o) {
    const auto* track = o.get_component<platform::SkeletonAnimation>()->current(0);
    return track ? std::string(track->animation_name()) : "";
}

// Runs frames until `done` holds, at most `seconds`; returns the game time it took.
template <class F>
double run_until(Battlefield& field, F done, double seconds = 20) {
    // The condition is tested before each frame, so one that already holds costs no frame and
    // returns 0. Running out of time (20 s is 1200 frames) ends the loop just as quietly, so a
    // caller that depends on the condition has to assert it afterwards.
    const double start = field.engine().clock().time();
    for (int i = 0; i < static_cast<int>(seconds * 60) && !done(); ++i)
        field.engine().run_frames(1);
    return field.engine().clock().time() - start;
}

}  // namespace

TEST(EnemySoldier, WalksItsLaneTowardsTheCastleAtItsSpeed) {
    Battlefield field(quiet_field());
    GameObject& e = field.enemy("enemy_sword", "3", 10, 5, 2.0f);
    field.run(1.0);
    // 10 - 2 × 1 s = 8. The tolerance of 0.1 is about three frames of walking at this speed.
    EXPECT_NEAR(e.position().x, 8.0f, 0.1f);
    EXPECT_FLOAT_EQ(e.position().y, lane_y("3"));
    EXPECT_EQ(playing(e), "walk");
    // startspeed holds the walking speed given at creation, while speed itself falls to 0 during a
    // fight.
    EXPECT_FLOAT_EQ(e.get_component<charecter_enemy>()->startspeed, 2.0f);
}

TEST(EnemySoldier, MeleeEnemyStopsAtTheFirstSoldierOfItsLaneAndStrikesOneSecondAfterEachSwing) {
    Battlefield field(quiet_field());
    // With power 0 the guard strikes without hurting, so the enemy lasts through the test. Its 20
    // health outlasts the two blows of 3 that are measured.
    GameObject& soldier = field.place("shieldman", "3", 0, 20, 0);
    GameObject& e = field.enemy("enemy_sword", "3", 4, 100, 2.0f, 3);
    auto* enemy = e.get_component<charecter_enemy>();
    auto* guard = soldier.get_component<swordman>();
    run_until(field, [&] { return enemy->IsAttack; });
    ASSERT_TRUE(enemy->IsAttack);
    EXPECT_EQ(enemy->targetObject.get(), &soldier);
    EXPECT_FLOAT_EQ(enemy->speed, 0);
    const float stop_x = e.position().x;
    field.run(0.9);  // the swing came at the next tick; its blow is still in the air
    EXPECT_EQ(guard->health, 20);
    EXPECT_EQ(playing(e), "attack");
    // 1.1 s after the stop the first blow has landed: 20 - 3 = 17.
    field.run(0.2);
    EXPECT_EQ(guard->health, 17);
    // At 3.1 s the second swing has begun, but its blow needs another second. It shows only in the
    // check at 4.1 s: 17 - 3 = 14.
    field.run(2.0);  // Rate_Attack of 3 s after the first swing
    EXPECT_EQ(guard->health, 17);
    field.run(1.0);
    EXPECT_EQ(guard->health, 14);
    EXPECT_FLOAT_EQ(e.position().x, stop_x);
}

TEST(EnemySoldier, WalksOnOnceItsSoldierIsRemoved) {
    Battlefield field(quiet_field());
    GameObject& soldier = field.place("swordman", "3", 0, 3, 0);
    GameObject& e = field.enemy("enemy_sword", "3", 3, 100, 2.0f, 3);
    auto* enemy = e.get_component<charecter_enemy>();
    run_until(field, [&] { return enemy->IsAttack; });
    const float stop_x = e.position().x;
    // A reference that can still be asked about the soldier after its removal, when `soldier`
    // itself must no longer be used.
    const platform::ObjectRef ref = &soldier;
    run_until(field, [&] { return !ref.exists(); });  // one blow fells it; removed 1.5 s later
    ASSERT_FALSE(ref.exists());
    // The enemy does not walk on when the soldier falls, only once its body is gone.
    EXPECT_FLOAT_EQ(e.position().x, stop_x);
    field.run(0.5);
    EXPECT_FALSE(enemy->IsAttack);
    EXPECT_FLOAT_EQ(enemy->speed, 2.0f);
    EXPECT_EQ(playing(e), "walk");
    // Half a second at speed 2 is 1 unit. Asking for 0.8 leaves about 0.1 s for the enemy to
    // notice the removal and set off.
    EXPECT_LT(e.position().x, stop_x - 0.8f);
}

TEST(EnemySoldier, IgnoresSoldiersOfOtherLanesAndMeleeSoldiersBehindIt) {
    Battlefield field(quiet_field());
    // A lane-2 soldier standing in lane 3's row: the shapes touch, the names differ.
    GameObject& stranger = field.place("swordman", "2", 0, 10, 0);
    stranger.set_position({0, lane_y("3"), 10});
    GameObject& e = field.enemy("enemy_sword", "3", 3, 100, 2.0f);
    // A melee soldier behind an enemy (towards the far end) is not engaged.
    GameObject& behind = field.place("swordman", "4", 3.4f, 10, 0);
    GameObject& e4 = field.enemy("enemy_sword", "4", 3, 100, 2.0f);
    // Three seconds at speed 2 are 6 units, from x = 3 to about -3. An enemy held up on the way
    // could not be past -2.
    field.run(3.0);
    EXPECT_FALSE(e.get_component<charecter_enemy>()->IsAttack);
    EXPECT_LT(e.position().x, -2.0f);
    EXPECT_EQ(stranger.get_component<swordman>()->health, 10);
    // The soldier stands 0.4 units behind this enemy. In the next test an archer at the same
    // distance is engaged, so the kind of soldier makes the difference.
    EXPECT_FALSE(e4.get_component<charecter_enemy>()->IsAttack);
    EXPECT_LT(e4.position().x, -2.0f);
    EXPECT_EQ(behind.get_component<swordman>()->health, 10);
}

TEST(EnemySoldier, EngagesAFriendlyArcherItTouchesFromEitherSide) {
    struct Case {
        const char* where;
        float archer_x;  // the enemy starts at 3 and walks towards the castle (x falling)
    };
    for (const Case c : {Case{"ahead of it", 1.5f}, Case{"behind it", 3.4f}}) {
        // Adds the case's name to any failure reported inside the loop.
        SCOPED_TRACE(c.where);
        Battlefield field(quiet_field());
        GameObject& archer = field.place("arrowman", "3", c.archer_x, 10, 0);
        GameObject& e = field.enemy("enemy_sword", "3", 3, 100, 2.0f);
        field.run(1.0);
        auto* enemy = e.get_component<charecter_enemy>();
        EXPECT_TRUE(enemy->IsAttack);
        EXPECT_EQ(enemy->targetObject.get(), &archer);
        EXPECT_FLOAT_EQ(enemy->speed, 0);
        EXPECT_GT(e.position().x, 0.5f) << "it stopped at the archer";
    }
}

TEST(EnemySoldier, FallsAtExactlyZeroHealthAndNotAtOne) {
    struct Case {
        int health, damage;
        bool falls;
    };
    // The cases leave 1, 0 and -4 health: the first enemy stands, the other two fall, and the last
    // one's bar shows 0 rather than -4.
    for (const Case c : {Case{5, 4, false}, Case{5, 5, true}, Case{5, 9, true}}) {
        Battlefield field(quiet_field());
        GameObject& e = field.enemy("enemy_spear", "2", 5, c.health);
        // The enemy has to go through its start-up before it is hurt.
        field.run(0.1);
        auto* enemy = e.get_component<charecter_enemy>();
        enemy->tak_damage(c.damage);
        // A fall switches the collider off within tak_damage() itself, as no frame runs before
        // this check. The wave count drops from the field's 100 to 99 in the same call.
        EXPECT_EQ(e.get_component<platform::BoxCollider>()->enabled(), !c.falls)
            << c.health << "-" << c.damage;
        EXPECT_EQ(field.scene().find_object_of_type<LevelManager>()->SumSoldiers,
                  c.falls ? 99 : 100);
        // The bar shows the health, never below 0.
        const float bar = e.get_component_in_children<platform::Slider>()->value();
        EXPECT_FLOAT_EQ(bar, static_cast<float>(std::max(0, c.health - c.damage)));
    }
}

TEST(EnemySoldier, ABlowLandingOnAFallenEnemyDoesNotFellItAgain) {
    Battlefield field(quiet_field());
    GameObject& e = field.enemy("enemy_sword", "2", 5, 3);
    field.run(0.1);
    auto* enemy = e.get_component<charecter_enemy>();
    auto* waves = field.scene().find_object_of_type<LevelManager>();
    enemy->tak_damage(3);
    ASSERT_EQ(waves->SumSoldiers, 99);
    // Blows swung before the fall still land: the count, the pickups and the cry stay as they were.
    const int cries = e.get_component<platform::AudioSource>()->play_count();
    // Health is already 0 after the first blow, and neither 0 nor 2 more damage raises it. A bare
    // test for zero health would pass again both times and count the same enemy twice.
    for (int damage : {0, 2}) {
        enemy->tak_damage(damage);
        // Gives a second pickup the chance to appear, so the count of one below means something.
        field.run(0.05);
    }
    EXPECT_EQ(waves->SumSoldiers, 99);
    EXPECT_EQ(field.scene().find_objects_of_type<battle::IronClick>().size(), 1u);
    EXPECT_EQ(e.get_component<platform::AudioSource>()->play_count(), cries);
}

TEST(EnemySoldier, FallDropsAPickupOfItsIronInItsLaneAndIsRemovedThreeSecondsLater) {
    Battlefield field(quiet_field());
    field.place("swordman", "3", 0, 10, 1);
    // The iron of 17 differs from the helper's default of 10, so the pickup's amount must come
    // from this enemy. With speed 0 it stays within the swordman's reach.
    GameObject& e = field.enemy("enemy_sword", "3", 1.2f, 2, 0, 1, 17);
    const platform::ObjectRef ref = &e;
    auto* enemy = e.get_component<charecter_enemy>();
    // One blow at the first tick, then the armed sword point: two damage, a fall.
    run_until(
        field, [&] { return enemy->Healths <= 0; }, 2);
    ASSERT_LE(enemy->Healths, 0);
    field.run(0.05);
    auto pickups = field.scene().find_objects_of_type<battle::IronClick>();
    ASSERT_EQ(pickups.size(), 1u);
    GameObject& pickup = pickups[0]->object();
    EXPECT_EQ(pickups[0]->CountIron, 17);
    EXPECT_FLOAT_EQ(pickup.position().x, e.position().x);
    EXPECT_FLOAT_EQ(pickup.position().z, e.position().z - 250);
    // The pickup takes its lane from the enemy through the sorting layer, and its child sprite has
    // to follow or the two would be drawn in different layers.
    EXPECT_EQ(pickup.get_component<platform::SpriteRenderer>()->sorting_layer, "3");
    EXPECT_EQ(pickup.child(0)->get_component<platform::SpriteRenderer>()->sorting_layer, "3");
    EXPECT_EQ(field.scene().find_object_of_type<LevelManager>()->SumSoldiers, 99);
    EXPECT_EQ(playing(e), "die");
    EXPECT_TRUE(e.find_child("splash_die")->active_self());
    // 2.85 s after the fall the body is still there; the next 0.3 s carry it past the 3 s mark.
    field.run(2.8);
    EXPECT_TRUE(ref.exists());
    field.run(0.3);
    EXPECT_FALSE(ref.exists());
}

TEST(EnemySoldier, AFallingEnemySendsTheSoldierItFoughtBackToIdle) {
    Battlefield field(quiet_field());
    GameObject& soldier = field.place("shieldman", "3", 0, 50, 0);
    GameObject& e = field.enemy("enemy_sword", "3", 3, 100, 2.0f);
    auto* enemy = e.get_component<charecter_enemy>();
    auto* guard = soldier.get_component<swordman>();
    run_until(field, [&] { return enemy->IsAttack; });
    field.run(0.2);  // the shield man strikes (without damage) and holds its attack pose
    // Compares only the start of the name, so any animation beginning with "attack" will do.
    ASSERT_TRUE(playing(soldier).rfind("attack", 0) == 0);
    // No frame runs between this blow and the checks, so the falling enemy must release its
    // soldier inside tak_damage().
    enemy->tak_damage(100);
    EXPECT_TRUE(guard->GotoIdlestate);
    EXPECT_EQ(playing(soldier), "idle");
}

TEST(EnemySoldier, ArrowsAndPowerUpsHurtByTheirOwnRules) {
    struct Case {
        const char* tag;
        const char* carrier;  // which renderer carries the hitting thing's lane
        const char* lane;     // the hitting thing's lane; the enemy is in lane "3"
        int expected_loss;
    };
    // An arrow takes the stored archer attack, set to 2 below; fire takes 30 and rain fire 10,
    // each only in the enemy's own lane. "hours" takes 50 and carries no lane at all, and an enemy
    // arrow does no harm.
    const Case cases[] = {
        {"arrow", "sprite", "3", 2},     {"arrow", "sprite", "4", 0},
        {"Fire", "particles", "3", 30},  {"Fire", "particles", "1", 0},
        {"rainFire", "sprite", "3", 10}, {"rainFire", "sprite", "5", 0},
        {"hours", "none", "", 50},       {"enemy_arrow", "sprite", "3", 0},
    };
    for (const Case& c : cases) {
        Battlefield field(quiet_field());
        field.engine().store().set("power_Arrowman", 2);
        GameObject& e = field.enemy("enemy_axe", "3", 5, 200);
        field.run(0.1);
        GameObject& thing = field.scene().create("thing");
        thing.set_tag(c.tag);
        if (std::string(c.carrier) == "sprite")
            thing.add_component<platform::SpriteRenderer>().sorting_layer = c.lane;
        if (std::string(c.carrier) == "particles") {
            // For "Fire" the lane sits on a child's particle renderer, not on the object that
            // holds the collider, so the enemy has to look among the children.
            GameObject& part = field.scene().create("flame", &thing);
            part.add_component<platform::ParticleRenderer>().sorting_layer = c.lane;
        }
        // Each thing touches the enemy in lane 3's row, whatever its own lane, so only the sorting
        // layer can turn a hit into a miss.
        thing.set_position({5, lane_y("3") + 0.5f, 0});
        thing.add_component<platform::BoxCollider>().size = {1, 1};
        const platform::ObjectRef ref = &thing;
        // About six frames pass with the shapes still overlapping, yet fire costs 30 just once:
        // the damage belongs to the first touch, not to each frame of contact.
        field.run(0.1);
        EXPECT_EQ(200 - e.get_component<charecter_enemy>()->Healths, c.expected_loss)
            << c.tag << " lane " << c.lane;
        // Only a friendly arrow that hit is used up.
        const bool used_up = std::string(c.tag) == "arrow" && c.expected_loss > 0;
        EXPECT_EQ(ref.exists(), !used_up) << c.tag;
    }
}

// Two enemies of one lane overlap where an arrow lands: the arrow is used up on one of them, in
// the same step that it touches both.
TEST(EnemySoldier, OneArrowHurtsOneOfTwoOverlappingEnemies) {
    Battlefield field(quiet_field());
    field.engine().store().set("power_Arrowman", 2);
    auto* front = field.enemy("enemy_axe", "3", 5, 200).get_component<charecter_enemy>();
    auto* back = field.enemy("enemy_axe", "3", 5.2f, 200).get_component<charecter_enemy>();
    field.run(0.1);
    GameObject& arrow = field.scene().create("arrow");
    arrow.set_tag("arrow");
    arrow.add_component<platform::SpriteRenderer>().sorting_layer = "3";
    arrow.set_position({5.1f, lane_y("3") + 0.5f, 0});
    arrow.add_component<platform::BoxCollider>().size = {0.6f, 0.2f};
    const platform::ObjectRef ref = &arrow;
    field.engine().run_frames(1);
    EXPECT_EQ((200 - front->Healths) + (200 - back->Healths), 2);
    field.run(0.5);
    EXPECT_EQ((200 - front->Healths) + (200 - back->Healths), 2);
    EXPECT_FALSE(ref.exists());
}

// A clone made among the soldiers (a boss's band, summoned by a hit in the middle of a frame) can
// meet a soldier before its own start-up step: once that soldier is gone it walks on at the pace
// it was given, instead of standing there for good.
TEST(EnemySoldier, OneStoppedBeforeItsStartUpWalksOnAfterTheFight) {
    Battlefield field(quiet_field());
    GameObject& soldier = field.place("heavyman", "3", 0, 1000, 0);
    GameObject& e = field.enemy("enemy_sword", "3", 0.5f, 20, 1.0f);
    auto* enemy = e.get_component<charecter_enemy>();
    enemy->on_trigger_enter(*soldier.get_component<platform::BoxCollider>());
    ASSERT_TRUE(enemy->IsAttack);
    field.run(0.5);
    EXPECT_FLOAT_EQ(enemy->speed, 0) << "it fights first";
    field.scene().destroy(soldier);
    field.run(1.0);
    EXPECT_FALSE(enemy->IsAttack);
    EXPECT_FLOAT_EQ(enemy->speed, 1.0f);
    EXPECT_LT(e.position().x, 0.0f) << "it walks on";
}
