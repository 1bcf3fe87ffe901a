// The spawner and the level's waves on a real battlefield: timing, skipped waves, random spawn
// points and their lanes, sorting orders, the enemy count, the tutorial hold, determinism.
#include <gtest/gtest.h>

#include <set>
#include <sstream>

#include "battle/game_manager.h"
#include "battlefield.h"
#include "platform/renderers.h"
#include "platform/scene.h"
#include "units/charecter_enemy.h"
#include "units/level_manager.h"
#include "units/spawn_enemy.h"
#include "units/swordman.h"

using namespace units;
using namespace units::testing;
using nlohmann::json;
using platform::GameObject;

namespace {

// With the default speed of 0 the enemies stay where they appear, so tests can count them without
// any reaching the castle.
json wave(int count, float speed = 0, const char* kind = "enemy_sword") {
    return {{"name_", "wave"},          {"Prefabs_enemy", {{"template", kind}}},
            {"Iron_After_Die", 10},     {"Health", 5},
            {"speed", speed},           {"PowerDamage", 1},
            {"Number_to_Create", count}};
}

// The pointers are good only until an enemy is removed, so the list is fetched again after the
// battle has run on.
std::vector<charecter_enemy*> enemies(Battlefield& field) {
    return field.scene().find_objects_of_type<charecter_enemy>();
}

}  // namespace

// An interval also follows the last enemy of its wave. The first wave comes at 5, 7 and 9, its 2 s
// run once more to 11, and only then does the last wave use 4 s, reaching 15.
TEST(Spawner, CreatesTheWavesAtTheirIntervalsAfterTheStartDelay) {
    BattlefieldSetup s;
    s.level = {{"Start_Fight_Time", 5}, {"wavs", {2, 4}}, {"enemy", {wave(3), wave(0), wave(2)}}};
    Battlefield field(s);
    std::vector<double> created;
    for (int frame = 0; frame < 60 * 20; ++frame) {
        field.engine().run_frames(1);
        // Stamps new enemies with the time of the frame that showed them. It relies on none
        // leaving, since the list is compared by size alone.
        while (created.size() < enemies(field).size())
            created.push_back(field.engine().clock().time());
    }
    ASSERT_EQ(created.size(), 5u);
    const double expected[] = {5, 7, 9, 11, 15};
    // Waits end on whole frames and their delays add up, hence a tolerance of two and a half
    // frames, about 0.04 s.
    for (size_t i = 0; i < 5; ++i) EXPECT_NEAR(created[i], expected[i], 2.5 / 60) << "enemy " << i;
    auto list = enemies(field);
    for (size_t i = 0; i < list.size(); ++i)
        EXPECT_EQ(list[i]->object().get_component<platform::MeshRenderer>()->sorting_order,
                  static_cast<int>(i) + 1);
    // The empty wave in the middle has not moved the index, which would otherwise be 2.
    EXPECT_EQ(field.scene().find_object_of_type<spawn_enemy>()->indexwav, 1);
}

TEST(Spawner, AnEmptyWaveDoesNotUseUpAnInterval) {
    // Three intervals, so that a wave index moved by the empty wave would show in the timing.
    BattlefieldSetup s;
    // Had one of the empty waves moved the index, the fourth wave would wait 7 s and its second
    // enemy would come at 12 instead of 9.
    s.level = {{"Start_Fight_Time", 1},
               {"wavs", {2, 4, 7}},
               {"enemy", {wave(2), wave(0), wave(-1), wave(2), wave(1)}}};
    Battlefield field(s);
    std::vector<double> created;
    for (int frame = 0; frame < 60 * 25; ++frame) {
        field.engine().run_frames(1);
        while (created.size() < enemies(field).size())
            created.push_back(field.engine().clock().time());
    }
    // 1, 3 (interval 2); then 5, 9 (interval 4); then 13 (interval 7).
    const std::vector<double> expected{1, 3, 5, 9, 13};
    ASSERT_EQ(created.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i)
        EXPECT_NEAR(created[i], expected[i], 2.5 / 60) << "enemy " << i;
    EXPECT_EQ(field.scene().find_object_of_type<spawn_enemy>()->indexwav, 2);
}

TEST(Spawner, GivesEachEnemyTheWaveValuesAndThePointsLane) {
    BattlefieldSetup s;
    s.active_points = {"2", "4"};
    s.level = {
        {"Start_Fight_Time", 0}, {"wavs", {0.1f}}, {"enemy", {wave(30, 1.5f, "enemy_spear")}}};
    Battlefield field(s);
    // Thirty waits of 0.1 s take 3 s; the extra half second absorbs the rounding of each wait up
    // to whole frames.
    field.run(3.5);
    auto list = enemies(field);
    ASSERT_EQ(list.size(), 30u);
    std::set<std::string> lanes;
    for (charecter_enemy* e : list) {
        const std::string lane = e->object().get_component<platform::MeshRenderer>()->sorting_layer;
        lanes.insert(lane);
        // Ties the two halves of a spawn together: the height of the point and the layer must name
        // the same lane.
        EXPECT_FLOAT_EQ(e->object().position().y, lane_y(lane));
        EXPECT_FLOAT_EQ(e->startspeed, 1.5f);
        EXPECT_EQ(e->Healths, 5);
        EXPECT_EQ(e->power_damage, 1);
        EXPECT_EQ(e->Iron_After_Die, 10);
    }
    // Both points must have been drawn, and no point outside the active ones.
    EXPECT_EQ(lanes, (std::set<std::string>{"2", "4"}));
}

// Drawing again after a repeat can only give the same point here, so the spawner has to accept it
// and not search on for another.
TEST(Spawner, WithOneActivePointEveryEnemyComesFromIt) {
    BattlefieldSetup s;
    s.active_points = {"5"};
    s.level = {{"Start_Fight_Time", 0}, {"wavs", {0.2f}}, {"enemy", {wave(6)}}};
    Battlefield field(s);
    field.run(2.0);
    ASSERT_EQ(enemies(field).size(), 6u);
    for (charecter_enemy* e : enemies(field))
        EXPECT_EQ(e->object().get_component<platform::MeshRenderer>()->sorting_layer, "5");
}

TEST(Spawner, ARepeatedPointNeedsTwoDrawsOnIt) {
    BattlefieldSetup s;
    s.active_points = {"1", "2"};
    s.level = {{"Start_Fight_Time", 0}, {"wavs", {0.02f}}, {"enemy", {wave(200)}}};
    Battlefield field(s);
    // At 60 frames a second 0.02 s is longer than one frame and so takes two. 200 enemies need
    // about 400 frames, or 6.7 s.
    field.run(7.5);  // each wait lasts whole frames: two per enemy
    auto list = enemies(field);
    ASSERT_EQ(list.size(), 200u);
    int repeats = 0;
    for (size_t i = 1; i < list.size(); ++i)
        repeats += list[i]->object().get_component<platform::MeshRenderer>()->sorting_layer ==
                   list[i - 1]->object().get_component<platform::MeshRenderer>()->sorting_layer;
    // With two points a repeat has chance 1/4 instead of 1/2.
    const double share = static_cast<double>(repeats) / static_cast<double>(list.size() - 1);
    // A repeat needs the old point on the first draw and again on the second: 1/2 times 1/2. Over
    // 199 pairs chance moves the share by about 0.03, so 0.1 is wide enough for that and still
    // excludes 0.5.
    EXPECT_NEAR(share, 0.25, 0.1);
}

// 2 from the setup plus 3 and 5 make 10; the waves of 0 and -4 add nothing. The start delay of 100
// s keeps enemies out of the count.
TEST(LevelWaves, CountStartsAtTheEditorValuePlusThePositiveWaveCounts) {
    BattlefieldSetup s;
    s.level = {{"SumSoldiers", 2},
               {"Start_Fight_Time", 100},
               {"wavs", {1}},
               {"enemy", {wave(3), wave(0), wave(-4), wave(5)}}};
    Battlefield field(s);
    field.engine().run_frames(2);
    EXPECT_EQ(field.scene().find_object_of_type<LevelManager>()->SumSoldiers, 10);
}

TEST(LevelWaves, EveryFallAndEveryArrivalAtTheCastleLowersTheCount) {
    BattlefieldSetup s;
    s.active_points = {"3"};
    s.level = {{"Start_Fight_Time", 0}, {"wavs", {0.5f}}, {"enemy", {wave(2, 12.0f)}}};
    Battlefield field(s);
    auto* waves = field.scene().find_object_of_type<LevelManager>();
    field.engine().run_frames(2);
    EXPECT_EQ(waves->SumSoldiers, 2);
    // The damage far exceeds the 5 health, and the count is read without running a frame, so the
    // fall must lower it within the call.
    enemies(field)[0]->tak_damage(100);
    EXPECT_EQ(waves->SumSoldiers, 1);
    field.run(4.0);  // the second walks 12 units a second into the castle's zone
    EXPECT_EQ(waves->SumSoldiers, 0);
    // The castle's health tells the two causes apart: the arrival has cost it health, beyond
    // lowering the count.
    EXPECT_EQ(field.scene().find_object_of_type<battle::GameManager>()->Health_Castle, 4);
}

TEST(LevelWaves, TheTutorialHoldsBackTheWavesUntilItsLastPage) {
    BattlefieldSetup s;
    s.manager = {{"Showtutorial", true}};
    s.level = {{"Start_Fight_Time", 2}, {"wavs", {1}}, {"enemy", {wave(3)}}};
    Battlefield field(s);
    // Five times the start delay, so an empty field can only come from the tutorial's hold.
    field.run(10);
    EXPECT_TRUE(enemies(field).empty());
    auto* gm = field.scene().find_object_of_type<battle::GameManager>();
    while (gm->Showtutorial) gm->showtutrialmathed();
    // 1.9 s and then 0.2 s close in on the delay of 2 s, which shows that it starts with the end
    // of the tutorial and not with the scene. The second enemy is due a full second later.
    field.run(1.9);
    EXPECT_TRUE(enemies(field).empty());
    field.run(0.2);
    EXPECT_EQ(enemies(field).size(), 1u);
}

// The same seed and the same moves give the same battle, frame by frame.
TEST(LevelWaves, SameSeedSameBattle) {
    // Plays 15 s in a fresh battlefield and writes one line a frame: lane, position and health of
    // the enemies, health of the soldiers, and the iron. Any difference in a single frame changes
    // the text.
    auto trace = [](uint64_t seed) {
        BattlefieldSetup s;
        s.seed = seed;
        s.level = {{"Start_Fight_Time", 1},
                   {"wavs", {0.7f, 0.4f}},
                   {"enemy", {wave(6, 1.5f), wave(6, 1.2f, "enemy_archer")}}};
        Battlefield field(s);
        for (const char* lane : {"1", "2", "3", "4", "5"}) {
            field.place("swordman", lane, -4, 12, 1);
            field.place("arrowman", lane, -9, 8);
        }
        std::ostringstream out;
        for (int frame = 0; frame < 60 * 15; ++frame) {
            field.engine().run_frames(1);
            for (charecter_enemy* e : enemies(field))
                out << e->object().get_component<platform::MeshRenderer>()->sorting_layer << ':'
                    << e->object().position().x << ',' << e->Healths << ';';
            // The component is used unchecked, so whatever carries this tag must have a swordman.
            for (GameObject* soldier : field.tagged("frinds"))
                out << soldier->get_component<swordman>()->health << ';';
            // This value is static and outlives a battlefield, so two runs can match only if each
            // battle begins with the same amount.
            out << battle::GameManager::irons << '\n';
        }
        return out.str();
    };
    const std::string first = trace(7);
    // Comparing inside EXPECT_TRUE keeps a failure from printing two texts of 900 lines.
    EXPECT_TRUE(first == trace(7));
    // Shows that the trace does react to the seed; without this, a trace that recorded nothing
    // random would pass too.
    EXPECT_FALSE(first == trace(8));
}
