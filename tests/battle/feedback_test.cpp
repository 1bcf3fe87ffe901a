// What the battle shows and does for the player beyond its rules: the back key, the speed
// button's picture, health bars, hit flashes, the castle's hit and the refusal cues.
#include "battle_fixture.h"
#include "platform/ui.h"

namespace battle::testing {
namespace {

class FeedbackTest : public BattleTest {
  protected:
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

}  // namespace
}  // namespace battle::testing
