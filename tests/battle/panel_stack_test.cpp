// What sits on top: the pause panel, the tutorial's card and the messages for the player, opened
// in every order. Whatever the order, the player can always reach a control that starts time
// again, and a message holds the battle for as long as it shows.
#include "battle_fixture.h"
#include "platform/ui.h"

namespace battle::testing {
namespace {

enum class Open { Tutorial, PauseByBack, PauseByButton, Notice };

const char* name_of(Open o) {
    switch (o) {
        case Open::Tutorial:
            return "tutorial";
        case Open::PauseByBack:
            return "pause (back key)";
        case Open::PauseByButton:
            return "pause (button)";
        case Open::Notice:
            return "notice";
    }
    return "?";
}

class PanelStack : public BattleTest {
  protected:
    void SetUp() override {
        BattleTest::SetUp();
        with_notices_ = true;
    }

    GameManager& start_level(bool tutorial) {
        LevelSpec level;
        if (tutorial) level.tutorial = {"battle.tutorial.welcome", "battle.tutorial.place"};
        return start(level);
    }

    void open(Open o) {
        switch (o) {
            case Open::Tutorial:
                break;  // the level opens with it
            case Open::PauseByBack:
                engine().press_back();
                engine().run_frames(2);
                break;
            case Open::PauseByButton:
                tap_ui("Btn_Stop");
                break;
            case Open::Notice:
                engine().notices().push_back("پیام آزمایشی");
                engine().run_frames(2);
                break;
        }
        seconds(1);  // every opening animation has ended
    }

    // Shown, and the top-most element under its centre is the button or a part of it.
    bool reachable(const char* name) {
        platform::GameObject* button = scene().find(name);
        if (!button) return false;
        const auto centre = button->get_component<platform::RectTransform>()->canvas_center();
        platform::GameObject* hit = platform::UiSystem::hit_test(scene(), centre);
        return hit && (hit == button || hit->is_descendant_of(*button));
    }

    // The player presses whatever reachable control closes a panel until the battle runs.
    void play_on_until_time_runs() {
        for (int press = 0; press < 6 && engine().clock().time_scale() == 0; ++press) {
            const char* pressed = nullptr;
            for (const char* name : {"btn_notice_ok", "Btn_Continuation"})
                if (!pressed && reachable(name)) pressed = name;
            ASSERT_NE(pressed, nullptr) << "time is stopped and nothing can be pressed";
            tap_ui(pressed);
            seconds(0.5);
        }
        EXPECT_GT(engine().clock().time_scale(), 0);
        const double before = engine().clock().time();
        seconds(0.5);
        EXPECT_GT(engine().clock().time(), before) << "the battle runs again";
    }
};

TEST_F(PanelStack, EveryPairOfPanelsLeavesAControlThatStartsTimeAgain) {
    const Open all[] = {Open::Tutorial, Open::PauseByBack, Open::PauseByButton, Open::Notice};
    for (Open first : all) {
        for (Open second : all) {
            // The tutorial opens with its level only, so it can only come first.
            if (second == Open::Tutorial) continue;
            SCOPED_TRACE(std::string(name_of(first)) + ", then " + name_of(second));
            engine_.reset();
            GameManager& m = start_level(first == Open::Tutorial);
            open(first);
            open(second);
            const auto is_pause = [](Open o) {
                return o == Open::PauseByBack || o == Open::PauseByButton;
            };
            const bool notice = first == Open::Notice || second == Open::Notice;
            // Back toggles the pause panel but waits while a message shows; the pause button
            // lies under the message's backing, the tutorial's card and the pause panel itself.
            bool paused = is_pause(first);
            if (second == Open::PauseByBack && first != Open::Notice) paused = !paused;
            if (second == Open::PauseByButton && first == Open::Notice) paused = false;
            if (second == Open::PauseByButton && first == Open::Tutorial) paused = false;
            if (second == Open::PauseByButton && is_pause(first)) paused = true;
            EXPECT_EQ(m.pause_open(), paused);
            if (notice) {
                EXPECT_TRUE(m.held_by_notice());
                EXPECT_EQ(engine().clock().time_scale(), 0);
                EXPECT_TRUE(reachable("btn_notice_ok")) << "the message is on top";
            } else if (paused) {
                EXPECT_TRUE(reachable("Btn_Continuation")) << "the pause panel is on top";
            }
            play_on_until_time_runs();
            if (first == Open::Tutorial) {
                // The card is back in charge: its button goes on, the battle still waits for it.
                EXPECT_TRUE(m.Showtutorial);
                EXPECT_TRUE(reachable("Btn_nextTutrials"));
            }
        }
    }
}

TEST_F(PanelStack, BackWaitsWhileAMessageShows) {
    GameManager& m = start_level(false);
    open(Open::Notice);
    engine().press_back();
    engine().run_frames(3);
    EXPECT_FALSE(m.pause_open());
    EXPECT_FALSE(object("HUD").find_path("PanelStop")->active_self());
}

TEST_F(PanelStack, MessagesHoldTheBattleUntilTheLastIsDismissed) {
    LevelSpec level;
    level.waves = json::array({wave("enemy_sword", 1, 5, 2)});
    level.start_delay = 0.5;
    start(level);
    tap_ui("Btn_Speed");
    seconds(1);
    ASSERT_EQ(scene().find_all_with_tag("enemy").size(), 1u);
    platform::GameObject& enemy = *scene().find_all_with_tag("enemy").front();
    engine().notices().push_back("یک");
    engine().notices().push_back("دو");
    engine().run_frames(2);
    EXPECT_EQ(engine().clock().time_scale(), 0);
    const float x = enemy.position().x;
    seconds(2);
    EXPECT_EQ(enemy.position().x, x) << "the enemy waits behind the message";
    tap_ui("btn_notice_ok");
    EXPECT_EQ(engine().clock().time_scale(), 0) << "a second message is still up";
    tap_ui("btn_notice_ok");
    EXPECT_EQ(engine().clock().time_scale(), 3) << "the battle goes on at the speed it had";
    seconds(0.5);
    EXPECT_LT(enemy.position().x, x);
}

}  // namespace
}  // namespace battle::testing

namespace battle::testing {
namespace {

// The end panels come up at normal speed, and the speed button says so.
TEST_F(BattleTest, AnOutcomeAtTheRaisedSpeedShowsNormalSpeed) {
    LevelSpec level{.castle = 1};
    level.waves = json::array({wave("enemy_sword", 1, 5, 6)});
    level.start_delay = 0.5;
    GameManager& m = start(level);
    tap_ui("Btn_Speed");
    ASSERT_EQ(engine().clock().time_scale(), 3);
    for (int i = 0; i < 60 * 60 && m.outcome() == Outcome::None; ++i) engine().run_frames(1);
    ASSERT_EQ(m.outcome(), Outcome::Lost);
    EXPECT_EQ(engine().clock().time_scale(), 1);
    EXPECT_EQ(object("Btn_Speed").get_component<platform::Image>()->sprite, "hud/btn_speed_x1.svg");
}

}  // namespace
}  // namespace battle::testing
