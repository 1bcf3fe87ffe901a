// Soldier placement: the six selector buttons, the press on a lane tile, upgraded health and
// attack.
#include <array>
#include <string_view>

#include "battle/clicks_tiles.h"
#include "battle/game_manager.h"
#include "battle/iron_click.h"
#include "platform/engine.h"
#include "platform/physics.h"
#include "platform/renderers.h"
#include "platform/scene.h"
#include "platform/store/progress_store.h"
#include "platform/ui.h"
#include "progress/keys.h"
#include "units/arrow_man.h"
#include "units/swordman.h"

namespace battle {

using platform::GameObject;

namespace {

bool is_lane(std::string_view tag) {
    return tag == "1" || tag == "2" || tag == "3" || tag == "4" || tag == "5";
}

// Spawn effect of each roster index.
constexpr std::array<size_t, 6> kSpawnEffect{0, 0, 1, 1, 2, 3};

GameObject* highlight_of(const charercters& c) {
    return c.highlight.get();
}

}  // namespace

// Exactly one choice can be armed at a time, so this switches off every card highlight and every
// power-up before lighting card k. An index outside the roster still clears everything and leaves
// nothing highlighted, though index_ch keeps the odd value and later users must check its range.
void GameManager::select_soldier(int32_t k) {
    index_ch = k;
    for (charercters& c : charecter)
        if (GameObject* h = highlight_of(c)) h->set_active(false);
    if (k >= 0 && static_cast<size_t>(k) < charecter.size())
        if (GameObject* h = highlight_of(charecter[static_cast<size_t>(k)])) h->set_active(true);
    for (Powerups& p : powerup) {
        if (p.Selectitem) p.Selectitem->set_active(false);
        p.isActive = false;
    }
}

void GameManager::btn_ArowMan() {
    select_soldier(0);
}
void GameManager::btn_sword() {
    select_soldier(1);
}
void GameManager::btn_spear() {
    select_soldier(2);
}
void GameManager::btn_shiled() {
    select_soldier(3);
}
void GameManager::btn_HeavyMan() {
    select_soldier(4);
}
void GameManager::btn_darvenor() {
    select_soldier(5);
}

// The lane tile under the pointer. A soldier or enemy standing on a tile has its own shape
// there, so the press is given to the tile beneath it; a pickup under the pointer takes the
// press for itself.
GameObject* GameManager::tile_under_pointer() const {
    platform::Engine& e = engine();
    platform::Vec2 world = e.camera().canvas_to_world(e.input().pointer_position());
    GameObject* tile = nullptr;
    for (platform::Collider* c : scene().overlap_point_all(world)) {
        GameObject& o = c->object();
        // The search goes on after a tile is found because a pickup later in the list must still
        // cancel the press.
        if (o.get_component<IronClick>()) return nullptr;
        if (!tile && is_lane(o.tag()) && o.get_component<clicks_tiles>()) tile = &o;
    }
    return tile;
}

// Roster index of the soldier card at that point, -1 when none.
int32_t GameManager::card_at(platform::Vec2 canvas_point) const {
    for (size_t i = 0; i < charecter.size(); ++i) {
        const platform::Image* bar = charecter[i].bar.get();
        GameObject* card = bar ? bar->object().parent() : nullptr;
        auto* rect = card ? card->get_component<platform::RectTransform>() : nullptr;
        if (rect && card->active_in_hierarchy() && rect->contains(canvas_point))
            return static_cast<int32_t>(i);
    }
    return -1;
}

void GameManager::drag_soldier() {
    const platform::Input& in = engine().input();
    if (!in.pointer_held() && !in.pointer_up()) return;
    // Nearer than this to where it began, the press is a tap, which the card's button takes.
    constexpr float kDragDistance = 40;
    if ((in.pointer_position() - in.press_position()).length() < kDragDistance) return;
    const int32_t card = card_at(in.press_position());
    if (card < 0) return;
    // The card lights up while it is carried.
    const GameObject* lit = highlight_of(charecter[static_cast<size_t>(card)]);
    if (index_ch != card || (lit && !lit->active_self())) select_soldier(card);
    if (!in.pointer_up()) return;
    // Let go over the interface (the cards' bar itself), the card stays chosen for a tap.
    if (platform::UiSystem::hit_test(scene(), in.pointer_position())) return;
    if (GameObject* tile = tile_under_pointer()) place_on(*tile);
}

void GameManager::Place_Soldier() {
    if (!engine().input().pointer_down()) return;
    if (GameObject* tile = tile_under_pointer()) place_on(*tile);
}

void GameManager::place_on(GameObject& tile_object) {
    GameObject* tile = &tile_object;
    if (index_ch < 0 || static_cast<size_t>(index_ch) >= charecter.size()) return;
    charercters& entry = charecter[static_cast<size_t>(index_ch)];
    GameObject* highlight = highlight_of(entry);  // null without a bar
    if (!highlight || !highlight->active_self()) return;
    if (tile->child_count() > 0) {
        play_random(NotThisPlace);
        show_refusal(*tile, nullptr);
        return;
    }
    platform::Image* bar = entry.bar.get();
    const std::string lane = tile->tag();
    if (irons >= entry.iron_need && bar->fill_amount() <= 0 && entry.friends) {
        GameObject& unit = scene().instantiate(*entry.friends, tile->position());
        if (auto* mesh = unit.get_component_in_children<platform::MeshRenderer>(true)) {
            mesh->sorting_layer = lane;
            mesh->sorting_order = ++OrderLayerCharacter;
        }
        unit.set_parent(tile, true);
        ++tally_.soldiers_placed;
        irons -= entry.iron_need;
        bar->set_fill_amount(1);
        PreHealthLoad(unit);
        size_t effect = kSpawnEffect[static_cast<size_t>(index_ch)];
        if (effect < Effect_spawn.size() && Effect_spawn[effect]) {
            platform::Vec3 p = tile->position();
            GameObject& fx = scene().instantiate(*Effect_spawn[effect], {p.x, p.y + 1, p.z});
            if (auto* particles = fx.get_component<platform::ParticleRenderer>())
                particles->sorting_layer = lane;
        }
        play_random(entry.dialog);
        sound_placement(unit);
    } else if (irons < entry.iron_need) {
        if (isnotiroon)
            if (auto* anim = isnotiroon->get_component<platform::Animator>())
                anim->set_trigger("open");
        play_random(NotInaNotEnoughIron);
    } else if (bar->fill_amount() > 0) {
        show_refusal(*tile, &entry);
    }
    for (charercters& c : charecter)
        if (GameObject* h = highlight_of(c)) h->set_active(false);
}

// Copies the stored strength of the selected type onto a new unit. It reads index_ch, so it must
// run before the selection changes, and the caller must already have checked the index against
// charecter, since only kSoldiers is checked here.
void GameManager::PreHealthLoad(GameObject& ob) {
    if (index_ch < 0 || static_cast<size_t>(index_ch) >= progress::kSoldiers.size()) return;
    auto& store = engine().store();
    const progress::SoldierKeys& keys = progress::kSoldiers[static_cast<size_t>(index_ch)];
    const charercters& entry = charecter[static_cast<size_t>(index_ch)];
    {
        // The type's two first values are stored together: the shop unlocks on the pair.
        const auto whole = store.transaction();
        // First values are written only when the key is missing, so stored upgrades survive later
        // placements.
        if (!store.has_key(keys.health)) store.set(keys.health, entry.Pre_Health);
        if (!store.has_key(keys.attack)) store.set(keys.attack, keys.attack_first_value);
    }
    const int32_t health = store.get(keys.health);
    // Index 0 receives health only; its stored attack is not applied here.
    if (index_ch == 0) {
        if (auto* archer = ob.get_component<units::arrow_man>()) archer->health = health;
        return;
    }
    if (auto* melee = ob.get_component<units::swordman>()) {
        melee->health = health;
        melee->power_damage = store.get(keys.attack);
    }
}

}  // namespace battle
