// Which of the packs 0 to 5 the player has earned, what each card says, and the one grant.
#include "shop/earned_packs.h"

#include <string>

#include "platform/engine.h"
#include "platform/game_object.h"
#include "platform/scene.h"
#include "platform/store/progress_store.h"
#include "platform/strings.h"
#include "platform/ui.h"
#include "progress/keys.h"
#include "progress/rewards.h"
#include "shop/shop_manager.h"

namespace shop {

namespace {

constexpr platform::Color kReadyColour{0.6f, 1, 0.55f, 1};
constexpr platform::Color kHintColour{1, 0.97f, 0.88f, 1};

// How pack `num` is earned, for the card of a pack still locked.
std::string how_to_earn(const platform::Strings& strings, int32_t num) {
    // The two tables between them name packs 0 to 5: pack 1 is found here and asks for level 120,
    // while pack 4 is found among the chests and asks for 230 stars.
    for (const progress::ChapterEndPack& p : progress::kChapterEndPacks)
        if (p.pack == num)
            return platform::fill_in(strings.get("campaign.pack_locked_level"), "{level}",
                                     std::to_string(p.level));
    for (const progress::StarChest& c : progress::kStarChests)
        if (c.pack == num)
            return platform::fill_in(strings.get("campaign.pack_locked_stars"), "{stars}",
                                     std::to_string(c.stars));
    return strings.get("campaign.pack_locked_stars");
}

}  // namespace

// Any stored value other than the two marks counts as locked, so a save without the key shows the
// pack as still to be earned.
PackState earned_packs::state(int32_t num) const {
    const int32_t stored = engine().store().get(progress::pack_key(num));
    if (stored == progress::kPackGranted) return PackState::Taken;
    if (stored == progress::kPackEarned) return PackState::Earned;
    return PackState::Locked;
}

void earned_packs::on_enable() {
    refresh();
}

void earned_packs::take(int32_t num) {
    // The state check makes a second tap on a granted pack do nothing, and the range check keeps
    // the special packs 6 to 9 from being granted this way.
    if (num < 0 || num >= progress::kEarnedPacks || state(num) != PackState::Earned) return;
    // Looked up before anything is written: without a shop in the scene the pack stays earned and
    // can be taken later.
    Shopmanager* shop = scene().find_object_of_type<Shopmanager>();
    if (!shop) return;
    auto& store = engine().store();
    {
        // The grant and the mark that it was taken reach the disk together: it pays once.
        const auto whole = store.transaction();
        // This call opens a transaction and saves on its own; the outer one is what ties its coins
        // and gems to the mark set next.
        shop->buyCoinAndGem(num);
        store.set(progress::pack_key(num), progress::kPackGranted);
        store.save();
    }
    refresh();
}

// A pack's place in `packs` is its number, so the order of the list matters; empty places are
// skipped and entries past the sixth ignored.
void earned_packs::refresh() {
    const auto& strings = engine().strings();
    for (size_t i = 0; i < packs.size() && i < progress::kEarnedPacks; ++i) {
        platform::GameObject* pack = packs[i].get();
        if (!pack) continue;
        const int32_t num = static_cast<int32_t>(i);
        const PackState s = state(num);
        // Set before the hint is looked for, so a card without a hint text still has its button
        // switched on or off.
        if (auto* button = pack->get_component<platform::Button>())
            button->interactable = s == PackState::Earned;
        platform::GameObject* hint = pack->find_child("earn_hint");
        auto* text = hint ? hint->get_component<platform::Text>() : nullptr;
        if (!text) continue;
        text->text = s == PackState::Earned  ? strings.get("campaign.pack_ready")
                     : s == PackState::Taken ? strings.get("campaign.pack_taken")
                                             : how_to_earn(strings, num);
        text->color = s == PackState::Earned ? kReadyColour : kHintColour;
    }
}

}  // namespace shop
