// The map's star chests: their state, their labels, and the one opening of each.
#include "menu/star_chests.h"

#include <algorithm>
#include <string>

#include "menu/level_map.h"
#include "platform/engine.h"
#include "platform/game_object.h"
#include "platform/store/progress_store.h"
#include "platform/strings.h"
#include "platform/ui.h"
#include "progress/build_list.h"
#include "progress/keys.h"
#include "progress/rewards.h"

namespace menu {

namespace {

// Decides whether a star chest is locked, ready or opened, and pays out a ready one. The state is
// not kept in the object: it is worked out each time from the stored chest mark and the star
// total. Opening writes gift and mark to the store, queues a notice, and then refresh brings
// buttons, pictures and labels into line.
constexpr size_t kChests = progress::kStarChests.size();

// What chest `c` gives, in the words of the message that tells it.
std::string gift_text(const platform::Strings& strings, const progress::StarChest& c) {
    // Pack 0 is a real pack, so a negative number stands for none. With a pack, the message names
    // the pack alone.
    if (c.pack >= 0)
        return platform::fill_in(strings.get("campaign.chest_pack"), "{pack}",
                                 strings.get("campaign.pack_name." + std::to_string(c.pack)));
    return platform::fill_in(strings.get("campaign.chest_gems"), "{gems}", std::to_string(c.gems));
}

}  // namespace

// Counts stars up to the last level scene, capped at kLastLevelNumber.
int32_t star_chests::stars() const {
    const int32_t last = std::min(progress::last_level_scene(engine()), progress::kLastLevelNumber);
    return total_stars(engine().store(), last);
}

// The index is checked before it is used on the table. The opened mark is tested before the stars,
// so a paid chest never becomes ready again. Reaching the mark exactly is enough: 30 stars open a
// chest marked 30.
ChestState star_chests::state(int32_t index) const {
    if (index < 0 || static_cast<size_t>(index) >= kChests) return ChestState::Locked;
    if (engine().store().get(progress::star_chest_key(index)) != 0) return ChestState::Opened;
    return stars() >= progress::kStarChests[static_cast<size_t>(index)].stars ? ChestState::Ready
                                                                              : ChestState::Locked;
}

void star_chests::on_enable() {
    refresh();
}

void star_chests::open_chest(int32_t index) {
    // A second call for the same chest stops here, because the first one stored its mark.
    if (state(index) != ChestState::Ready) return;
    const progress::StarChest& chest = progress::kStarChests[static_cast<size_t>(index)];
    auto& store = engine().store();
    {
        // What the chest gives and the mark that it was opened reach the disk together.
        const auto whole = store.transaction();
        store.set(progress::kGem, store.get(progress::kGem) + chest.gems);
        // A pack whose key already holds a value keeps it, so earning it here cannot overwrite a
        // later stage.
        if (chest.pack >= 0 && store.get(progress::pack_key(chest.pack)) == 0)
            store.set(progress::pack_key(chest.pack), progress::kPackEarned);
        store.set(progress::star_chest_key(index), 1);
        store.save();
    }
    engine().notices().push_back(gift_text(engine().strings(), chest));
    refresh();
}

void star_chests::refresh() {
    const auto& strings = engine().strings();
    // Stops at the shorter list, so extra scene objects or extra table entries are left alone.
    for (size_t i = 0; i < chests.size() && i < kChests; ++i) {
        platform::GameObject* chest = chests[i].get();
        if (!chest) continue;
        const ChestState s = state(static_cast<int32_t>(i));
        if (auto* button = chest->get_component<platform::Button>())
            button->interactable = s == ChestState::Ready;
        if (auto* image = chest->get_component<platform::Image>();
            image && s == ChestState::Opened && !opened_sprite.empty())
            image->sprite = opened_sprite;
        platform::GameObject* label = chest->find_child("label");
        auto* text = label ? label->get_component<platform::Text>() : nullptr;
        if (!text) continue;
        text->text = s == ChestState::Opened ? strings.get("campaign.chest_opened")
                     : s == ChestState::Ready
                         ? strings.get("campaign.chest_ready")
                         : platform::fill_in(strings.get("campaign.chest_mark"), "{stars}",
                                             std::to_string(progress::kStarChests[i].stars));
    }
}

}  // namespace menu
