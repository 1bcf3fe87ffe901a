// What a level offers and what it pays beyond its payout: the cards and power-ups of its offer
// (the others leave the bars), the campaign's cards earned level by level with their debut page,
// the challenge kept or broken and paid once, and the count-up's waiting buttons.
#include <algorithm>
#include <filesystem>

#include "battle/challenge.h"
#include "battle_fixture.h"
#include "platform/physics.h"
#include "platform/strings.h"
#include "platform/ui.h"
#include "units/swordman.h"

namespace battle::testing {
namespace {

// Plays short battles and checks what a level's offer, its challenge and its victory leave on the
// screen and in the store. A battle is described by a LevelSpec, begun with start and ended with
// win_now, after which a test reads labels, buttons and stored values. Stored values carry over
// from one start to the next on the same engine, which the replay tests rely on; the table-driven
// tests drop the engine and make a new one for each case. The tests that win store "castel" as 5
// before start, because the winning arrival itself costs the castle one health.
class OfferTest : public BattleTest {
  protected:
    bool shown(const std::string& name) { return scene().find(name) != nullptr; }
    float slot_x(const std::string& name) {
        return object(name).get_component<platform::RectTransform>()->anchored_position.x;
    }
    // The level's one enemy reaches the castle: with a castle of more than 1 health, a victory.
    void win_now() {
        send_enemy("3");
        seconds(0.5);
        ASSERT_EQ(gm().outcome(), Outcome::Won);
    }
    // Level 7 ties the spec to the stored key "Challenge_7" and to victory_payout(7), which the
    // tests read. A limit of 0 leaves the "limit" field out altogether, so rules without a limit
    // are written without one.
    LevelSpec with_challenge(const std::string& rule, int limit = 0) {
        LevelSpec l{.number = 7, .iron = 200};
        l.challenge = {{"rule", rule}, {"gems", 6}};
        if (limit > 0) l.challenge["limit"] = limit;
        return l;
    }
};

TEST_F(OfferTest, CardsAndPowerUpsNotOfferedLeaveTheBarsAndTheRestCloseUp) {
    LevelSpec all{.number = 2};
    start(all);
    // The full bar gives the reference positions: the first two slots, measured before a shorter
    // offer moves any card. They are kept as plain numbers because the next start replaces the
    // scene.
    const float first = slot_x("Soldier_arrowman"), second = slot_x("Soldier_swordman");
    for (const std::string& s : kSoldiers) EXPECT_TRUE(shown("Soldier_" + s)) << s;
    EXPECT_TRUE(shown("PowerUp_HorseBtn")) << "a level without an offer offers everything";

    LevelSpec some{.number = 3};
    // An empty power_ups list is not the same as a missing offer: the level above has no offer and
    // shows the horse button, while this one names no power-up and loses the whole bar.
    some.offer = {{"soldiers", {"arrowman", "heavyman"}}, {"power_ups", json::array()}};
    start(some);
    EXPECT_TRUE(shown("Soldier_arrowman"));
    EXPECT_TRUE(shown("Soldier_heavyman"));
    for (const char* hidden : {"swordman", "spearman", "shieldman", "darvenor"})
        EXPECT_FALSE(shown(std::string("Soldier_") + hidden)) << hidden;
    EXPECT_EQ(slot_x("Soldier_arrowman"), first);
    EXPECT_EQ(slot_x("Soldier_heavyman"), second) << "the offered cards close up";
    EXPECT_FALSE(shown("PowerUpBar")) << "no power-up: no bar";
    // A missing object alone would not show that the slot is dead, so the tap is tried as well and
    // must report that it hit nothing.
    EXPECT_FALSE(engine().tap_ui("Soldier_swordman")) << "a card not offered takes no tap";

    LevelSpec fire{.number = 4};
    fire.offer = {{"soldiers", {"swordman"}}, {"power_ups", {"fire"}}};
    start(fire);
    EXPECT_TRUE(shown("PowerUp_FireBtn"));
    EXPECT_FALSE(shown("PowerUp_ArrowBtn"));
    EXPECT_FALSE(shown("PowerUp_HorseBtn"));
}

TEST_F(OfferTest, AnOfferNamingNoCardRefusesTheLevelWithItsField) {
    with_notices_ = true;
    make_engine();
    LevelSpec l{.number = 5};
    // Only the second name is unknown. The index in the expected field path counts from 0, so
    // "archer" is soldiers[1] and the valid "arrowman" before it must not be blamed.
    l.offer = {{"soldiers", {"arrowman", "archer"}}, {"power_ups", json::array()}};
    // The level is written and loaded by hand because start returns a reference to the level's
    // GameManager, and a refused level has none.
    write_level(l);
    engine().load_scene(5);
    engine().run_frames(2);
    ASSERT_FALSE(engine().notices().empty());
    EXPECT_NE(engine().notices().back().find("offer.soldiers[1]"), std::string::npos)
        << engine().notices().back();
    EXPECT_EQ(engine().scene()->find_object_of_type<GameManager>(), nullptr);
}

// The campaign as generated: each card waits for its debut level, which opens with a page about
// it, and stays on the bar after it.
TEST_F(OfferTest, TheCampaignsCardsWaitForTheirDebutLevelWhichIntroducesThem) {
    const std::filesystem::path real = std::filesystem::path(GAME_SOURCE_ROOT) / "content";
    struct Debut {
        std::string card;
        int level;
    };
    for (const Debut& d : {Debut{"spearman", 4}, Debut{"shieldman", 11}, Debut{"heavyman", 16},
                           Debut{"darvenor", 27}}) {
        SCOPED_TRACE(d.card);
        // The level before the debut, the debut and the level after it are copied from the real
        // content, for example 3, 4 and 5 for the spearman. They are in place before the new
        // engine is made and loads them.
        for (int level : {d.level - 1, d.level, d.level + 1}) {
            const std::string file = units::level_file_name("levels", level);
            std::filesystem::create_directories(content_ / "levels");
            // Without overwrite_existing, copy_file fails when the target is already there.
            std::filesystem::copy_file(real / file, content_ / file,
                                       std::filesystem::copy_options::overwrite_existing);
        }
        engine_.reset();
        make_engine();
        engine().load_scene(d.level - 1);
        engine().run_frames(1);
        EXPECT_FALSE(shown("Soldier_" + d.card)) << "not offered before its debut";
        engine().load_scene(d.level);
        engine().run_frames(1);
        EXPECT_TRUE(shown("Soldier_" + d.card));
        ASSERT_TRUE(shown("Paneltuturial")) << "the debut level opens with its page";
        EXPECT_EQ(text_of("txtLady"), engine().strings().get("campaign.debut." + d.card));
        engine().load_scene(d.level + 1);
        engine().run_frames(1);
        EXPECT_TRUE(shown("Soldier_" + d.card)) << "earned for good";
    }
}

// One battle and the verdict expected of it. A case with lose_one needs at least two placements,
// because the soldier that falls is the second one placed.
struct ChallengeCase {
    const char* rule;
    int limit;
    int placements;  // soldiers placed, each of another type
    bool fire;       // a fire is used
    bool lose_one;   // one placed soldier falls
    bool kept;
};

TEST_F(OfferTest, ChallengesAreCheckedInTheBattleAndPaidOnceOnAVictory) {
    // Each rule has one kept and one broken case. The limit is inclusive: with a limit of 2, two
    // soldiers keep the challenge and a third breaks it. The fire in the kept no_soldier_lost case
    // shows that a power-up matters only to the rule about power-ups.
    const ChallengeCase cases[] = {
        {"no_power_ups", 0, 1, false, false, true},   {"no_power_ups", 0, 1, true, false, false},
        {"max_soldiers", 2, 2, false, false, true},   {"max_soldiers", 2, 3, false, false, false},
        {"no_soldier_lost", 0, 2, true, false, true}, {"no_soldier_lost", 0, 2, false, true, false},
    };
    for (const ChallengeCase& c : cases) {
        SCOPED_TRACE(std::string(c.rule) + " placements " + std::to_string(c.placements) +
                     (c.fire ? " fire" : "") + (c.lose_one ? " lost one" : ""));
        engine_.reset();
        make_engine();
        store().set("castel", 5);
        store().set("Gem", 10);
        start(with_challenge(c.rule, c.limit));
        ASSERT_TRUE(shown("ChallengeLine")) << "the challenge shows from the battle's start";
        // The same filled-in text is used twice: inside the challenge line now, and as the
        // {reward} part of the result on the victory panel later.
        const std::string reward =
            platform::fill_in(engine().strings().get("campaign.challenge.gems"), "{n}", "6");
        EXPECT_NE(text_of("ChallengeLine").find(reward), std::string::npos)
            << "the line tells the reward: " << text_of("ChallengeLine");
        // No case places more than three soldiers, so waiting for the longest of the first three
        // cooldowns makes every card used here ready.
        seconds(*std::max_element(kCoolDown, kCoolDown + 3) + 0.5);  // cards start cooling down
        for (int i = 0; i < c.placements; ++i) {
            // Card i goes to lane i, so no two soldiers compete for a tile. Index 1 is the
            // swordman, which is why the fall below looks for one in kLanes[1].
            select(i);
            tap_tile(kLanes[static_cast<size_t>(i)], 5);
        }
        // Confirms that the taps really placed the soldiers; otherwise a max_soldiers case could
        // pass with too few on the field.
        EXPECT_EQ(gm().tally().soldiers_placed, c.placements);
        if (c.fire) {
            tap_ui("PowerUp_FireBtn");
            tap_tile("5", 8);
        }
        if (c.lose_one) {
            // An enemy's blow: the unit's own damage step.
            auto* soldier = tile(kLanes[1], 5).get_component_in_children<units::swordman>();
            ASSERT_NE(soldier, nullptr);
            soldier->tak_damage(1000);
            soldier->tak_damage(1000);  // a second blow on the fallen counts no second loss
            EXPECT_EQ(gm().tally().soldiers_lost, 1);
        }
        const auto* challenge = scene().find_object_of_type<battle_challenge>();
        ASSERT_NE(challenge, nullptr);
        // The verdict is read while the battle still runs, so it depends on the play alone and not
        // on the victory that follows.
        EXPECT_EQ(challenge->kept(), c.kept);
        const int gems_before = store().get("Gem");
        win_now();
        // Takes the ordinary victory gems out, leaving what the challenge paid. Level 7 pays 1
        // gem, so a kept challenge goes from 10 to 17 and 17 - 10 - 1 = 6, while a broken one ends
        // at 11 and gives 0.
        const int paid = store().get("Gem") - gems_before - GameManager::victory_payout(7).second;
        EXPECT_EQ(paid, c.kept ? 6 : 0);
        EXPECT_EQ(store().get("Challenge_7"), c.kept ? 1 : 0);
        ASSERT_TRUE(shown("txtChallenge")) << "the victory panel tells the challenge's result";
        const std::string result = c.kept ? "campaign.challenge.paid" : "campaign.challenge.failed";
        EXPECT_EQ(text_of("txtChallenge"),
                  platform::fill_in(engine().strings().get(result), "{reward}", reward));
    }
}

TEST_F(OfferTest, AChallengeKeptAgainPaysNothingMore) {
    make_engine();
    store().set("castel", 5);
    start(with_challenge("no_power_ups"));
    win_now();
    EXPECT_EQ(store().get("Challenge_7"), 1);
    const int gems = store().get("Gem");
    // The same engine is kept, so the stored Challenge_7 is still 1 when the level starts again.
    start(with_challenge("no_power_ups"));
    win_now();
    EXPECT_EQ(store().get("Gem"), gems + GameManager::victory_payout(7).second)
        << "the second victory pays its payout only";
    // The rule was kept this time too, but the state must tell that the reward is already spent,
    // since the panel's text differs from both the paid and the failed one.
    EXPECT_EQ(scene().find_object_of_type<battle_challenge>()->state(),
              ChallengeState::AlreadyPaid);
    EXPECT_EQ(text_of("txtChallenge"), engine().strings().get("campaign.challenge.paid_before"));
}

TEST_F(OfferTest, AChaptersLastLevelEarnsItsShopPackOnce) {
    make_engine();
    store().set("castel", 5);
    start(LevelSpec{.number = 59});
    win_now();
    EXPECT_EQ(store().get("PackEarned_0"), 0) << "not a chapter's end";
    start(LevelSpec{.number = 60});
    win_now();
    EXPECT_EQ(store().get("PackEarned_0"), 1);
    // The key has three values here: 0 not earned, 1 earned and 2 taken. A victory may only raise
    // 0 to 1; writing 1 over 2 would offer the pack again.
    store().set("PackEarned_0", 2);  // taken in the shop
    start(LevelSpec{.number = 60});
    win_now();
    EXPECT_EQ(store().get("PackEarned_0"), 2) << "a replay earns it no second time";
}

// A milestone's payout keeps the count-up's 0.1 s a unit; meanwhile its buttons look waiting
// (their picture and label dimmed) and the label counting stands out.
TEST_F(OfferTest, TheCountUpsWaitingButtonsLookItWhileTheCountRuns) {
    make_engine();
    store().set("castel", 5);
    start(LevelSpec{.number = 20});
    win_now();
    platform::GameObject& next = object("Btn_NextLevel");
    platform::GameObject& label = object("Btn_NextLevel_label");
    const platform::Button& button = *next.get_component<platform::Button>();
    EXPECT_FALSE(button.interactable);
    // The tint is asked of the label, a separate object from the button, to see that the disabled
    // look reaches it.
    const platform::Color dim = platform::button_tint(label);
    EXPECT_EQ(dim.a, button.disabled_tint.a) << "the label dims with its button";
    EXPECT_LT(dim.r, 1.0f);
    seconds(1);
    // At 0.1 s a unit about ten coins are added in the next second, so the text must have changed
    // by the second reading.
    const std::string early = text_of("txtcoins");
    EXPECT_GT(object("txtcoins").local_scale().x, 1.05f) << "the counting label stands out";
    seconds(1);
    EXPECT_NE(text_of("txtcoins"), early) << "the count runs";
    EXPECT_FALSE(button.interactable);
    // 200 coins and 20 gems at 0.1 s each: 22 s from the victory; 2 s have passed.
    seconds(19.5);
    // win_now runs for 0.5 s and the victory falls somewhere within it, so this check comes 21.5
    // to 22 s after the victory, just before the count ends. The next second passes the end in
    // either case.
    EXPECT_FALSE(button.interactable) << "the count keeps its timing";
    seconds(1);
    EXPECT_TRUE(button.interactable);
    EXPECT_EQ(platform::button_tint(label).a, 1.0f);
    // The gems are counted last, so their label shows that the enlargement is undone when the
    // count finishes.
    EXPECT_NEAR(object("txtgems").local_scale().x, 1.0f, 1e-3f);
}

}  // namespace
}  // namespace battle::testing
