// Reading a battle as a player sees it: iron, cards, enemies, pickups.
#include "field_view.h"

#include <algorithm>
#include <charconv>

#include "battle/iron_click.h"
#include "platform/engine.h"
#include "platform/game_object.h"
#include "platform/scene.h"
#include "platform/ui.h"
#include "units/charecter_enemy.h"
#include "units/unit_parts.h"

namespace bot {

namespace {

using platform::GameObject;

// Accepts exactly one character from 1 to 5; "0", "6" and "12" all give 0, which callers take as
// no lane and skip. Any other result is a valid index into view.lanes.
int lane_number(const std::string& name) {
    return name.size() == 1 && name[0] >= '1' && name[0] <= '5' ? name[0] - '0' : 0;
}

std::string tile_name(int lane, int column) {
    return "tile_" + std::to_string(lane) + "_" + std::to_string(column);
}

bool shown(platform::Scene& scene, const std::string& name) {
    return scene.find(name) != nullptr;
}

float bar_fill(platform::Scene& scene, const std::string& name) {
    GameObject* bar = scene.find(name);
    auto* image = bar ? bar->get_component<platform::Image>() : nullptr;
    // A bar that is missing or has no image counts as full, so its card reads as still cooling
    // down rather than ready.
    return image ? image->fill_amount() : 1;
}

bool takes_presses(platform::Scene& scene, const std::string& name) {
    GameObject* o = scene.find(name);
    auto* button = o ? o->get_component<platform::Button>() : nullptr;
    return button && button->interactable;
}

void read_cards(platform::Engine& engine, FieldView& view) {
    platform::Scene& scene = *engine.scene();
    for (int k = 0; k < kRoster; ++k) {
        const std::string name = kSoldierNames[static_cast<size_t>(k)];
        SoldierCard& card = view.cards[static_cast<size_t>(k)];
        card.shown = takes_presses(scene, "Soldier_" + name);
        // A cost that cannot be read becomes 1048576, so the card looks far too dear; the usual
        // fallback of 0 would make it look free.
        card.cost = label_number(engine, "cost_" + name, 1 << 20);
        // The marker is also missing when the card itself is, so its absence means affordable only
        // for a shown card.
        card.affordable = card.shown && !shown(scene, "short_" + name);
        card.ready = bar_fill(scene, "bar_" + name) <= 0;
    }
    const std::array<const char*, 3> bars{"pbar_fire", "pbar_arrows", "pbar_horse"};
    const std::array<const char*, 3> stocks{"amount_fire", "amount_arrows", "amount_horse"};
    for (size_t p = 0; p < 3; ++p) {
        PowerUpCard& card = view.powers[p];
        card.shown = takes_presses(scene, kPowerUpButtons[p]);
        card.stock = label_number(engine, stocks[p]);
        // Stock and cool-down alone decide this; whether the button takes presses is kept apart in
        // `shown`, so a power-up can be ready without being shown.
        card.ready = card.stock > 0 && bar_fill(scene, bars[p]) <= 0;
    }
    view.chest.shown = shown(scene, kWarChestButton);
    view.chest.ready = takes_presses(scene, kWarChestButton);
    view.chest.price = label_number(engine, "WarChest_price");
    view.chest.wallet = label_number(engine, "WarChest_wallet");
}

void read_field(platform::Engine& engine, FieldView& view) {
    platform::Scene& scene = *engine.scene();
    for (int lane = 1; lane <= kLanes; ++lane) {
        LaneView& l = view.lanes[static_cast<size_t>(lane)];
        l.active = shown(scene, "gate_" + std::to_string(lane));
        for (int c = 1; c <= kColumns; ++c) {
            GameObject* tile = scene.find(tile_name(lane, c));
            // Soldiers stand on a tile as its children, so a tile without any is free. A tile the
            // scene lacks is not free, which keeps it from being chosen.
            l.free[static_cast<size_t>(c)] = tile && tile->child_count() == 0;
        }
    }
    for (const char* tag : {"frinds", "frinds_arrow"})
        for (GameObject* soldier : scene.find_all_with_tag(tag)) {
            GameObject* tile = soldier->parent();
            // The lane comes from the tag of the tile the soldier stands on, not from the soldier;
            // one without a parent, or whose parent has no lane tag, is left out of the counts.
            const int lane = tile ? lane_number(tile->tag()) : 0;
            if (lane == 0) continue;
            LaneView& l = view.lanes[static_cast<size_t>(lane)];
            ++l.soldiers;
            // Archers are counted within the soldiers but never move rear_melee_x. Melee soldiers
            // at x 4 and 2 bring it from 1e9 to 2, the smaller x being nearer the castle.
            if (std::string_view(tag) == "frinds_arrow")
                ++l.archers;
            else
                l.rear_melee_x = std::min(l.rear_melee_x, soldier->position().x);
        }
    for (GameObject* o : scene.find_all_with_tag("enemy")) {
        auto* enemy = o->get_component<units::charecter_enemy>();
        // An enemy object can still be in the scene once it is counted or out of health; leaving
        // it out keeps the view to enemies still to be fought.
        if (!enemy || enemy->counted() || enemy->Healths <= 0) continue;
        const int lane = lane_number(units::mesh_lane(*o));
        if (lane == 0) continue;
        view.lanes[static_cast<size_t>(lane)].enemies.push_back(
            {lane, o->position().x, enemy->isArrowman, enemy->Healths});
    }
    // The scene gives enemies in no order relied on here; after this sort the front of each lane's
    // list is the enemy nearest the castle.
    for (int lane = 1; lane <= kLanes; ++lane) {
        auto& list = view.lanes[static_cast<size_t>(lane)].enemies;
        std::sort(list.begin(), list.end(),
                  [](const EnemySeen& a, const EnemySeen& b) { return a.x < b.x; });
    }
    for (battle::IronClick* pickup : scene.find_objects_of_type<battle::IronClick>())
        if (!pickup->onTouched) view.pickups.push_back(pickup->object().position().xy());
}

}  // namespace

// The whole label must be one integer that fits an int: "120" gives 120, while "120/200", "+5", an
// empty label or an overflow gives the fallback. A caller that must tell a real 0 from an
// unreadable label needs a fallback other than 0.
int label_number(platform::Engine& engine, const std::string& name, int fallback) {
    GameObject* o = engine.scene() ? engine.scene()->find(name) : nullptr;
    auto* text = o ? o->get_component<platform::Text>() : nullptr;
    if (!text) return fallback;
    int value = 0;
    const char* begin = text->text.data();
    const char* end = begin + text->text.size();
    auto [ptr, ec] = std::from_chars(begin, end, value);
    return ec == std::errc() && ptr == end ? value : fallback;
}

std::optional<platform::Vec2> tile_position(platform::Engine& engine, int lane, int column) {
    GameObject* tile = engine.scene() ? engine.scene()->find(tile_name(lane, column)) : nullptr;
    if (!tile) return std::nullopt;
    return tile->position().xy();
}

FieldView look(platform::Engine& engine) {
    FieldView view;
    platform::Scene* scene = engine.scene();
    // The view returned here still has its defaults: phase Gone, zero counters and no lane active.
    if (!scene || !scene->find("GameManager")) return view;
    // The end panels are tested before the tutorial's, so a finished battle reads as Won or Lost
    // even if the tutorial panel is also there. Fighting is what remains when none of the three is
    // found.
    if (shown(*scene, "PanelVictory"))
        view.phase = Phase::Won;
    else if (shown(*scene, "PanelGameOver"))
        view.phase = Phase::Lost;
    else if (shown(*scene, "Paneltuturial"))
        view.phase = Phase::Tutorial;
    else
        view.phase = Phase::Fighting;
    // Counters, cards and field are read in every phase past Gone, so the castle's value is still
    // available beside an end panel.
    view.iron = label_number(engine, "Iron_Total_txt");
    view.castle = label_number(engine, "casteltxt");
    view.enemies_left = label_number(engine, "txtCountEnemy");
    read_cards(engine, view);
    read_field(engine, view);
    return view;
}

}  // namespace bot
