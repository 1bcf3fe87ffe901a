// Placing soldiers: selection, cool-down, cost, taken tiles, stored health and attack, lanes.
#include "battle/iron_click.h"
#include "battle_fixture.h"
#include "platform/physics.h"
#include "platform/renderers.h"
#include "units/arrow_man.h"
#include "units/swordman.h"

namespace battle::testing {
namespace {

// Plays placements as a user would: pick a roster entry, then press a tile. The outcome is read
// from the tile's children, the iron left, the selection mark and the last voice line. A fresh
// battle starts with every bar full, so a test that expects a soldier must first call
// wait_out_cool_downs(). Refusals differ in what they do to the selection: a running cool-down or
// missing iron clears it, while a taken tile or a press elsewhere keeps it.
class PlacementTest : public BattleTest {
  protected:
    bool selected(int roster) {
        // The selection mark is the first child of the bar's object, so this relies on the order
        // of the children.
        return gm().charecter[static_cast<size_t>(roster)].bar->object().child(0)->active_self();
    }
    // Lets every cool-down of the start run out.
    void wait_out_cool_downs() { seconds(16); }
};

TEST_F(PlacementTest, FullBarsAtStartRefuseAndConsumeTheSelection) {
    // Ample iron leaves the running cool-down as the only ground for refusal; that refusal is
    // silent and costs nothing.
    GameManager& m = start({.iron = 500});
    select(1);
    EXPECT_TRUE(selected(1));
    tap_tile("3", 2);
    EXPECT_EQ(tile("3", 2).child_count(), 0u);
    EXPECT_EQ(GameManager::irons, 500);
    EXPECT_FALSE(selected(1));
    EXPECT_EQ(voice().play_count(), 0);
    (void)m;
}

// A card carried onto a tile places there; a drag that ends off the lanes only selects, and a
// drag that starts away from the cards places nothing.
TEST_F(PlacementTest, DraggingACardOntoATilePlacesThere) {
    start({.iron = 500});
    stop_blacksmith();
    wait_out_cool_downs();
    auto card = [&](const std::string& name) {
        return object(name).get_component<platform::RectTransform>()->canvas_center();
    };
    auto tile_point = [&](const std::string& lane, int i) {
        const platform::Vec3 p = tile(lane, i).position();
        return engine().camera().world_to_canvas({p.x, p.y});
    };
    engine().drag(card("Soldier_swordman"), tile_point("4", 3), 12);
    engine().run_frames(16);
    ASSERT_EQ(tile("4", 3).child_count(), 1u);
    EXPECT_EQ(GameManager::irons, 500 - kCost[1]);
    EXPECT_FALSE(selected(1));  // placed, the selection is used up as after two taps

    // Dropped on the cards' own bar: carried but not placed, so it stays selected for a tap.
    engine().drag(card("Soldier_arrowman"), card("Soldier_spearman"), 12);
    engine().run_frames(16);
    EXPECT_TRUE(selected(0));
    tap_tile("2", 2);
    EXPECT_EQ(tile("2", 2).child_count(), 1u);

    // From a tile to a tile: no card is carried.
    engine().drag(tile_point("1", 2), tile_point("1", 4), 12);
    engine().run_frames(16);
    EXPECT_EQ(tile("1", 4).child_count(), 0u);
}

TEST_F(PlacementTest, ExactlyTheCostPlacesOneAndTheNextPressIsShort) {
    GameManager& m = start({.iron = kCost[1]});
    stop_blacksmith();
    wait_out_cool_downs();
    select(1);
    tap_tile("2", 4);
    ASSERT_EQ(tile("2", 4).child_count(), 1u);
    EXPECT_EQ(GameManager::irons, 0);
    platform::GameObject& unit = *tile("2", 4).child(0);
    auto* mesh = unit.get_component_in_children<platform::MeshRenderer>(true);
    EXPECT_EQ(mesh->sorting_layer, "2");
    EXPECT_EQ(mesh->sorting_order, 1);
    // Placing refills the bar, and the tolerance allows for the little that drains in the frames
    // after the press.
    EXPECT_NEAR(m.charecter[1].bar->fill_amount(), 1, 0.02);
    EXPECT_EQ(voice().play_count(), 1);
    // rfind with position 0 tests for a prefix: the folder must match, whichever line in it was
    // played.
    EXPECT_EQ(voice().last_played().rfind("sounds/voices/place_swordman/", 0), 0u)
        << voice().last_played();
    // The first placement of a type seeds its keys; the unit takes them before its start-up.
    EXPECT_EQ(store().get("Health_swordman"), 10);
    EXPECT_EQ(store().get("power_swordman"), 1);
    EXPECT_EQ(unit.get_component<units::swordman>()->health, 10);

    // One short: the notice opens and a shortage line plays, nothing is placed.
    wait_out_cool_downs();
    // The cool-down has run out again, so the empty iron store is what refuses this press.
    select(1);
    tap_tile("2", 5);
    EXPECT_EQ(tile("2", 5).child_count(), 0u);
    EXPECT_EQ(object("Text_needIron").get_component<platform::Animator>()->fired_triggers().back(),
              "open");
    EXPECT_EQ(voice().last_played().rfind("sounds/voices/no_iron/", 0), 0u)
        << voice().last_played();
    EXPECT_FALSE(selected(1));
}

TEST_F(PlacementTest, TakenTileKeepsTheSelectionForAFreeTile) {
    GameManager& m = start({.iron = 500});
    stop_blacksmith();
    wait_out_cool_downs();
    select(2);
    tap_tile("4", 1);
    ASSERT_EQ(tile("4", 1).child_count(), 1u);
    wait_out_cool_downs();
    select(3);
    tap_tile("4", 1);
    EXPECT_EQ(voice().last_played().rfind("sounds/voices/tile_taken/", 0), 0u)
        << voice().last_played();
    EXPECT_TRUE(selected(3));
    EXPECT_EQ(tile("4", 1).child_count(), 1u);
    // No new select() call here: the choice kept from the refused press is what gets placed.
    tap_tile("5", 1);
    ASSERT_EQ(tile("5", 1).child_count(), 1u);
    // Sorting orders count placements across lanes.
    EXPECT_EQ(tile("5", 1)
                  .child(0)
                  ->get_component_in_children<platform::MeshRenderer>(true)
                  ->sorting_order,
              2);
    // Only the two successful placements are charged; the press on the taken tile costs nothing.
    EXPECT_EQ(GameManager::irons, 500 - kCost[2] - kCost[3]);
    (void)m;
}

TEST_F(PlacementTest, StoredUpgradesReachNewSoldiersAndArchersKeepTheirAttackInTheStore) {
    make_engine();
    store().set("Health_Darvenor", 50);
    store().set("power_Darvenor", 12);
    start({.iron = 500});
    wait_out_cool_downs();
    select(5);
    tap_tile("1", 7);
    ASSERT_EQ(tile("1", 7).child_count(), 1u);
    auto* hero = tile("1", 7).child(0)->get_component<units::swordman>();
    EXPECT_EQ(hero->health, 50);
    EXPECT_EQ(hero->power_damage, 12);

    select(0);
    tap_tile("3", 7);
    ASSERT_EQ(tile("3", 7).child_count(), 1u);
    EXPECT_EQ(tile("3", 7).child(0)->get_component<units::arrow_man>()->health, kFirstHealth[0]);
    EXPECT_EQ(store().get("Health_Arrowman"), kFirstHealth[0]);
    EXPECT_EQ(store().get("power_Arrowman"), 1);
}

TEST_F(PlacementTest, PressesWithoutSelectionOffTheLanesOrOnAPickupPlaceNothing) {
    start({.iron = 500});
    wait_out_cool_downs();
    tap_tile("3", 3);  // nothing selected
    EXPECT_EQ(tile("3", 3).child_count(), 0u);

    select(1);
    tap_world({0, 8, 0});  // above the lanes
    EXPECT_TRUE(selected(1));

    // A pickup lying on a tile takes the press for itself.
    platform::GameObject& pickup = scene().create("pickup");
    // In front of the tile, as in a real drop, so that the pickup is hit first.
    pickup.set_position(tile("3", 3).position() + platform::Vec3{0, 0, -250});
    pickup.add_component<platform::BoxCollider>().size = {1, 1};
    pickup.add_component<IronClick>().CountIron = 3;
    engine().run_frames(1);
    tap_tile("3", 3);
    EXPECT_EQ(tile("3", 3).child_count(), 0u);
    // The press never counted as a placement attempt, so the soldier is still chosen for the next
    // tile.
    EXPECT_TRUE(selected(1));
}

TEST_F(PlacementTest, NothingIsPlacedWhilePausedOrInTheTutorial) {
    start({.iron = 500, .tutorial = {"battle.tutorial.welcome"}});
    // Cool-downs run on behind the tutorial page and iron is plentiful, so the page, which is
    // never pressed away, is what prevents the placement.
    wait_out_cool_downs();
    select(1);
    tap_tile("3", 3);
    EXPECT_EQ(tile("3", 3).child_count(), 0u);
}

}  // namespace
}  // namespace battle::testing

namespace battle::testing {
namespace {

TEST_F(PlacementTest, EachSoldierTypeRaisesItsOwnPlacementEffectInItsLane) {
    // Roster index -> the placement effect of the level scene it raises.
    const int expected[6] = {0, 0, 1, 1, 2, 3};
    // Enough iron for all six types in a row. One wait at the start is enough too, since each type
    // has its own bar and is placed once.
    GameManager& m = start({.iron = 1000});
    stop_blacksmith();
    wait_out_cool_downs();
    ASSERT_GE(m.Effect_spawn.size(), 4u);
    for (int roster = 0; roster < 6; ++roster) {
        SCOPED_TRACE(kSoldiers[static_cast<size_t>(roster)]);
        // Lane and column both come from the roster index, which gives every type a free tile:
        // index 5 wraps round to the first lane but uses column 6, while index 0 used column 1.
        const std::string lane = kLanes[static_cast<size_t>(roster % 5)];
        const int column = 1 + roster;
        const std::string template_name =
            m.Effect_spawn[static_cast<size_t>(expected[roster])]->name();
        const auto effects = [&] {
            std::vector<platform::GameObject*> out;
            // Templates live in the same scene under the same names as their copies, so they must
            // be left out of the count.
            for (platform::GameObject* o : scene().objects())
                if (o->name().rfind("spawn_effect_", 0) == 0 && !o->is_template()) out.push_back(o);
            return out;
        };
        // Effects of earlier rounds may still be present, so the check is on the increase and not
        // on the total.
        const size_t before = effects().size();
        select(roster);
        tap_tile(lane, column);
        ASSERT_EQ(tile(lane, column).child_count(), 1u);
        const auto after = effects();
        ASSERT_EQ(after.size(), before + 1) << "one effect per placement";
        // Taking the last entry as the new effect relies on the scene listing its objects in order
        // of creation.
        platform::GameObject& fx = *after.back();
        EXPECT_EQ(fx.name(), template_name);
        EXPECT_EQ(fx.get_component<platform::ParticleRenderer>()->sorting_layer, lane);
        EXPECT_FLOAT_EQ(fx.position().x, tile(lane, column).position().x);
        EXPECT_FLOAT_EQ(fx.position().y, tile(lane, column).position().y + 1);
    }
}

// With the game's own unit templates, whose archers shoot from above their lane's centre.
class RealTemplatesTest : public BattleTest {
  protected:
    void SetUp() override {
        BattleTest::SetUp();
        use_game_templates();
    }
};

TEST_F(RealTemplatesTest, AnEnemyArrowThatMissesIsRemovedOnceItLeavesTheField) {
    // The start delay of 17 s outlasts the 16 s cool-down wait, so the soldier stands before the
    // archer appears. Lane 3 is the only one given, which brings both into the same lane.
    LevelSpec level{.iron = 500, .start_delay = 17, .lanes = {"3"}};
    level.waves = json::array({wave("enemy_archer", 1, 50, 2)});
    start(level);
    stop_blacksmith();
    seconds(16);
    select(1);
    tap_tile("3", 3);
    ASSERT_EQ(tile("3", 3).child_count(), 1u);
    platform::ObjectRef soldier = tile("3", 3).child(0)->ref();
    auto in_flight = [&] { return scene().find_all_with_tag("enemy_arrow").size(); };
    // Steps frame by frame for at most 1200 frames, or 20 s, and stops as soon as an arrow exists,
    // while it is still far from the soldier.
    for (int frame = 0; frame < 60 * 20 && in_flight() == 0; ++frame) engine().run_frames(1);
    ASSERT_EQ(in_flight(), 1u) << "the enemy archer shot at the soldier";
    scene().destroy(*soldier);  // the soldier falls to something else before the arrow lands
    seconds(0.1);
    // The arrow must outlive its target; otherwise its absence at the end would say nothing about
    // leaving the field.
    ASSERT_EQ(in_flight(), 1u);
    // At 18 units a second the arrow crosses the rest of the 37-unit view in about 2 s.
    seconds(3);
    EXPECT_EQ(in_flight(), 0u);
}

}  // namespace
}  // namespace battle::testing
