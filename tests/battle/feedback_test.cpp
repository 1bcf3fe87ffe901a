// What the battle shows and does for the player beyond its rules: the back key, the speed
// button's picture, health bars, hit flashes, the castle's hit and the refusal cues.
#include <algorithm>

#include "battle_fixture.h"
#include "platform/audio.h"
#include "platform/physics.h"
#include "platform/renderers.h"
#include "platform/ui.h"

namespace battle::testing {
namespace {

// Tests of what the player sees and hears around a battle. They read it off live components
// (sprites, colours, positions) and off the list of clips the silent audio backend was asked to
// play.
class FeedbackTest : public BattleTest {
  protected:
    // Something tagged "enemy" running into the castle's zone of lane 3.
    void send_runner() {
        // The runner has no charecter_enemy component, so only its tag, box and body take part. At
        // 60 Hz a speed of 30 moves it 0.5 a frame, less than its 0.8 box width, so its positions
        // overlap from frame to frame and it cannot jump over the zone.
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

// The panel and its flag are checked two frames after the key, but the stopped clock only after
// 0.6 s. The second press has to work while the time scale is 0, so the back key must not depend
// on game time passing.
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
    // The pause began at x3, so a scale of 1 here shows that resuming sets normal speed and does
    // not restore the speed from before.
    tap_ui("Btn_Continuation");
    EXPECT_EQ(engine().clock().time_scale(), 1);
    EXPECT_EQ(speed_picture(), "hud/btn_speed_x1.svg");
    // At the start of the battle one tap led from x1 to x3; after this resume the test expects x3
    // on the second tap.
    tap_ui("Btn_Speed");
    tap_ui("Btn_Speed");
    EXPECT_EQ(engine().clock().time_scale(), 3);
    EXPECT_EQ(speed_picture(), "hud/btn_speed_x3.svg");
}

TEST_F(FeedbackTest, AnEnemyAtTheCastleShakesItFlashesItAndReddensItsBadge) {
    GameManager& m = start({.castle = 5});
    seconds(0.5);
    platform::GameObject& castle = object("castle");
    // A copy, not a reference, since the shake moves the castle and the later checks need the
    // position it had before.
    const platform::Vec3 rest = castle.local_position();
    auto* badge = m.UICastel->get_component<platform::Image>();
    ASSERT_NE(badge, nullptr);
    send_runner();
    float widest = 0;
    // Stops on the very frame the health drops, so that hit_at is the moment of the hit and the
    // flash is read before it can fade. Twelve frames give the runner up to 6 units of travel.
    for (int frame = 0; frame < 12 && m.Health_Castle == 5; ++frame) engine().run_frames(1);
    ASSERT_EQ(m.Health_Castle, 4);
    const double hit_at = engine().clock().time();
    EXPECT_GT(castle.get_component<platform::SpriteRenderer>()->flash_strength(hit_at), 0);
    // Keeps the largest sideways offset of the next twelve frames, because a shake passes through
    // its rest position and a single sample could miss it.
    for (int frame = 0; frame < 12; ++frame) {
        engine().run_frames(1);
        widest = std::max(widest, std::abs(castle.local_position().x - rest.x));
    }
    EXPECT_GT(widest, 0.05f) << "the castle shakes";
    EXPECT_LT(badge->color.g, 0.95f) << "the badge glows red for a moment";
    const auto& played = dynamic_cast<platform::SilentAudio&>(engine().audio()).history();
    EXPECT_NE(std::find(played.begin(), played.end(), "sounds/sfx/castle_hit.ogg"), played.end());
    seconds(0.6);
    // Compared exactly, not nearly: the shake has to put the saved position back, or small errors
    // would add up over many hits.
    EXPECT_EQ(castle.local_position().x, rest.x) << "and comes to rest where it stood";
    EXPECT_EQ(castle.local_position().y, rest.y);
    EXPECT_FLOAT_EQ(badge->color.g, 1);
    EXPECT_EQ(
        castle.get_component<platform::SpriteRenderer>()->flash_strength(engine().clock().time()),
        0);
}

TEST_F(FeedbackTest, TheVolleysArrowsFlyDownOntoTheirTile) {
    start({});
    tap_ui("PowerUp_ArrowBtn");
    tap_tile("2", 4);
    const auto volleys = scene().find_all_with_tag("rainFire");
    ASSERT_EQ(volleys.size(), 1u);
    platform::GameObject& volley = *volleys[0];
    ASSERT_GE(volley.child_count(), 3u);
    // The centre arrow is drawn by the volley object itself and the others are its children, so
    // its renderer can be off while they are flying.
    auto* centre = volley.get_component<platform::SpriteRenderer>();
    EXPECT_FALSE(centre->enabled) << "the centre arrow waits for the first to land";
    std::vector<platform::Vec3> flying;
    // Taken right after the tap, while the arrows are still in the air; the same children are read
    // again 0.6 s later as landed.
    for (size_t i = 0; i < volley.child_count(); ++i) flying.push_back(volley.child(i)->position());
    seconds(0.6);
    EXPECT_TRUE(centre->enabled);
    const platform::Vec3 target = tile("2", 4).position();
    for (size_t i = 0; i < volley.child_count(); ++i) {
        const platform::Vec3 landed = volley.child(i)->position();
        EXPECT_GT(flying[i].y, landed.y + 1) << "arrow " << i << " came down from above";
        EXPECT_LT(flying[i].x, landed.x) << "arrow " << i << " came in from the left";
        EXPECT_LT(std::abs(landed.x - target.x), 1.5f) << "arrow " << i << " is on its tile";
        EXPECT_LT(std::abs(landed.y - target.y), 1.5f) << "arrow " << i << " is on its tile";
    }
}

TEST_F(FeedbackTest, RefusedPlacementsShowACueOnTheTileAndPlacementsSound) {
    start({.iron = 200});
    stop_blacksmith();
    seconds(std::max(kCoolDown[0], kCoolDown[1]) +
            0.1);  // every card of the first two has cooled down
    // A reference to the growing history, so each later count includes the clips played since.
    const auto& played = dynamic_cast<platform::SilentAudio&>(engine().audio()).history();
    auto count = [&](const std::string& clip) {
        return std::count(played.begin(), played.end(), clip);
    };
    // Goes through the scene's whole object list by name, which yields the cue even while it is
    // inactive; the checks below need it in that state.
    auto cue = [&]() -> platform::GameObject* {
        for (platform::GameObject* o : scene().objects())
            if (o->name() == "refusal_cue") return o;
        return nullptr;
    };
    ASSERT_NE(cue(), nullptr);
    EXPECT_FALSE(cue()->active_self());

    // This placement sets up both refusals below: it starts the swordsman's cool-down and fills
    // tile 2.
    select(1);
    tap_tile("3", 2);
    ASSERT_EQ(tile("3", 2).child_count(), 1u);
    EXPECT_EQ(count("sounds/sfx/place.ogg"), 1) << "a soldier set down thuds";
    EXPECT_FALSE(cue()->active_self());

    struct Refusal {
        int roster;
        int tile;
        bool card_nudged;
        const char* why;
    };
    // Each row has one cause: the swordsman tries the empty tile 3 while recharging, then the
    // ready archer tries the taken tile 2. Only the cool-down nudges the card. The cool-down row
    // comes first because every row uses up more than 0.7 s of it.
    const Refusal refusals[] = {
        {1, 3, true, "the swordsman is still cooling down"},
        {0, 2, false, "the tile is taken"},
    };
    int buzzes = 0;
    for (const Refusal& r : refusals) {
        platform::GameObject& card = gm().charecter[static_cast<size_t>(r.roster)].bar->object();
        const float rest = card.get_component<platform::RectTransform>()->anchored_position.x;
        select(r.roster);
        engine().tap_world({tile("3", r.tile).position().x, tile("3", r.tile).position().y});
        // Two frames only, so that the card is measured while still displaced; after the 0.7 s
        // below it must be back at rest.
        engine().run_frames(2);
        EXPECT_EQ(tile("3", r.tile).child_count(), r.tile == 2 ? 1u : 0u) << r.why;
        ASSERT_TRUE(cue()->active_self()) << r.why;
        EXPECT_EQ(cue()->position().x, tile("3", r.tile).position().x) << r.why;
        EXPECT_EQ(cue()->get_component<platform::SpriteRenderer>()->sorting_layer, "3");
        // The expected count rises by one a row, 1 and then 2, so a silent refusal and a doubled
        // buzz both fail.
        EXPECT_EQ(count("sounds/ui/error.ogg"), ++buzzes) << r.why;
        const float moved = card.get_component<platform::RectTransform>()->anchored_position.x;
        EXPECT_EQ(moved != rest, r.card_nudged) << r.why;
        seconds(0.7);
        EXPECT_FALSE(cue()->active_self()) << "the cue is gone soon: " << r.why;
        EXPECT_FLOAT_EQ(card.get_component<platform::RectTransform>()->anchored_position.x, rest);
    }
}

TEST_F(FeedbackTest, TheBlacksmithHammersAtTheStartAndEveryDeliveryRings) {
    make_engine();
    // Stored before start(), so that the battle already finds this smith level when its scene
    // loads.
    store().set("LvL_Smith", 2);
    LevelSpec level;
    level.start_delay = 1;
    start(level);
    const auto& played = dynamic_cast<platform::SilentAudio&>(engine().audio()).history();
    auto count = [&](const char* clip) { return std::count(played.begin(), played.end(), clip); };
    seconds(0.5);
    EXPECT_EQ(count("sounds/sfx/hammer.ogg"), 1);
    EXPECT_EQ(count("sounds/sfx/iron.ogg"), 0);
    seconds(12.5);  // two deliveries, six seconds apart
    EXPECT_EQ(count("sounds/sfx/iron.ogg"), 2);
}

TEST_F(FeedbackTest, EveryWaveAfterTheFirstIsAnnouncedByTheDrum) {
    LevelSpec level;
    // At speed 0.1 an enemy covers about half a unit in the five seconds of the test, so none
    // reaches the castle and ends the battle early.
    level.waves = json::array({wave("enemy_sword", 2, 5, 0.1), wave("enemy_sword", 1, 5, 0.1),
                               wave("enemy_axe", 1, 5, 0.1)});
    level.start_delay = 0.5;
    level.wavs = {1};
    start(level);
    const auto& played = dynamic_cast<platform::SilentAudio&>(engine().audio()).history();
    auto drums = [&]() {
        return std::count(played.begin(), played.end(), "sounds/sfx/alarm_drum.ogg");
    };
    seconds(1.0);  // the first wave's first enemy is out
    EXPECT_EQ(drums(), 0);
    seconds(4);  // the second and third waves have begun
    // Three waves give two drums, one for each wave after the first; the first wave's second enemy
    // adds none.
    EXPECT_EQ(drums(), 2);
}

// "Not enough iron" is read off a dark plate in light letters, never red text on the grass.
TEST_F(FeedbackTest, NotEnoughIronShowsOnAPlate) {
    start({.iron = 10});
    stop_blacksmith();
    // Cards start a battle recharging, so the wait leaves the price as the reason for the refusal:
    // 10 iron against 25.
    seconds(4.1);
    select(1);  // 25 iron
    tap_tile("3", 2);
    platform::GameObject& notice = object("Text_needIron");
    // The whole list is compared, so the trigger must have fired exactly once.
    EXPECT_EQ(notice.get_component<platform::Animator>()->fired_triggers(),
              std::vector<std::string>{"open"});
    const auto* plate = notice.get_component<platform::Image>();
    ASSERT_NE(plate, nullptr) << "the notice has a plate behind its text";
    EXPECT_FALSE(plate->sprite.empty());
    EXPECT_EQ(plate->color.a, 1);
    const platform::Color ink = notice.get_component<platform::Text>()->color;
    // The darkest channel decides: pure red (1, 0, 0) has a minimum of 0 and fails, while white
    // passes with 1.
    EXPECT_GT(std::min({ink.r, ink.g, ink.b}), 0.6f) << "light letters on the dark plate";
}

}  // namespace
}  // namespace battle::testing
