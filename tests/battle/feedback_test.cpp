// What the battle shows and does for the player beyond its rules: the back key, the speed
// button's picture, health bars, hit flashes, the castle's hit and the refusal cues.
#include "battle_fixture.h"
#include "platform/audio.h"
#include "platform/physics.h"
#include "platform/renderers.h"
#include "platform/ui.h"

namespace battle::testing {
namespace {

class FeedbackTest : public BattleTest {
  protected:
    // Something tagged "enemy" running into the castle's zone of lane 3.
    void send_runner() {
        platform::GameObject& e = scene().create("runner");
        e.set_tag("enemy");
        e.set_position({-12.5f, tile("3", 1).position().y, 0});
        e.add_component<platform::BoxCollider>().size = {0.8f, 1.2f};
        e.add_component<platform::Rigidbody>().velocity = {-30, 0};
    }
    std::string speed_picture() {
        return object("Btn_Speed").get_component<platform::Image>()->sprite;
    }
};

TEST_F(FeedbackTest, BackKeyOpensThePausePanelAndClosesItAgain) {
    GameManager& m = start({});
    engine().press_back();
    engine().run_frames(2);
    EXPECT_TRUE(m.pause_open());
    EXPECT_TRUE(object("PanelStop").active_self());
    seconds(0.6);
    EXPECT_EQ(engine().clock().time_scale(), 0);
    engine().press_back();
    engine().run_frames(2);
    EXPECT_FALSE(m.pause_open());
    EXPECT_FALSE(m.IsStopedGame);
    EXPECT_EQ(engine().clock().time_scale(), 1);
    EXPECT_FALSE(engine().quit_requested()) << "in a battle the back key never quits";
}

TEST_F(FeedbackTest, SpeedButtonShowsTheSpeedTheBattleRunsAt) {
    start({});
    EXPECT_EQ(speed_picture(), "hud/btn_speed_x1.svg");
    tap_ui("Btn_Speed");
    EXPECT_EQ(speed_picture(), "hud/btn_speed_x3.svg");
    // Resuming from the pause runs at normal speed, and the button says so.
    tap_ui("Btn_Stop");
    seconds(0.6);
    tap_ui("Btn_Continuation");
    EXPECT_EQ(engine().clock().time_scale(), 1);
    EXPECT_EQ(speed_picture(), "hud/btn_speed_x1.svg");
    tap_ui("Btn_Speed");
    tap_ui("Btn_Speed");
    EXPECT_EQ(engine().clock().time_scale(), 3);
    EXPECT_EQ(speed_picture(), "hud/btn_speed_x3.svg");
}

TEST_F(FeedbackTest, AnEnemyAtTheCastleShakesItFlashesItAndReddensItsBadge) {
    GameManager& m = start({.castle = 5});
    seconds(0.5);
    platform::GameObject& castle = object("castle");
    const platform::Vec3 rest = castle.local_position();
    auto* badge = m.UICastel->get_component<platform::Image>();
    ASSERT_NE(badge, nullptr);
    send_runner();
    float widest = 0;
    for (int frame = 0; frame < 12 && m.Health_Castle == 5; ++frame) engine().run_frames(1);
    ASSERT_EQ(m.Health_Castle, 4);
    const double hit_at = engine().clock().time();
    EXPECT_GT(castle.get_component<platform::SpriteRenderer>()->flash_strength(hit_at), 0);
    for (int frame = 0; frame < 12; ++frame) {
        engine().run_frames(1);
        widest = std::max(widest, std::abs(castle.local_position().x - rest.x));
    }
    EXPECT_GT(widest, 0.05f) << "the castle shakes";
    EXPECT_LT(badge->color.g, 0.95f) << "the badge glows red for a moment";
    const auto& played = dynamic_cast<platform::SilentAudio&>(engine().audio()).history();
    EXPECT_NE(std::find(played.begin(), played.end(), "sounds/sfx/castle_hit.ogg"), played.end());
    seconds(0.6);
    EXPECT_EQ(castle.local_position().x, rest.x) << "and comes to rest where it stood";
    EXPECT_EQ(castle.local_position().y, rest.y);
    EXPECT_FLOAT_EQ(badge->color.g, 1);
    EXPECT_EQ(
        castle.get_component<platform::SpriteRenderer>()->flash_strength(engine().clock().time()),
        0);
}

}  // namespace
}  // namespace battle::testing
