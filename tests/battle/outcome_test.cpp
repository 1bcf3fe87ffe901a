// Castle damage, victory and defeat with their payouts, and leaving the level.
#include "battle_fixture.h"
#include "platform/physics.h"

namespace battle::testing {
namespace {

class OutcomeTest : public BattleTest {
  protected:
    // Something tagged "enemy" walking fast into the castle's zone of a lane.
    platform::ObjectRef send_enemy(const std::string& lane) {
        platform::GameObject& e = scene().create("runner");
        e.set_tag("enemy");
        e.set_position({-12.5f, tile(lane, 1).position().y, 0});
        e.add_component<platform::BoxCollider>().size = {0.8f, 1.2f};
        e.add_component<platform::Rigidbody>().velocity = {-30, 0};
        return e.ref();
    }
    LevelSpec with_enemies(int count, int number = 1, int castle = 5) {
        LevelSpec l{.number = number, .castle = castle};
        l.waves = json::array({wave("enemy_sword", count)});
        return l;
    }
    bool shown(const std::string& path) {
        return object("HUD").find_path(path)->active_in_hierarchy();
    }
    platform::Button& button(const std::string& path) {
        return *object("HUD").find_path(path)->get_component<platform::Button>();
    }
};

TEST_F(OutcomeTest, EnemyAtTheCastleCostsOneHealthAndLowersTheCount) {
    GameManager& m = start(with_enemies(3));
    seconds(1.1);
    platform::ObjectRef runner = send_enemy("2");
    seconds(0.3);
    EXPECT_FALSE(runner.exists());
    EXPECT_EQ(m.Health_Castle, 4);
    EXPECT_EQ(text_of("casteltxt"), "4");
    EXPECT_EQ(level_manager().SumSoldiers, 2);
    EXPECT_EQ(text_of("txtCountEnemy"), "2");
    EXPECT_EQ(m.outcome(), Outcome::None);
    EXPECT_EQ(store().get("castel"), 5);  // the damage is never written back
}

TEST_F(OutcomeTest, DefeatPaysFiveCoinsAtOnceHidesTheArmyAndIsFinal) {
    make_engine();
    store().set("Coin", 100);
    store().set("Gem", 3);
    store().set("castel", 1);
    GameManager& m = start(with_enemies(1));
    seconds(16);
    tap_ui("Soldier_swordman");
    tap_tile("3", 2);
    ASSERT_EQ(scene().find_all_with_tag("frinds").size(), 1u);
    seconds(1.1);
    send_enemy("3");
    seconds(0.2);
    // The last enemy fell on the castle: a defeat, and no victory although the count is 0.
    EXPECT_EQ(m.outcome(), Outcome::Lost);
    EXPECT_EQ(level_manager().SumSoldiers, 0);
    EXPECT_TRUE(shown("PanelGameOver"));
    EXPECT_EQ(object("PanelGameOver").get_component<platform::AudioSource>()->play_count(), 1);
    EXPECT_FALSE(object("HUD").find_path("PanelVictory")->active_self());
    EXPECT_TRUE(m.IsStopedGame);
    EXPECT_EQ(engine().clock().time_scale(), 1);
    EXPECT_EQ(store().get("Coin"), 105);  // stored when the outcome is decided
    EXPECT_FALSE(button("PanelGameOver/PanelGameOver_frame/Btn_Again").interactable);
    EXPECT_TRUE(scene().find_all_with_tag("frinds").empty());
    EXPECT_EQ(scene().find("blacksmith"), nullptr);
    seconds(0.6);
    EXPECT_EQ(text_of("txtcoinslose"), "105");
    EXPECT_EQ(text_of("txtgemslose"), "3") << "a defeat pays no gems";
    EXPECT_EQ(store().get("Gem"), 3);
    EXPECT_TRUE(button("PanelGameOver/PanelGameOver_frame/Btn_Again").interactable);
    // After the outcome the zones only remove what enters them.
    platform::ObjectRef late = send_enemy("1");
    seconds(0.3);
    EXPECT_FALSE(late.exists());
    EXPECT_EQ(level_manager().SumSoldiers, 0);
    EXPECT_EQ(store().get("Coin"), 105);
}

struct StoredCastle {
    int stored;
    Outcome after_first_arrival;
};

// The castle's health is its stored value: 0 falls at the first enemy, a negative one never.
TEST_F(OutcomeTest, ACastleStoredAtZeroFallsAtTheFirstArrivalAndANegativeOneNever) {
    for (StoredCastle c : {StoredCastle{0, Outcome::Lost}, StoredCastle{-2, Outcome::None}}) {
        SCOPED_TRACE(c.stored);
        engine_.reset();
        make_engine();
        store().set("castel", c.stored);
        GameManager& m = start(with_enemies(3));
        seconds(1.1);
        send_enemy("2");
        seconds(0.3);
        EXPECT_EQ(m.outcome(), c.after_first_arrival);
        EXPECT_EQ(m.Health_Castle, c.stored);
        EXPECT_EQ(shown("PanelGameOver"), c.after_first_arrival == Outcome::Lost);
        EXPECT_EQ(level_manager().SumSoldiers, 2);
    }
}

// A count at 0 or below with the castle standing is a victory: a level without enemies is won
// when the count is first shown, and one whose count an uncounted enemy took below 0 at once.
TEST_F(OutcomeTest, ACountOfZeroOrLessWins) {
    {
        GameManager& m = start(with_enemies(0));
        EXPECT_EQ(level_manager().SumSoldiers, 0);
        seconds(1.1);  // the level manager shows the count one second after its creation
        EXPECT_EQ(m.outcome(), Outcome::Won);
    }
    {
        engine_.reset();
        GameManager& m = start(with_enemies(0));
        send_enemy("3");  // arrives before the count is first shown
        seconds(0.3);
        EXPECT_EQ(level_manager().SumSoldiers, -1);
        EXPECT_EQ(m.outcome(), Outcome::Won);
        EXPECT_TRUE(shown("PanelVictory"));
    }
}

TEST_F(OutcomeTest, AnEnemyTouchingTwoZonesAtOnceCountsOnce) {
    LevelSpec level = with_enemies(2);
    level.start_delay = 0.5;
    GameManager& m = start(level);
    platform::GameObject* enemy = nullptr;
    for (int frame = 0; frame < 120 && !enemy; ++frame) {
        engine().run_frames(1);
        auto all = scene().find_all_with_tag("enemy");
        enemy = all.empty() ? nullptr : all.front();
    }
    ASSERT_NE(enemy, nullptr);
    seconds(0.1);
    platform::GameObject& upper = object("zone_2");
    platform::GameObject& lower = object("zone_3");
    // Half-way between the two lanes, its shape reaches into both zones in the same step.
    enemy->set_position(
        {upper.position().x, (upper.position().y + lower.position().y) / 2, enemy->position().z});
    seconds(0.2);
    EXPECT_EQ(m.Health_Castle, 4);
    EXPECT_EQ(level_manager().SumSoldiers, 1);
    EXPECT_EQ(text_of("txtCountEnemy"), "1");
}

// Two enemies reach the castle in the same step: the first decides the battle, the second
// counts for nothing, whether the first won it or lost it.
TEST_F(OutcomeTest, AnArrivalInTheStepOfTheOutcomeCountsForNothing) {
    struct Case {
        int castle, enemies;
        Outcome outcome;
        int castle_after, count_after, coins_after;
    };
    for (const Case& c :
         {Case{1, 5, Outcome::Lost, 0, 4, 105}, Case{5, 1, Outcome::Won, 4, 0, 110}}) {
        SCOPED_TRACE(c.castle);
        engine_.reset();
        make_engine();
        store().set("Coin", 100);
        store().set("castel", c.castle);
        GameManager& m = start(with_enemies(c.enemies, 1, c.castle));
        seconds(1.1);
        send_enemy("2");
        send_enemy("4");
        seconds(0.3);
        EXPECT_EQ(m.outcome(), c.outcome);
        EXPECT_EQ(m.Health_Castle, c.castle_after);
        EXPECT_EQ(level_manager().SumSoldiers, c.count_after);
        EXPECT_EQ(store().get("Coin"), c.coins_after) << "the outcome is paid once";
        seconds(3);
        EXPECT_EQ(store().get("Coin"), c.coins_after);
    }
}

struct Payout {
    int level, coins, gems, next_level;
};

// Every row of the payout table, at both ends of each range; levels 0 and 201 pay nothing.
TEST_F(OutcomeTest, VictoryPaysByLevelNumberAndAdvancesTheLevel) {
    for (Payout p : {Payout{1, 10, 1, 2}, Payout{5, 10, 1, 6}, Payout{9, 10, 1, 10},
                     Payout{10, 100, 10, 11}, Payout{11, 20, 2, 12}, Payout{19, 20, 2, 20},
                     Payout{20, 200, 20, 21}, Payout{21, 30, 3, 22}, Payout{29, 30, 3, 30},
                     Payout{30, 300, 30, 31}, Payout{31, 40, 4, 32}, Payout{39, 40, 4, 40},
                     Payout{40, 400, 40, 41}, Payout{41, 50, 5, 42}, Payout{120, 50, 5, 121},
                     Payout{199, 50, 5, 200}, Payout{200, 50, 5, 200}}) {
        SCOPED_TRACE(p.level);
        engine_.reset();
        make_engine();
        store().set("Coin", 7);
        store().set("Gem", 2);
        GameManager& m = start(with_enemies(1, p.level));
        seconds(1.1);
        send_enemy("4");
        seconds(0.2);
        ASSERT_EQ(m.outcome(), Outcome::Won);
        EXPECT_EQ(m.Health_Castle, 4);
        EXPECT_TRUE(shown("PanelVictory"));
        EXPECT_EQ(store().get("Coin"), 7 + p.coins);
        EXPECT_EQ(store().get("Gem"), 2 + p.gems);
        EXPECT_EQ(store().get("levelG"), p.next_level);
        EXPECT_FALSE(button("PanelVictory/PanelVictory_frame/Btn_NextLevel").interactable);
        seconds(0.1 * (p.coins + p.gems) + 0.2);
        EXPECT_EQ(text_of("txtcoins"), std::to_string(7 + p.coins));
        EXPECT_EQ(text_of("txtgems"), std::to_string(2 + p.gems));
        EXPECT_TRUE(button("PanelVictory/PanelVictory_frame/Btn_NextLevel").interactable);
    }
}

TEST_F(OutcomeTest, LevelsOutsideOneToTwoHundredWinWithoutAPayout) {
    for (int level : {0, 201}) {
        SCOPED_TRACE(level);
        engine_.reset();
        make_engine(1, 201, /*level_at_zero=*/true);
        store().set("Coin", 7);
        store().set("Gem", 2);
        GameManager& m = start(with_enemies(1, level));
        seconds(1.1);
        send_enemy("4");
        seconds(0.2);
        ASSERT_EQ(m.outcome(), Outcome::Won);
        EXPECT_TRUE(shown("PanelVictory"));
        seconds(3);
        EXPECT_EQ(store().get("Coin"), 7);
        EXPECT_EQ(store().get("Gem"), 2);
        EXPECT_TRUE(button("PanelVictory/PanelVictory_frame/Btn_NextLevel").interactable);
    }
}

TEST_F(OutcomeTest, OneBattlePaysOnceAndPauseAfterTheOutcomeDoesNotResumeIt) {
    GameManager& m = start(with_enemies(1));
    seconds(1.1);
    send_enemy("1");
    seconds(0.2);
    ASSERT_EQ(m.outcome(), Outcome::Won);
    const int coins = store().get("Coin");
    m.Show_txtCountEnemy();  // a later fall would call this again
    EXPECT_EQ(store().get("Coin"), coins);
    m.Show_PanelStop();
    seconds(1);
    m.Close_PanelStop();
    EXPECT_TRUE(m.IsStopedGame);
    EXPECT_EQ(engine().clock().time_scale(), 1);
    seconds(2);
    EXPECT_EQ(store().get("Coin"), coins);
}

TEST_F(OutcomeTest, EnemyReachingTheCastleWhileThePausePanelOpensStillCounts) {
    GameManager& m = start(with_enemies(2));
    seconds(1.1);
    send_enemy("5");
    tap_ui("Btn_Stop");  // the zone is reached during the panel's half-second opening
    seconds(0.3);
    EXPECT_EQ(m.Health_Castle, 4);
    EXPECT_EQ(level_manager().SumSoldiers, 1);
    tap_ui("Btn_Continuation");
    send_enemy("5");
    seconds(0.3);
    EXPECT_EQ(m.outcome(), Outcome::Won);
}

struct OutcomeDuringPause {
    const char* name;
    int castle;
    Outcome outcome;
    const char* panel;
    const char* leave_button;
    int next_scene;
};

TEST_F(OutcomeTest, AnOutcomeDecidedWhileThePausePanelOpensNeverFreezesItsPanel) {
    for (const OutcomeDuringPause& c :
         {OutcomeDuringPause{"won", 5, Outcome::Won, "PanelVictory", "Btn_NextLevel", 3},
          OutcomeDuringPause{"lost", 1, Outcome::Lost, "PanelGameOver", "Btn_Again", 2}}) {
        SCOPED_TRACE(c.name);
        engine_.reset();
        make_engine();
        store().set("castel", c.castle);
        write_level(with_enemies(1, 3));
        GameManager& m = start(with_enemies(1, 2));
        seconds(1.1);
        send_enemy("3");
        tap_ui("Btn_Stop");  // the last enemy arrives during the panel's half-second opening
        ASSERT_EQ(m.outcome(), c.outcome);
        seconds(1);  // the opening animation has ended long since
        EXPECT_EQ(engine().clock().time_scale(), 1);
        EXPECT_FALSE(m.pause_open());
        EXPECT_FALSE(object("HUD").find_path("PanelStop")->active_self());
        EXPECT_TRUE(shown(c.panel));
        seconds(3);  // the count-up ends and gives its buttons back
        const std::string button_path =
            std::string(c.panel) + "/" + c.panel + "_frame/" + c.leave_button;
        ASSERT_TRUE(button(button_path).interactable);
        tap_ui(c.leave_button);
        engine().run_frames(2);
        EXPECT_EQ(engine().active_scene_index(), c.next_scene);
    }
}

TEST_F(OutcomeTest, LeavingDuringTheCountUpKeepsTheWholePayout) {
    make_engine();
    GameManager& m = start(with_enemies(1, 10));
    seconds(1.1);
    send_enemy("2");
    seconds(0.5);  // a few coins counted of 110 units
    ASSERT_EQ(m.outcome(), Outcome::Won);
    m.ResetGame();
    engine().run_frames(2);
    EXPECT_EQ(engine().active_scene_index(), 10);
    EXPECT_EQ(store().get("Coin"), 100);
    EXPECT_EQ(store().get("Gem"), 10);
}

TEST_F(OutcomeTest, PanelButtonsLeadToTheNextLevelTheSameLevelAndTheMenu) {
    write_level(with_enemies(1, 4));
    GameManager& m = start(with_enemies(1, 3));
    m.nextlevel();
    engine().run_frames(2);
    EXPECT_EQ(engine().active_scene_index(), 4);
    gm().ResetGame();
    engine().run_frames(2);
    EXPECT_EQ(engine().active_scene_index(), 4);

    gm().MenuGame();
    EXPECT_TRUE(shown("PanelLoading"));
    engine().run_frames(1);
    EXPECT_EQ(text_of("loading_text"), engine().strings().get("battle.loading"));
    engine().run_frames(5);
    EXPECT_EQ(engine().active_scene_index(), 0);
    EXPECT_EQ(engine().clock().time_scale(), 1);

    // After the last level of the build the next-level button plays the last level again.
    start(with_enemies(1, kLevels)).nextlevel();
    engine().run_frames(5);
    EXPECT_EQ(engine().active_scene_index(), kLevels);
}

}  // namespace
}  // namespace battle::testing
