// Iron: affordability shown every frame, the once-a-second counter, pickups paying one unit per 0.1
// s.
#include "battle/iron_click.h"
#include "battle_fixture.h"
#include "platform/physics.h"

namespace battle::testing {
namespace {

// Drives iron through the real scene: a test starts a level with a known amount in the static
// GameManager::irons, usually silences the blacksmith so that no delivery disturbs the sums, and
// then compares labels, markers and the counter with that number. Pickups are built by hand, so
// their place and worth are exact.
class IronTest : public BattleTest {
  protected:
    // A pickup as an enemy drops it, lying at a world point.
    IronClick& drop_pickup(platform::Vec3 at, int iron) {
        platform::GameObject& p = scene().create("pickup");
        // The 250 units towards negative z put the pickup in front of the tile at the same point,
        // so a press there reaches the pickup.
        p.set_position({at.x, at.y, at.z - 250});
        p.add_component<platform::BoxCollider>().size = {1, 1};
        p.add_component<platform::AudioSource>().clip = "sounds/sfx/iron_pickup.ogg";
        IronClick& click = p.add_component<IronClick>();
        click.CountIron = iron;
        return click;
    }
    platform::Color cost_colour(int roster) {
        return object("cost_" + kSoldiers[static_cast<size_t>(roster)])
            .get_component<platform::Text>()
            ->color;
    }
    bool short_marker(int roster) {
        // The marker is found by position, as the third child of the bar's object; reordering
        // those children breaks this check.
        return gm().charecter[static_cast<size_t>(roster)].bar->object().child(2)->active_self();
    }
};

TEST_F(IronTest, CostLabelsTurnRedAndMarkersShowWhenIronIsShort) {
    start({.iron = kCost[1]});
    stop_blacksmith();
    engine().run_frames(2);
    // Equal to the cost is enough.
    EXPECT_EQ(cost_colour(1).r, 0);
    EXPECT_FALSE(short_marker(1));
    EXPECT_EQ(cost_colour(2).r, 1);
    EXPECT_TRUE(short_marker(2));
    // One unit below the cost flips both signs. A single frame must suffice, since affordability
    // is judged every frame and not with the once-a-second counter.
    GameManager::irons = kCost[1] - 1;
    engine().run_frames(1);
    EXPECT_EQ(cost_colour(1).r, 1);
    EXPECT_TRUE(short_marker(1));
}

TEST_F(IronTest, CounterRefreshesOnceASecondAndIsRaisedToZero) {
    start({.iron = 40});
    stop_blacksmith();
    EXPECT_EQ(text_of("Iron_Total_txt"), "0");  // the scene's text until the first refresh
    seconds(1.05);
    EXPECT_EQ(text_of("Iron_Total_txt"), "40");
    GameManager::irons = -7;
    // This reaches 2.05 s, just past the second refresh, which corrects the stored amount itself
    // and not only the text.
    seconds(1.0);
    EXPECT_EQ(GameManager::irons, 0);
    EXPECT_EQ(text_of("Iron_Total_txt"), "0");
}

TEST_F(IronTest, PickupFliesThenPaysOneUnitEveryTenthOfASecondAndOnlyOnce) {
    start({.iron = 1});
    stop_blacksmith();
    IronClick& pickup = drop_pickup(tile("3", 5).position(), 5);
    // The reference is taken while the pickup lives; once it is destroyed, only this may still be
    // asked about it.
    platform::ObjectRef ref = pickup.object().ref();
    engine().run_frames(1);
    engine().tap_world({tile("3", 5).position().x, tile("3", 5).position().y});
    engine().run_frames(2);  // pressed
    ASSERT_TRUE(pickup.onTouched);
    // A second press during the flight must not pay twice.
    engine().tap_world({tile("3", 5).position().x, tile("3", 5).position().y});
    seconds(0.5);  // the flight ends
    engine().run_frames(2);
    EXPECT_FALSE(ref.exists());
    std::vector<int> paid;
    for (int i = 0; i < 8; ++i) {
        // Six frames make 0.1 s, so each sample sees one more unit: 1 + 5 ends at 6 on the fifth
        // sample. The three further samples would expose a second payout, which would climb on
        // towards 11.
        engine().run_frames(6);
        paid.push_back(GameManager::irons);
    }
    EXPECT_EQ(paid, (std::vector<int>{2, 3, 4, 5, 6, 6, 6, 6}));
    EXPECT_EQ(text_of("Iron_Total_txt"), "6");
}

TEST_F(IronTest, UntouchedPickupIsRemovedAfterEightSecondsAndPaysNothing) {
    start({.iron = 1});
    stop_blacksmith();
    platform::ObjectRef ref = drop_pickup(tile("1", 2).position(), 4).object().ref();
    // The two waits bracket the limit: present at 7.9 s, gone at 8.1 s.
    seconds(7.9);
    EXPECT_TRUE(ref.exists());
    seconds(0.2);
    EXPECT_FALSE(ref.exists());
    EXPECT_EQ(GameManager::irons, 1);
}

TEST_F(IronTest, PausedPayoutWaitsUntilTimeRunsAgain) {
    start({.iron = 1});
    stop_blacksmith();
    const platform::Vec3 at = tile("2", 2).position();
    drop_pickup(at, 10);
    engine().run_frames(1);
    engine().tap_world({at.x, at.y});
    seconds(0.55);  // the flight is over, the payout has begun
    tap_ui("Btn_Stop");
    // Time still runs during the panel's half-second opening, so the payout goes on until the
    // scale drops to 0. Ten units need a full second, hence an amount strictly between 1 and 11.
    seconds(0.6);
    ASSERT_EQ(engine().clock().time_scale(), 0);
    const int frozen = GameManager::irons;
    EXPECT_GT(frozen, 1);
    EXPECT_LT(frozen, 11);
    seconds(3);
    EXPECT_EQ(GameManager::irons, frozen);
    tap_ui("Btn_Continuation");
    // Longer than the whole ten-unit payout, so the remainder is certainly paid: 1 + 10 = 11.
    seconds(1.2);
    EXPECT_EQ(GameManager::irons, 11);
}

}  // namespace
}  // namespace battle::testing
