// A boss's thumbnail and card on the enemies' page: veiled until met, then its phases.
#include "menu/boss_card.h"

#include <cmath>

#include "menu/scene_refs.h"
#include "platform/engine.h"
#include "platform/game_object.h"
#include "platform/scene.h"
#include "platform/store/progress_store.h"
#include "platform/strings.h"
#include "platform/ui.h"
#include "progress/campaign.h"
#include "progress/keys.h"

namespace menu {

namespace {

// Null when the reference is empty or the object has no image, so a card may leave parts out of
// its scene data.
platform::Image* image_of(const platform::ObjectRef& ref) {
    platform::GameObject* o = ref.get();
    return o ? o->get_component<platform::Image>() : nullptr;
}

platform::Text* text_of(platform::GameObject* o) {
    return o ? o->get_component<platform::Text>() : nullptr;
}

void set_text(const platform::ObjectRef& ref, const std::string& text) {
    if (platform::Text* t = text_of(ref.get())) t->text = text;
}

// Seconds as the card says them: whole ones bare, others with one decimal and the Persian
// decimal separator (the font draws the digits themselves in Persian).
std::string seconds_text(float seconds) {
    // Rounding to tenths comes first, so the whole-number test sees no float noise: 2.96 becomes
    // 30 tenths and reads "3", while 2.5 becomes 25 and keeps its decimal.
    const long tenths = std::lround(seconds * 10);
    if (tenths % 10 == 0) return std::to_string(tenths / 10);
    return std::to_string(tenths / 10) + "\u066B" + std::to_string(tenths % 10);
}

}  // namespace

// The comparison is strict: for a boss on level 10, a highest level of 10 only means its level was
// reached, and 11 means it was passed. A number of 0 or less skips the stored key.
bool boss_card::met() const {
    const auto& store = engine().store();
    return (number > 0 && store.get(progress::boss_met_key(number)) != 0) ||
           store.get(progress::kHighestLevel) > level;
}

std::string boss_card::phase_text(size_t index) const {
    if (index >= thresholds.size() || index >= abilities.size()) return {};
    const auto& strings = engine().strings();
    std::string text = strings.get("menu.boss.phase." + abilities[index]);
    text = platform::fill_in(text, "{share}", std::to_string(std::lround(thresholds[index] * 100)));
    text = platform::fill_in(text, "{count}", std::to_string(minion_count));
    if (!minion_name.empty()) text = platform::fill_in(text, "{minion}", strings.get(minion_name));
    // "shield" alone takes the shield's time; every other ability is given charge_seconds.
    const float seconds = abilities[index] == "shield" ? shield_seconds : charge_seconds;
    return platform::fill_in(text, "{seconds}", seconds_text(seconds));
}

// Read back from the cloned rows, not composed again, so it tells what the card holds. A row that
// is gone or has no "line" text is skipped, which moves later lines up.
std::vector<std::string> boss_card::phase_lines() const {
    std::vector<std::string> lines;
    for (const platform::ObjectRef& row : rows_)
        if (platform::GameObject* r = row.get())
            if (platform::Text* t = text_of(r->find_child("line"))) lines.push_back(t->text);
    return lines;
}

void boss_card::on_enable() {
    // Once only: a second pass would clone the rows again. The sprites must be saved before
    // show_state runs, since it may put the locked pictures in their place.
    if (!built_) {
        built_ = true;
        if (platform::Image* t = image_of(object().ref())) thumb_sprite_ = t->sprite;
        if (platform::Image* p = image_of(picture)) picture_sprite_ = p->sprite;
        build_rows();
    }
    // Asked again at each showing, so a boss met since the last visit is unveiled.
    show_state(met());
}

void boss_card::build_rows() {
    platform::GameObject* prototype = phase_row.get();
    if (!prototype) return;
    auto* from = prototype->get_component<platform::RectTransform>();
    // The shorter list sets the number of rows, so a threshold without an ability gets none.
    for (size_t i = 0; i < thresholds.size() && i < abilities.size(); ++i) {
        platform::GameObject& row =
            scene().instantiate(*prototype, prototype->local_position(), prototype->parent());
        row.set_local_position(prototype->local_position());
        // Placed from the prototype, not from the row before, and downwards: with the prototype at
        // -100 and a step of 64, the third row lies at -228.
        if (auto* rect = row.get_component<platform::RectTransform>(); rect && from)
            rect->anchored_position.y =
                from->anchored_position.y - row_step * static_cast<float>(i);
        // The ability's name picks the icon file, "shield" giving cards/phase_shield.svg, so a new
        // ability needs a picture of that name as well as its text.
        if (platform::GameObject* icon = row.find_child("icon"))
            if (auto* image = icon->get_component<platform::Image>())
                image->sprite = "cards/phase_" + abilities[i] + ".svg";
        if (platform::Text* line = text_of(row.find_child("line"))) line->text = phase_text(i);
        rows_.push_back(row.ref());
    }
}

// Sets every part for either state, so it can be called repeatedly and in both directions. It
// shows and hides the cloned rows only; the prototype is not touched.
void boss_card::show_state(bool is_met) {
    const auto& strings = engine().strings();
    const std::string chapter = std::to_string(number);
    const std::string where =
        platform::fill_in(platform::fill_in(strings.get("menu.boss.chapter"), "{chapter}", chapter),
                          "{level}", std::to_string(level));
    set_text(chapter_line, where);
    set_text(title, strings.get(is_met ? name_key : std::string("menu.boss.unknown")));
    set_shown(about, is_met);
    for (const platform::ObjectRef& row : rows_) set_shown(row, is_met);
    set_shown(locked_note, !is_met);
    if (!is_met)
        set_text(locked_note, platform::fill_in(platform::fill_in(strings.get("menu.boss.locked"),
                                                                  "{chapter}", chapter),
                                                "{level}", std::to_string(level)));
    // Without a locked picture the sprite is left alone in both states, and the boss's own picture
    // stays in view.
    if (platform::Image* t = image_of(object().ref()); t && !locked_thumb.empty())
        t->sprite = is_met ? thumb_sprite_ : locked_thumb;
    if (platform::Image* p = image_of(picture); p && !locked_picture.empty())
        p->sprite = is_met ? picture_sprite_ : locked_picture;
}

}  // namespace menu
