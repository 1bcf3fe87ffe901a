// Soldier and blacksmith upgrades: levels, locks, pricing, the upgrade itself and the cards.
#include <array>
#include <string>

#include "menu/page_carousel.h"
#include "menu/scene_refs.h"
#include "platform/engine.h"
#include "platform/game_object.h"
#include "platform/scene.h"
#include "platform/skeleton_animation.h"
#include "platform/store/progress_store.h"
#include "progress/keys.h"
#include "progress/rules.h"
#include "shop/shop_manager.h"

namespace shop {

namespace {

constexpr int kPages = 7;  // 0 blacksmith, then the six fighting types in roster order
using progress::kFighterPrices;
using progress::kLastSmithLevel;
using progress::kSmithPrices;
constexpr int kUpgradeSound = 10;
constexpr double kLevelUpSeconds = 1.5;

// Indexed by page, so a fighter's slot in kSoldiers is its page less one: page 1 uses
// kSoldiers[0]. kUnlockKeys, fighter_price() and the rows of kFighterPrices follow the same order
// and must change together with this table.
constexpr std::array<std::string_view, kPages> kLevelKeys{
    progress::kSmithLevel,        progress::kSoldiers[0].level, progress::kSoldiers[1].level,
    progress::kSoldiers[2].level, progress::kSoldiers[3].level, progress::kSoldiers[4].level,
    progress::kSoldiers[5].level,
};
// A page's carousel item stays locked while this key is absent (the type was never used).
constexpr std::array<std::string_view, kPages> kUnlockKeys{
    progress::kSmithDelivery,      progress::kSoldiers[0].health, progress::kSoldiers[1].health,
    progress::kSoldiers[2].health, progress::kSoldiers[3].health, progress::kSoldiers[4].health,
    progress::kSoldiers[5].health,
};

// Carousel items are numbered from one: page 0 is "item (1)" and page 6 is "item (7)".
std::string item_name(int page) {
    return "item (" + std::to_string(page + 1) + ")";
}

// Valid for pages 1 to 6 only. Page 0 would turn into a huge index once cast to size_t, so callers
// rule out the blacksmith and a missing carousel first.
const progress::SoldierKeys& fighter(int page) {
    return progress::kSoldiers[static_cast<size_t>(page - 1)];
}

void set_text(const platform::Ref<platform::Text>& label, const std::string& text) {
    if (label) label->text = text;
}

void set_button(platform::GameObject* holder, const std::string& sprite, bool takes_presses) {
    if (!holder) return;
    if (auto* image = holder->get_component<platform::Image>()) image->sprite = sprite;
    if (auto* button = holder->get_component<platform::Button>())
        button->interactable = takes_presses;
}

}  // namespace

// Gives a reference to the member itself, so the caller stores a price by assigning to the result.
// The local array holds only pointers to members, so the reference stays valid after the return.
// The page must be 1 to 6.
int& Shopmanager::fighter_price(int page) {
    std::array<int*, 6> fields{&Cp_Arrowman,  &Cp_swordman, &Cp_spearman,
                               &Cp_sheaidman, &Cp_havyman,  &Cp_Darvenor};
    return *fields[static_cast<size_t>(page - 1)];
}

// The carousel is looked up again on each call and kept in SR. Without one the answer is -1, which
// the callers treat as no page: upgrade() answers AtLast, and the card and the effect are left
// alone.
int Shopmanager::carousel_page() {
    SR = scene().find_object_of_type<menu::ScrollSnapRect>();
    return SR ? SR->current_page() : -1;
}

void Shopmanager::Levelsoldires() {
    platform::ProgressStore& store = engine().store();
    for (int page = 0; page < kPages; ++page) {
        const std::string_view key = kLevelKeys[static_cast<size_t>(page)];
        // Level 1 is the lowest level the price tables cover, since they are read at level less
        // one. The key is seeded even when the page has no label in LevelSoldier.
        if (!store.has_key(key)) store.set(key, 1);
        if (page < static_cast<int>(LevelSoldier.size()))
            set_text(LevelSoldier[static_cast<size_t>(page)], std::to_string(store.get(key)));
    }
}

// The shop screen is hidden when this runs at start-up, so hidden items are locked too: only
// shown ones would leave every item open.
void Shopmanager::LockSolders() {
    platform::GameObject* container = scrollbarSolders.get();
    if (!container) return;
    // Only the presence of the key counts, so a stored value of 0 leaves the item open. Items
    // whose key exists are not touched; nothing here takes a lock off again.
    for (int page = 0; page < kPages; ++page)
        if (!engine().store().has_key(kUnlockKeys[static_cast<size_t>(page)]))
            lock_items(*container, item_name(page), false, true);
}

// The values worked out here are for display. upgrade() reads the price tables itself, so a change
// to a Cp_ field or to gm_blacksmith does not change what is charged.
void Shopmanager::managerCoinUpgradSolders() {
    const int p = carousel_page();
    platform::Text* label = txtCustcoin.get();
    platform::ProgressStore& store = engine().store();
    auto show_price = [&](int price, const std::string& icon) {
        if (label) label->text = std::to_string(price);
        if (spritecoingem) spritecoingem->sprite = icon;
    };

    if (p == 0) {
        const int level = store.get(progress::kSmithLevel);
        // At the last level there is no next price, so the label and icon keep what they showed
        // before.
        if (level < 1 || level >= kLastSmithLevel) return;
        // Entry level - 1 is the price of leaving that level: at level 1 the first entry pays for
        // the step to level 2.
        const progress::Price& next = kSmithPrices[static_cast<size_t>(level - 1)];
        const bool in_gems = next.currency == progress::Currency::Gems;
        needcoin = !in_gems;
        needgem = in_gems;
        (in_gems ? gm_blacksmith : Cp_blacksmith) = next.amount;
        show_price(next.amount, in_gems ? Gem : coin);
    } else if (p >= 1 && p < kPages) {
        const int level = store.get(fighter(p).level);
        int& price = fighter_price(p);
        // The test keeps the table index in range. At the last level the field is not rewritten
        // and its present value is shown.
        if (level >= 1 && level < progress::kLastFighterLevel)
            price = kFighterPrices[static_cast<size_t>(p - 1)][static_cast<size_t>(level - 1)];
        show_price(price, coin);
    }
}

ShopResult Shopmanager::upgrade(int page) {
    platform::ProgressStore& store = engine().store();
    // An upgrade and its price reach the disk together or not at all.
    const auto whole = store.transaction();
    // Both balances are read once, before any write, and the new total is computed from these
    // copies. Each refusal below returns before the first set(), so a refused upgrade changes
    // nothing in the store.
    const int coins = store.get(progress::kCoin);
    const int gems = store.get(progress::kGem);

    if (page >= 1 && page < kPages) {
        const progress::SoldierKeys& keys = fighter(page);
        const int level = store.get(keys.level);
        // Besides stopping at the last level, this guards the level - 1 index below against a
        // stored level under 1.
        if (level < 1 || level >= progress::kLastFighterLevel) return ShopResult::AtLast;
        // Rows go by fighter and columns by level: page 2 at level 3 reads row 1, column 2.
        const int price =
            kFighterPrices[static_cast<size_t>(page - 1)][static_cast<size_t>(level - 1)];
        // An exact balance is enough: 100 coins against a price of 100 buys the upgrade and leaves
        // 0.
        if (coins < price) return ShopResult::ShortOfCoins;
        // One upgrade adds 1 to attack, health and level alike. Attack 4, health 7 and level 2
        // become 5, 8 and 3, while the Pre_ and up_ members keep the values before and after.
        const int a = store.get(keys.attack);
        Pre_power = a;
        up_power = a + 1;
        store.set(keys.attack, a + 1);
        const int b = store.get(keys.health);
        Pre_health = b;
        up_healths = b + 1;
        store.set(keys.health, b + 1);
        store.set(keys.level, level + 1);
        store.set(progress::kCoin, coins - price);
        return ShopResult::Bought;
    }
    // The carousel's -1 ends here, as does any page past the last.
    if (page != 0) return ShopResult::AtLast;
    // The smith's delivery and level rise together, whichever currency pays.
    const int level = store.get(progress::kSmithLevel);
    if (level < 1 || level >= kLastSmithLevel) return ShopResult::AtLast;
    const progress::Price& next = kSmithPrices[static_cast<size_t>(level - 1)];
    const bool in_gems = next.currency == progress::Currency::Gems;
    // Only the currency named by this level's price is compared, so plenty of coins does not help
    // with a step priced in gems.
    if ((in_gems ? gems : coins) < next.amount)
        return in_gems ? ShopResult::ShortOfGems : ShopResult::ShortOfCoins;
    const int a = store.get(progress::kSmithDelivery);
    Pre_health = a;
    up_healths = a + 1;
    store.set(progress::kSmithDelivery, a + 1);
    store.set(progress::kSmithLevel, level + 1);
    if (in_gems)
        store.set(progress::kGem, gems - next.amount);
    else
        store.set(progress::kCoin, coins - next.amount);
    return ShopResult::Bought;
}

// The page is read once, so the upgrade and the card shown afterwards concern the same soldier. A
// refusal also refreshes the card and closes the pop-up; only the effect and the upgrade sound
// depend on success.
void Shopmanager::Upgrade_Soljers() {
    const int p = carousel_page();
    // The upgrade and the level keys seeded below reach the disk in one commit.
    const auto whole = engine().store().transaction();
    if (!refused(upgrade(p))) {
        Show_VFX();
        SoundClick(kUpgradeSound);
    }
    // Runs after the upgrade so that it reads the new values. If attack has just gone from 4 to 5,
    // the card now shows 5 as the present value and 6 as the next, replacing the 4 and 5 that
    // upgrade() left in the members.
    show_soldier_card(p);
    Levelsoldires();
    close_ShowPanelByCoin();
    UpdatecoinsUi();
}

void Shopmanager::info_fighter(int page) {
    const progress::SoldierKeys& keys = fighter(page);
    platform::ProgressStore& store = engine().store();
    Pre_health = store.get(keys.health);
    const int a = store.get(keys.attack);
    up_power = a + 1;
    Pre_power = a;
    up_healths = Pre_health + 1;
    set_text(Previous_health, std::to_string(Pre_health));
    set_text(Previous_power, std::to_string(Pre_power));
    set_text(upgrade_healths, std::to_string(up_healths));
    set_text(upgrade_power, std::to_string(up_power));

    // The card, its button and tikupgrade are shared by all six fighters, so they are set both
    // ways each time. Otherwise a finished fighter's state would stay on when the next one is
    // opened.
    const bool complete = store.get(keys.level) >= progress::kLastFighterLevel;
    set_button(BtnUpgrades.get(), complete ? up_sprite : Pre_sprite, !complete);
    menu::set_shown(tikupgrade, complete);
    if (complete) {
        // Blanks the labels filled a few lines above, as there is no next step to announce. The
        // up_ members still hold value plus one.
        set_text(upgrade_healths, "");
        set_text(upgrade_power, "");
    }
}

void Shopmanager::Info_Arrowman() {
    info_fighter(1);
}
void Shopmanager::Info_swordman() {
    info_fighter(2);
}
void Shopmanager::Info_spearman() {
    info_fighter(3);
}
void Shopmanager::Info_shiealdman() {
    info_fighter(4);
}
void Shopmanager::Info_heavyman() {
    info_fighter(5);
}
void Shopmanager::Info_Darvenor() {
    info_fighter(6);
}

// The blacksmith has labels, a button and a mark of its own, apart from the fighters' card. Since
// upgrade() only ever raises the level, the mark is switched on at the last level and not switched
// off here.
void Shopmanager::Info_Ironman() {
    platform::ProgressStore& store = engine().store();
    const int a = store.get(progress::kSmithDelivery);
    up_iron = a + 1;
    Pre_iron = a;
    set_text(Previous_iron, std::to_string(Pre_iron));
    set_text(upgrade_iron, std::to_string(up_iron));

    const bool complete = store.get(progress::kSmithLevel) >= kLastSmithLevel;
    set_button(btn_Upgradeironman.get(), complete ? up_sprite : Pre_sprite, !complete);
    if (complete) {
        set_text(upgrade_iron, "");
        menu::set_shown(tikupgradeiroman, true);
    }
}

void Shopmanager::show_soldier_card(int page) {
    if (page == 0)
        Info_Ironman();
    else if (page > 0 && page < kPages)
        info_fighter(page);
}

void Shopmanager::Show_VFX() {
    const int p = carousel_page();
    // Covers both the -1 of a missing carousel and an effect list shorter than the number of
    // pages.
    if (p < 0 || p >= static_cast<int>(VFXLevelUp.size())) return;
    platform::GameObject* effect = VFXLevelUp[static_cast<size_t>(p)].get();
    if (!effect) return;
    effect->set_active(true);
    if (auto* graphic = effect->get_component_in_children<platform::SkeletonAnimation>())
        graphic->set_animation(0, "animation", false);
    start_routine(DisableVFX());
}

platform::Routine Shopmanager::DisableVFX() {
    co_await platform::wait_seconds(kLevelUpSeconds);
    const int q = carousel_page();
    if (q >= 0 && q < static_cast<int>(VFXLevelUp.size()))
        if (platform::GameObject* effect = VFXLevelUp[static_cast<size_t>(q)].get())
            effect->set_active(false);
}

}  // namespace shop
