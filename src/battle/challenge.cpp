// The level's challenge: its line on the display, the check against the battle's tally, and its
// payment on a victory.
#include "battle/challenge.h"

#include "battle/game_manager.h"
#include "platform/engine.h"
#include "platform/scene.h"
#include "platform/store/progress_store.h"
#include "platform/strings.h"
#include "progress/keys.h"

namespace battle {

namespace {

constexpr platform::Color kRunning{1, 0.93f, 0.6f, 1};
// Used for both Broken and Failed; kMet likewise serves both Paid and AlreadyPaid.
constexpr platform::Color kBroken{0.62f, 0.62f, 0.62f, 1};
constexpr platform::Color kMet{0.55f, 0.95f, 0.5f, 1};

}  // namespace

void battle_challenge::start() {
    manager_ = scene().find_object_of_type<GameManager>();
    // The result stays hidden until settle() fills it in and turns it on.
    if (platform::GameObject* result = result_label.object().get()) result->set_active(false);
    show_line();
}

bool battle_challenge::kept() const {
    const GameManager* gm = manager_.get();
    // Without a manager there is no tally to judge, so the challenge does not count as kept. A
    // rule that matches none of the names below gives false too, which turns the challenge to
    // Broken on the first update that has a manager.
    if (!gm) return false;
    const BattleTally& t = gm->tally();
    if (rule == "no_power_ups") return t.power_ups_used == 0;
    // The limit itself is allowed: with a limit of 5, the fifth soldier keeps the challenge and
    // the sixth breaks it.
    if (rule == "max_soldiers") return t.soldiers_placed <= limit;
    if (rule == "no_soldier_lost") return t.soldiers_lost == 0;
    return false;
}

void battle_challenge::update() {
    const GameManager* gm = manager_.get();
    // These three states are final, so settle() runs once per battle even though the outcome stays
    // Won on later updates.
    if (!gm || state_ == ChallengeState::Paid || state_ == ChallengeState::AlreadyPaid ||
        state_ == ChallengeState::Failed)
        return;
    // Breaking is one way, since nothing sets the state back to Running. The test comes before the
    // outcome is read, so a breach seen in the same update as the victory still counts as a
    // failure.
    if (state_ == ChallengeState::Running && !kept()) {
        state_ = ChallengeState::Broken;
        show_line();
    } else if (state_ == ChallengeState::Running && gm->tally().soldiers_placed != shown_placed_ &&
               rule == "max_soldiers") {
        // Only this rule shows a running count, so its line is rebuilt when the count changes
        // rather than on every update.
        show_line();
    }
    // Only a victory settles the challenge; after a defeat nothing is paid and the result label
    // stays hidden.
    if (gm->outcome() == Outcome::Won) settle();
}

void battle_challenge::settle() {
    auto& store = engine().store();
    // The key depends on the level's build index, so each level remembers its own payment.
    const std::string key = progress::challenge_key(scene().build_index());
    if (state_ != ChallengeState::Running) {
        // Tested before the store is read, so a broken challenge reports failure even if an
        // earlier victory was paid.
        state_ = ChallengeState::Failed;
    } else if (store.get(key) != 0) {
        state_ = ChallengeState::AlreadyPaid;
    } else {
        // The reward and the mark that it was paid reach the disk together, so it pays once.
        const auto whole = store.transaction();
        // Added to the stored balance: 120 coins with a reward of 50 become 170. The transaction
        // object must live until after save(), so keep it in this block.
        store.set(progress::kCoin, store.get(progress::kCoin) + coins);
        store.set(progress::kGem, store.get(progress::kGem) + gems);
        store.set(key, 1);
        store.save();
        state_ = ChallengeState::Paid;
    }
    show_line();
    // Looked up after the payment, so a missing label costs the player only the message, not the
    // reward.
    platform::Text* result = result_label.get();
    if (!result) return;
    const auto& strings = engine().strings();
    const char* line = state_ == ChallengeState::Paid          ? "campaign.challenge.paid"
                       : state_ == ChallengeState::AlreadyPaid ? "campaign.challenge.paid_before"
                                                               : "campaign.challenge.failed";
    result->text = platform::fill_in(strings.get(line), "{reward}", reward_text());
    result->color = state_ == ChallengeState::Failed ? kBroken : kMet;
    result->object().set_active(true);
}

std::string battle_challenge::rule_text() const {
    const auto& strings = engine().strings();
    // The rule's name is part of the string key, so a new rule needs a text under that key as well
    // as a branch in kept().
    std::string text = strings.get("campaign.challenge." + rule);
    return platform::fill_in(std::move(text), "{limit}", std::to_string(limit));
}

std::string battle_challenge::reward_text() const {
    const auto& strings = engine().strings();
    std::string text;
    // With 50 coins and 2 gems, both parts appear, joined by the "and" string. With one of them at
    // 0 only the other appears, and with both at 0 the text is empty.
    if (coins > 0)
        text = platform::fill_in(strings.get("campaign.challenge.coins"), "{n}",
                                 std::to_string(coins));
    if (gems > 0) {
        if (!text.empty()) text += " " + strings.get("campaign.challenge.and") + " ";
        text +=
            platform::fill_in(strings.get("campaign.challenge.gems"), "{n}", std::to_string(gems));
    }
    return text;
}

void battle_challenge::show_line() {
    platform::Text* label = hud_label.get();
    if (!label) return;
    const auto& strings = engine().strings();
    const GameManager* gm = manager_.get();
    std::string line = rule_text();
    if (rule == "max_soldiers" && gm) {
        // Remembered so that update() can tell when the shown count is out of date. It starts at
        // -1, which differs from a count of 0.
        shown_placed_ = gm->tally().soldiers_placed;
        line = platform::fill_in(std::move(line), "{placed}", std::to_string(shown_placed_));
    }
    const char* form = state_ == ChallengeState::Broken || state_ == ChallengeState::Failed
                           ? "campaign.challenge.line_broken"
                       : state_ == ChallengeState::Running ? "campaign.challenge.line"
                                                           : "campaign.challenge.line_met";
    // The finished rule text goes into the form chosen by state, and the reward is filled in last.
    std::string text = platform::fill_in(strings.get(form), "{rule}", line);
    label->text = platform::fill_in(std::move(text), "{reward}", reward_text());
    label->color = state_ == ChallengeState::Running                                      ? kRunning
                   : state_ == ChallengeState::Broken || state_ == ChallengeState::Failed ? kBroken
                                                                                          : kMet;
}

}  // namespace battle
