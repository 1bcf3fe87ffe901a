// Power-ups: stocks, arming, firing on a lane tile, recharge, the horse from "place_hours".
#include "battle_fixture.h"
#include "platform/renderers.h"
#include "units/charecter_enemy.h"

namespace battle::testing {
namespace {

// Indexed by power-up number in the same order as GameManager::powerup: 0 fire, 1 arrows, 2 horse.
// If the two orders differed, arm(0) would tap one power-up while the tests read the state of
// another.
const char* kButtons[3] = {"PowerUp_FireBtn", "PowerUp_ArrowBtn", "PowerUp_HorseBtn"};

class PowerUpTest : public BattleTest {
  protected:
    // Taps the button and does not check that anything was armed, so tests of a refused press use
    // it too and read isActive afterwards.
    void arm(int num) { tap_ui(kButtons[num]); }
    bool highlighted(int num) {
        return gm().powerup[static_cast<size_t>(num)].Selectitem->active_self();
    }
};

TEST_F(PowerUpTest, FireBurnsThePressedLaneAndTheStockIsStored) {
    GameManager& m = start({});
    arm(0);
    EXPECT_TRUE(m.powerup[0].isActive);
    EXPECT_TRUE(highlighted(0));
    tap_tile("4", 6);
    std::vector<platform::GameObject*> fires = scene().find_all_with_tag("Fire");
    ASSERT_EQ(fires.size(), 1u);
    EXPECT_EQ(fires[0]->position().x, tile("4", 6).position().x);
    EXPECT_EQ(fires[0]->get_component_in_children<platform::ParticleRenderer>()->sorting_layer,
              "4");
    EXPECT_EQ(m.powerup[0].Amount, 9);
    EXPECT_EQ(store().get("PowerUp_Fire"), 9);
    EXPECT_EQ(text_of("amount_fire"), "9");
    EXPECT_FALSE(m.powerup[0].isActive);
    EXPECT_FALSE(highlighted(0));
    // Firing fills the bar, which then drains over 12 s; the 0.01 tolerance leaves room for about
    // 0.12 s of draining before this read.
    EXPECT_NEAR(m.powerup[0].bar->fill_amount(), 1, 0.01);
    seconds(1.1);
    EXPECT_TRUE(scene().find_all_with_tag("Fire").empty());
    // Recharging: the button arms nothing; 12 s of game time empty the bar.
    arm(0);
    EXPECT_FALSE(m.powerup[0].isActive);
    seconds(5);
    // The explicit waits add up to 6.1 s and the formula counts 6.25 s, since taps run frames too:
    // 1 - 6.25 / 12 is about 0.48. The tolerance of 0.02 is worth 0.24 s.
    EXPECT_NEAR(m.powerup[0].bar->fill_amount(), 1 - (6.15 + 0.1) / 12, 0.02);
    seconds(6);
    // The waits now total 12.1 s, just past the recharge, so this press has to arm.
    arm(0);
    EXPECT_TRUE(m.powerup[0].isActive);
}

TEST_F(PowerUpTest, VolleyTakesTheLaneOnEverySpriteAndLastsTwoSeconds) {
    GameManager& m = start({});
    arm(1);
    tap_tile("2", 1);
    std::vector<platform::GameObject*> volleys = scene().find_all_with_tag("rainFire");
    ASSERT_EQ(volleys.size(), 1u);
    for (auto* sprite : volleys[0]->get_components_in_children<platform::SpriteRenderer>())
        EXPECT_EQ(sprite->sorting_layer, "2");
    EXPECT_EQ(store().get("PowerUp_Arrow"), 4);
    // The waits of 1.5 s and 0.6 s bracket the two-second life: the volley is still there at 1.5 s
    // and gone by 2.1 s.
    seconds(1.5);
    EXPECT_EQ(scene().find_all_with_tag("rainFire").size(), 1u);
    seconds(0.6);
    EXPECT_TRUE(scene().find_all_with_tag("rainFire").empty());
    (void)m;
}

TEST_F(PowerUpTest, HorseStartsAtPlaceHoursWhateverTileAndTheLastOneLeavesTheBarFull) {
    make_engine();
    // Stored before start, so the battle begins with a single horse and one firing reaches the
    // empty stock.
    store().set("PowerUp_horse", 1);
    GameManager& m = start({});
    const platform::Vec3 start_point = object("place_hours").position();
    arm(2);
    tap_tile("5", 8);
    std::vector<platform::GameObject*> horses = scene().find_all_with_tag("hours");
    ASSERT_EQ(horses.size(), 1u);
    // A ref rather than the pointer: the horse is destroyed during this test, after which exists()
    // can still be asked but a raw pointer would dangle.
    platform::ObjectRef horse = horses[0]->ref();
    // At 9 units a second, two frames of 1/60 s make 0.3 units of travel by the time the tap
    // returns.
    EXPECT_NEAR(horse->position().x, start_point.x + 9.0f * 2 / 60, 0.2);
    EXPECT_EQ(horse->position().y, start_point.y);
    // The castle's zones (tagged "1") let it pass; it charges on and the far zone removes it.
    seconds(1);
    ASSERT_TRUE(horse.exists());
    EXPECT_NEAR(horse->position().x, start_point.x + 9.0f * (1 + 2.0f / 60), 0.3);
    seconds(5);
    EXPECT_FALSE(horse.exists());

    EXPECT_EQ(m.powerup[2].Amount, 0);
    EXPECT_EQ(store().get("PowerUp_horse"), 0);
    // This is well past the 12 s recharge, so a bar still at 1 shows that it does not drain once
    // the stock is gone.
    seconds(30);
    EXPECT_FLOAT_EQ(m.powerup[2].bar->fill_amount(), 1);
    arm(2);
    EXPECT_FALSE(m.powerup[2].isActive);
    for (int i = 0; i < 3; ++i) EXPECT_FALSE(highlighted(i));
}

struct EmptyStock {
    int num;
    const char* stock_key;
    const char* tag;  // of the clone a firing would make
};

TEST_F(PowerUpTest, AnEmptyStockCannotBeArmedOrFiredAndNeverGoesBelowZero) {
    for (const EmptyStock& c :
         {EmptyStock{0, "PowerUp_Fire", "Fire"}, EmptyStock{1, "PowerUp_Arrow", "rainFire"},
          EmptyStock{2, "PowerUp_horse", "hours"}}) {
        SCOPED_TRACE(c.stock_key);
        engine_.reset();
        make_engine();
        store().set(c.stock_key, 0);
        GameManager& m = start({});
        seconds(30);  // every recharge bar has long run out
        // With the recharge ruled out by the wait, the empty stock is what must refuse this press.
        arm(c.num);
        EXPECT_FALSE(m.powerup[static_cast<size_t>(c.num)].isActive);
        EXPECT_FALSE(highlighted(c.num));
        tap_tile("3", 4);
        seconds(0.1);
        EXPECT_TRUE(scene().find_all_with_tag(c.tag).empty());
        EXPECT_EQ(m.powerup[static_cast<size_t>(c.num)].Amount, 0);
        EXPECT_EQ(store().get(c.stock_key), 0);
    }
}

TEST_F(PowerUpTest, PressOffTheLanesKeepsItArmedAndArmingClearsTheSoldierSelection) {
    GameManager& m = start({.iron = 500});
    seconds(16);
    tap_ui("Soldier_swordman");
    arm(0);
    EXPECT_FALSE(m.charecter[1].bar->object().child(0)->active_self());
    tap_world({0, 8.5f, 0});
    EXPECT_TRUE(m.powerup[0].isActive);
    tap_tile("3", 3);
    EXPECT_EQ(scene().find_all_with_tag("Fire").size(), 1u);
    EXPECT_EQ(tile("3", 3).child_count(), 0u);  // the same press placed no soldier
    // A soldier button disarms an armed power-up.
    seconds(13);
    // The 13 s wait outlasts the recharge of the fire just used. Without it this press would arm
    // nothing, and the two checks below would pass without testing the disarming.
    arm(0);
    tap_ui("Soldier_swordman");
    EXPECT_FALSE(m.powerup[0].isActive);
    EXPECT_FALSE(highlighted(0));
}

TEST_F(PowerUpTest, FireHurtsTheEnemyOfItsLaneAndTheHorseAnyEnemyItMeets) {
    LevelSpec level{};
    level.waves = json::array({wave("enemy_sword", 1, 100, 4)});
    level.start_delay = 1;
    level.lanes = {"2"};
    start(level);
    seconds(4.7);  // the enemy is two units short of the tile
    auto enemies = scene().find_objects_of_type<units::charecter_enemy>();
    ASSERT_EQ(enemies.size(), 1u);
    units::charecter_enemy& enemy = *enemies[0];
    arm(0);
    tap_tile("2", 6);  // the enemy walks into the flames

    seconds(1);
    EXPECT_EQ(enemy.Healths, 70);
    arm(2);
    tap_tile("5", 1);  // the horse runs from its own start point whatever lane was pressed
    seconds(1.5);
    // The horse takes 50, from 70 to 20, although the tap was on lane 5 and the enemy walks in
    // lane 2. A second hit of 50 would use up the remaining 20, so the value also shows a single
    // strike.
    EXPECT_EQ(enemy.Healths, 20);
}

}  // namespace
}  // namespace battle::testing
