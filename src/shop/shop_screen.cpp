// The shop screen: start-up, totals, tab panels, sounds and the two purchase pop-ups.
#include <string>
#include <vector>

#include "menu/page_carousel.h"
#include "menu/scene_refs.h"
#include "online/backend_manager.h"
#include "platform/audio.h"
#include "platform/engine.h"
#include "platform/game_object.h"
#include "platform/scene.h"
#include "platform/store/progress_store.h"
#include "platform/tweens.h"
#include "progress/keys.h"
#include "progress/rules.h"
#include "shop/shop_manager.h"

namespace shop {

namespace {

constexpr int kPowerUpPanel = 1;
constexpr int kPanelSound = 7;
constexpr int kCloseSound = 8;
constexpr platform::Vec3 kPopupScale{0.8851f, 0.4204402f, 0};

// The power-up items that unlock after these levels ("levelG" at or below keeps them locked).
// The power-up panel's items: "item (1)" is the castle, then one per power-up in battle order.
std::string power_up_item(size_t index) {
    // The offset of 2 skips the castle's item and the numbering from one: index 0 gives "item (2)"
    // and index 2 gives "item (4)".
    return "item (" + std::to_string(index + 2) + ")";
}

// Walks depth first and puts each object before its children, so the root itself is the first
// entry. It does not look at whether an object is shown, which is what lock_items() needs for a
// hidden screen.
void all_descendants(platform::GameObject& o, std::vector<platform::GameObject*>& out) {
    out.push_back(&o);
    for (platform::GameObject* c : o.children()) all_descendants(*c, out);
}

}  // namespace

void lock_items(platform::GameObject& root, std::string_view item_name, bool button_in_child,
                bool include_hidden) {
    // The candidates are gathered in full before anything is changed, so showing a lock marker in
    // the loop below does not alter which objects are visited. The loop does not stop at the first
    // match: several objects of the same name are all locked.
    std::vector<platform::GameObject*> candidates;
    if (include_hidden)
        all_descendants(root, candidates);
    else
        candidates = root.shown_descendants();
    for (platform::GameObject* o : candidates) {
        if (o->name() != item_name) continue;
        // A power-up's item holds its buy button on its first child with a button (its lock,
        // which also takes presses, comes after); a soldier's item is its own button.
        platform::GameObject* holder = button_in_child ? nullptr : o;
        if (button_in_child)
            for (platform::GameObject* c : o->children())
                if (c->get_component<platform::Button>()) {
                    holder = c;
                    break;
                }
        // An item without a button still gets its marker shown below; only the button part is
        // skipped.
        if (holder)
            if (auto* b = holder->get_component<platform::Button>()) {
                b->interactable = false;
                // Greyed but solid: a see-through card would show the wall behind it.
                b->disabled_tint.a = 1;
            }
        if (platform::GameObject* marker = o->find_child("lock")) marker->set_active(true);
    }
}

// Levelsoldires() gives each missing level key the value 1, yet that opens no item, because
// LockSolders() looks at the delivery and health keys instead. The audio source is fetched late,
// and until then SoundClick() does nothing.
void Shopmanager::start() {
    CheackAmountPowerUps();
    Levelsoldires();
    platform::ProgressStore& store = engine().store();
    // Only an absent key is written, so a castle level already reached survives every later start.
    if (!store.has_key(progress::kCastleLevel)) store.set(progress::kCastleLevel, 1);
    UpdatecoinsUi();
    LockSolders();
    source = object().get_component<platform::AudioSource>();
    if (store.has_key(progress::kOneTimePackMarker)) menu::set_shown(packforu, false);
    backendManager = scene().find_object_of_type<online::backendManager>();
}

void Shopmanager::UpdatecoinsUi() {
    if (uicoin) uicoin->text = std::to_string(engine().store().get(progress::kCoin));
    if (uigem) uigem->text = std::to_string(engine().store().get(progress::kGem));
}

void Shopmanager::show_panels(int num) {
    if (auto* carousel = scene().find_object_of_type<menu::ScrollSnapRect>();
        carousel && carousel->is_active_and_enabled()) {
        const int p = carousel->current_page();
        carousel->btn_back(p == 6 ? 4 : p);
    }

    if (!panels.empty()) {
        // Everything is hidden before one panel is shown, so at most one stays open. A number
        // outside the list, such as -1, or 2 with two panels, leaves them all closed.
        for (const platform::ObjectRef& panel : panels) menu::set_shown(panel, false);
        menu::set_shown(BG_mask, false);
        menu::set_shown(BG_mask_ironman, false);
        if (num >= 0 && num < static_cast<int>(panels.size()))
            menu::set_shown(panels[static_cast<size_t>(num)], true);
    }

    if (num == kPowerUpPanel) {
        platform::ProgressStore& store = engine().store();
        // The picture is worked out from the stored level each time this panel opens, so it is
        // also right after a restart.
        if (store.get(progress::kCastleLevel) == 5)
            if (platform::GameObject* castle = btn_castelup.get())
                if (auto* image = castle->get_component<platform::Image>())
                    image->sprite = up_sprite;
        const int level = store.get(progress::kLevel);
        // This must come after the panel has been shown above: lock_items() is called here without
        // hidden objects, and on a panel still hidden it would find nothing to lock. An item is
        // locked while the level is below its shop_level; with a shop_level of 5, level 4 locks it
        // and level 5 does not.
        if (panels.size() > kPowerUpPanel)
            if (platform::GameObject* panel = panels[kPowerUpPanel].get())
                for (size_t i = 0; i < progress::kPowerUps.size(); ++i)
                    if (level < progress::kPowerUps[i].shop_level)
                        lock_items(*panel, power_up_item(i), true, false);
    }

    UpdatecoinsUi();
    SoundClick(kPanelSound);
}

void Shopmanager::back_to_menu() {
    menu::set_shown(shop, false);
    SoundClick(kCloseSound);
}

// A number outside the bank is ignored, so callers need not check it. All bank sounds share one
// source, and a new one replaces the clip of the last.
void Shopmanager::SoundClick(int num) {
    if (!source || num < 0 || num >= static_cast<int>(soundui.size())) return;
    source->clip = soundui[static_cast<size_t>(num)];
    source->play();
}

// The first tween has no duration and sets the scale to zero, so the pop-up always grows from
// nothing, even if it was open. It grows for 1 second, then closebgshop() shrinks it for half a
// second, about 1.5 seconds in all.
void Shopmanager::popupLevelInfo(const platform::ObjectRef& popup) {
    platform::GameObject* p = popup.get();
    if (!p) return;
    platform::tween_scale(*p, {0, 0, 0}, {.duration = 0, .ease = platform::Ease::InElastic});
    platform::tween_scale(*p, kPopupScale, {.duration = 1, .ease = platform::Ease::OutElastic});
    start_routine(closebgshop(popup));
}

// The path is looked up on each call. The other overload does the work and returns at once if the
// reference yields no object.
void Shopmanager::popupLevelInfo(const std::string& popup) {
    popupLevelInfo(platform::ObjectRef(menu::object_at_path(scene(), popup)));
}

// The reference is taken by value so that the routine keeps its own copy across the wait. It is
// resolved only after the wait, because the object may have gone in the meantime.
platform::Routine Shopmanager::closebgshop(platform::ObjectRef popup) {
    co_await platform::wait_seconds(1);
    if (platform::GameObject* p = popup.get())
        platform::tween_scale(*p, {0, 0, 0}, {.duration = 0.5f, .ease = platform::Ease::InElastic});
}

// The price is refreshed on each opening, since it depends on the carousel's current page and on
// that page's stored level.
void Shopmanager::Btn_ShowPanelByCoin() {
    menu::set_shown(Panel_ShowByCoin, true);
    managerCoinUpgradSolders();
}

void Shopmanager::close_ShowPanelByCoin() {
    menu::set_shown(Panel_ShowByCoin, false);
}

void Shopmanager::Btn_ShowPanelPowerByCoin() {
    menu::set_shown(Panel_ShowPowerByCoin, true);
}

void Shopmanager::close_ShowPanelPowerByCoin() {
    menu::set_shown(Panel_ShowPowerByCoin, false);
}

void Shopmanager::darvenorClick() {
    SoundClick(engine().random().range_inclusive(11, 13));
}

void Shopmanager::play_purchase() {
    if (platform::AudioSource* s = source.get()) s->play_one_shot("sounds/shop/purchase.ogg");
}

void Shopmanager::play_refusal() {
    if (platform::AudioSource* s = source.get()) s->play_one_shot("sounds/ui/error.ogg");
}

// The buzz is a one-shot and leaves the source's clip alone, so the bank sound started next, one
// of entries 0 to 3, can play along with it.
void Shopmanager::play_short_of_coins() {
    play_refusal();
    SoundClick(engine().random().range_inclusive(0, 3));
}

// AtLast plays nothing but still counts as refused, so a caller must not take silence for a
// purchase.
bool Shopmanager::refused(ShopResult answer) {
    if (answer == ShopResult::ShortOfCoins) play_short_of_coins();
    if (answer == ShopResult::ShortOfGems) play_short_of_gems();
    return answer != ShopResult::Bought;
}

void Shopmanager::play_short_of_gems() {
    play_refusal();
    SoundClick(engine().random().range_inclusive(4, 5));
}

}  // namespace shop
