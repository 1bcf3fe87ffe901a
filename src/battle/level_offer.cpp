// What a level offers the player: its soldier cards and power-ups (the others leave the bar and
// the offered ones close up in their order), and its challenge, added to the battle manager's
// object.
#include <algorithm>
#include <string>
#include <vector>

#include "battle/level_scene.h"
#include "progress/keys.h"
#include "progress/rules.h"
#include "units/level_file.h"

namespace battle {

using nlohmann::json;

namespace {

constexpr const char* kSoldierBar = "SoldierBar";
constexpr const char* kPowerUpBar = "PowerUpBar";
// The power-up buttons of the bar, in the order of progress::kPowerUps.
const std::vector<std::string> kPowerUpButtons{"PowerUp_FireBtn", "PowerUp_ArrowBtn",
                                               "PowerUp_HorseBtn"};
// These are paths for the behaviours' fields. The searches in this file compare an object's bare
// name, so they take "ChallengeLine" or "WarChest" instead.
constexpr const char* kChallengeLine = "HUD/ChallengeLine";
constexpr const char* kChallengeResult = "HUD/PanelVictory/PanelVictory_frame/txtChallenge";
constexpr const char* kWarChest = "HUD/WarChest";

// Depth-first: the node itself is tested before its children, and the first match wins. The result
// points into the document, so it is valid only while the arrays around it do not grow.
json* find_named(json& node, const std::string& name) {
    if (!node.is_object()) return nullptr;
    if (auto it = node.find("name"); it != node.end() && it->is_string() && *it == name)
        return &node;
    if (auto it = node.find("children"); it != node.end() && it->is_array())
        for (json& child : *it)
            if (json* found = find_named(child, name)) return found;
    return nullptr;
}

// Searches nested children as well as the top-level objects, and gives null when the document has
// no usable "objects" array.
json* find_in_objects(json& doc, const std::string& name) {
    if (!doc.is_object() || !doc.contains("objects") || !doc["objects"].is_array()) return nullptr;
    for (json& o : doc["objects"])
        if (json* found = find_named(o, name)) return found;
    return nullptr;
}

bool offers(const std::vector<std::string>& offered, std::string_view name) {
    return std::find(offered.begin(), offered.end(), name) != offered.end();
}

// Null tells close_up that the object has no position to share out.
json* rect_pos(json& object) {
    if (!object.contains("rect") || !object["rect"].is_object()) return nullptr;
    json& rect = object["rect"];
    return rect.contains("pos") && rect["pos"].is_array() ? &rect["pos"] : nullptr;
}

// Hides the cards of `names` that are not offered; the offered ones take the slots in order,
// from the first slot (`from_end`: the last slots, for a bar that hangs from the right edge).
void close_up(json& doc, const std::vector<std::string>& card_objects,
              const std::vector<bool>& shown, bool from_end) {
    // Cards and positions are gathered before anything is written. One missing card therefore
    // leaves the bar as it was, and the positions are copies, so moving one card cannot spoil the
    // slot of a later one.
    std::vector<json*> cards;
    std::vector<json> slots;
    for (const std::string& name : card_objects) {
        json* card = find_in_objects(doc, name);
        json* pos = card ? rect_pos(*card) : nullptr;
        if (!pos) return;  // the scene loader reports a broken bar
        cards.push_back(card);
        slots.push_back(*pos);
    }
    // The flags pair with the cards by index, so both lists must have the same length; a surplus
    // of true flags would run past the slots.
    const size_t count = static_cast<size_t>(std::count(shown.begin(), shown.end(), true));
    // With slots A, B, C and flags true, false, true, the count is 2. From the end, slot starts at
    // 3 - 2 = 1, so the first card moves to B and the third stays at C; from the start they take A
    // and B.
    size_t slot = from_end ? slots.size() - count : 0;
    for (size_t i = 0; i < cards.size(); ++i) {
        (*cards[i])["active"] = static_cast<bool>(shown[i]);
        // A card that is not offered keeps its position and is merely inactive.
        if (shown[i]) (*cards[i])["rect"]["pos"] = slots[slot++];
    }
}

// True when every name is one of the catalogue's; else an error naming the first that is not.
template <class Catalogue, class Entry>
bool all_known(const std::vector<std::string>& names, const Catalogue& catalogue,
               std::string_view Entry::*name_of, const std::string& at, const char* what,
               std::string& error) {
    for (size_t i = 0; i < names.size(); ++i) {
        // The member pointer name_of says which field of an entry holds its name, so one check
        // serves both the soldier and the power-up catalogue.
        const bool known = std::any_of(catalogue.begin(), catalogue.end(),
                                       [&](const Entry& e) { return e.*name_of == names[i]; });
        if (!known) {
            // The index counts from 0, so an unknown second soldier is reported at
            // offer.soldiers[1].
            error = at + "[" + std::to_string(i) + "]: no " + what + " \"" + names[i] + "\"";
            return false;
        }
    }
    return true;
}

// The war chest's button shows only in a level that offers it.
void add_war_chest(json& doc, json& manager, const units::LevelWarChest& chest) {
    // This pointer stays valid across the push below, which grows the manager's behaviours array
    // and not the arrays that hold the button.
    json* button = find_in_objects(doc, "WarChest");
    // Without prices there is no chest to sell from, and without the button nothing to press, so
    // the behaviour is not added.
    if (chest.prices.empty() || !button) return;
    const std::string at = std::string(kWarChest) + "/";
    manager["behaviours"].push_back(
        {{"type", "war_chest"},
         {"fields",
          {{"iron", chest.iron},
           {"prices", chest.prices},
           {"button", kWarChest},
           {"iron_label", at + "WarChest_iron"},
           {"price_label", at + "WarChest_price"},
           {"uses_label", at + "WarChest_uses_badge/WarChest_uses"},
           {"wallet_label", at + "WarChest_wallet_badge/WarChest_wallet"}}}});
    (*button)["active"] = true;
}

}  // namespace

bool apply_level_offer(json& doc, const units::LevelFile& level, const std::string& level_source,
                       std::string& error) {
    const units::LevelOffer& offer = level.offer;
    // A level that gives no offer keeps the scene's bars as they are. For one that does, the names
    // and the soldier count are checked before the document is touched, so a refused offer changes
    // nothing in it.
    if (offer.given) {
        if (!all_known(offer.soldiers, progress::kSoldiers, &progress::SoldierKeys::type,
                       level_source + ": offer.soldiers", "soldier", error) ||
            !all_known(offer.power_ups, progress::kPowerUps, &progress::PowerUpDef::name,
                       level_source + ": offer.power_ups", "power-up", error))
            return false;
        // An empty soldier list is refused, while an empty power-up list is allowed and hides its
        // whole bar further down.
        if (offer.soldiers.empty()) {
            error = level_source + ": offer.soldiers: a level needs at least one soldier";
            return false;
        }
        std::vector<std::string> cards;
        std::vector<bool> shown;
        // The catalogue's order decides the order of the cards. The level's list decides only
        // which are shown, so its own order and any repeated name have no effect.
        for (const progress::SoldierKeys& s : progress::kSoldiers) {
            cards.push_back("Soldier_" + std::string(s.type));
            shown.push_back(offers(offer.soldiers, s.type));
        }
        if (find_in_objects(doc, kSoldierBar)) close_up(doc, cards, shown, false);
        std::vector<std::string> buttons;
        // The flags are reused for the buttons and have to be emptied first. kPowerUpButtons must
        // also have as many entries as progress::kPowerUps, since the two are matched by index.
        shown.clear();
        for (const std::string& button : kPowerUpButtons) buttons.push_back(button);
        for (const progress::PowerUpDef& p : progress::kPowerUps)
            shown.push_back(offers(offer.power_ups, p.name));
        if (find_in_objects(doc, kPowerUpBar)) close_up(doc, buttons, shown, true);
        if (json* bar = find_in_objects(doc, kPowerUpBar); bar && offer.power_ups.empty())
            (*bar)["active"] = false;
    }
    json* manager = find_in_objects(doc, "GameManager");
    // Not reported here: build_level_scene_from runs apply_level_values first, and that already
    // refuses a scene without a usable GameManager.
    if (!manager || !manager->contains("behaviours") || !(*manager)["behaviours"].is_array())
        return true;
    // The war chest comes before the test for a challenge, because a level without a challenge
    // returns there and may still offer a chest.
    add_war_chest(doc, *manager, level.war_chest);
    const units::LevelChallenge& challenge = level.challenge;
    if (challenge.rule.empty()) return true;
    (*manager)["behaviours"].push_back({{"type", "battle_challenge"},
                                        {"fields",
                                         {{"rule", challenge.rule},
                                          {"limit", challenge.limit},
                                          {"coins", challenge.coins},
                                          {"gems", challenge.gems},
                                          {"hud_label", kChallengeLine},
                                          {"result_label", kChallengeResult}}}});
    // The line is switched on only together with the behaviour that is given it as its label.
    if (json* line = find_in_objects(doc, "ChallengeLine")) (*line)["active"] = true;
    return true;
}

}  // namespace battle
