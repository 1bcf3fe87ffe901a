// The war chest's purchases: coins out of the store in one durable step, iron into the battle.
#include "battle/war_chest.h"

#include <string>

#include "battle/game_manager.h"
#include "platform/audio.h"
#include "platform/engine.h"
#include "platform/scene.h"
#include "platform/store/progress_store.h"
#include "platform/strings.h"
#include "platform/tweens.h"
#include "progress/keys.h"

namespace battle {

// Sells iron for coins while a battle runs, stepping through the price list one use at a time.
// uses_ is both the number of purchases made and the index of the next price, so the list's length
// is the limit. A purchase checks everything again, stores the reduced wallet, gives the iron and
// redraws; between purchases update redraws whenever the coins or the battle's state differ from
// what show last recorded.
void war_chest::awake() {
    manager_ = scene().find_object_of_type<GameManager>();
    if (platform::Text* t = iron_label.get()) t->text = "+" + std::to_string(iron);
    show();
}

void war_chest::start() {
    // A battle that pays nothing (the daily challenge, which says so as it wakes) leaves the
    // wallet out of it altogether.
    if (!manager_ || !manager_->pays_out || prices.empty()) {
        if (platform::Button* b = button.get()) b->object().set_active(false);
        // Disabling also makes try_buy answer NotNow, so a call that does not come through the
        // hidden button spends nothing.
        set_enabled(false);
    }
}

void war_chest::update() {
    if (coins() != shown_coins_ || battle_running() != shown_open_) show();
}

std::optional<int32_t> war_chest::next_price() const {
    // With prices 50 and 80, uses_ of 0 gives 50, 1 gives 80, and 2 gives no price.
    if (static_cast<size_t>(uses_) >= prices.size()) return std::nullopt;
    return prices[static_cast<size_t>(uses_)];
}

bool war_chest::battle_running() const {
    const GameManager* gm = manager_.get();
    // The tutorial, a stopped game and an open pause all count as not running, as does a missing
    // manager, so nothing can be bought behind a panel.
    return gm && gm->outcome() == Outcome::None && !gm->IsStopedGame && !gm->Showtutorial &&
           !gm->pause_open();
}

int32_t war_chest::coins() const {
    return engine().store().get(progress::kCoin);
}

void war_chest::buy() {
    (void)try_buy();
}

WarChestBuy war_chest::try_buy() {
    GameManager* gm = manager_.get();
    // The order of the tests decides the reported reason: a paused battle answers NotNow even when
    // the uses are spent or the coins too few.
    if (!gm || !enabled() || !battle_running()) return WarChestBuy::NotNow;
    const std::optional<int32_t> price = next_price();
    if (!price) return WarChestBuy::UsedUp;
    auto& store = engine().store();
    const int32_t held = store.get(progress::kCoin);
    // Holding exactly the price is enough; with 50 coins and a price of 50 the wallet goes to 0,
    // and this test keeps it from going lower.
    if (held < *price) return WarChestBuy::ShortOfCoins;
    {
        // Spent like any purchase: on disk before the iron is given, so a battle quit or lost
        // keeps the spend.
        const auto whole = store.transaction();
        store.set(progress::kCoin, held - *price);
        store.save();
    }
    ++uses_;
    gm->irons += iron;
    gm->Manager_Irons();
    if (platform::GameObject* frame = gm->BorderIron.get())
        platform::pop(*frame, {2.788302f, 0.9151068f, 0});
    if (platform::Button* b = button.get())
        if (auto* sound = b->object().get_component<platform::AudioSource>()) sound->play();
    // Runs after uses_ has gone up, so the labels and the button already reflect the next price.
    show();
    return WarChestBuy::Bought;
}

void war_chest::show() {
    // These two values are what update compares against, so they are refreshed on every redraw.
    shown_coins_ = coins();
    shown_open_ = battle_running();
    const std::optional<int32_t> price = next_price();
    const auto& strings = engine().strings();
    // The price is tested before it is read, since it is empty once all uses are spent.
    if (platform::Button* b = button.get())
        b->interactable = shown_open_ && price && shown_coins_ >= *price;
    if (platform::Text* t = price_label.get())
        t->text = price ? std::to_string(*price) : strings.get("battle.war_chest.used_up");
    if (platform::Text* t = uses_label.get())
        t->text = platform::fill_in(
            platform::fill_in(strings.get("battle.war_chest.uses"), "{left}",
                              std::to_string(static_cast<int32_t>(prices.size()) - uses_)),
            "{all}", std::to_string(prices.size()));
    if (platform::Text* t = wallet_label.get()) t->text = std::to_string(shown_coins_);
}

}  // namespace battle
