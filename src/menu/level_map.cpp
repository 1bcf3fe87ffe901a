// The level map: a page per chapter, its level nodes, stars and locks.
#include "menu/level_map.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>

#include "menu/map_node.h"
#include "platform/engine.h"
#include "platform/game_object.h"
#include "platform/store/log.h"
#include "platform/store/progress_store.h"
#include "progress/build_list.h"
#include "progress/keys.h"

namespace menu {

namespace {

constexpr const char* kChaptersFile = "chapters.json";
// Canvas units a swipe must travel sideways, more than it travels up or down, to turn a page.
constexpr float kSwipeDistance = 160;
constexpr platform::Color kLockedShade{0.62f, 0.6f, 0.62f, 1};

void show(const platform::ObjectRef& part, bool shown) {
    if (platform::GameObject* o = part.get()) o->set_active(shown);
}

void set_text(const platform::Ref<platform::Text>& label, const std::string& text) {
    if (label) label->text = text;
}

}  // namespace

void level_map::awake() {
    const std::string source = std::string("content/") + kChaptersFile;
    std::ifstream in(engine().content_path(kChaptersFile), std::ios::binary);
    const bool opened = in.is_open();
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    progress::ChaptersResult read = progress::parse_chapters(text, source);
    if (read.ok()) {
        chapters_ = std::move(read.value);
    } else {
        // Without its chapter list the map still shows every level, a page at a time.
        engine().log().error(opened ? read.error
                                    : source + ": the file is missing or cannot be read");
        const int per_page = std::max<int>(1, static_cast<int>(nodes.size()));
        for (int first = 1; first <= progress::kLastLevelNumber; first += per_page)
            chapters_.push_back(
                {.first_level = first,
                 .last_level = std::min(first + per_page - 1, progress::kLastLevelNumber)});
    }
}

int level_map::levels_in_build() const {
    return progress::last_level_scene(engine());
}

// Level 1 is always open, also right after all progress was cleared.
int32_t level_map::reached() const {
    return std::max<int32_t>(1, engine().store().get(progress::kHighestLevel));
}

void level_map::on_enable() {
    if (platform::GameObject* hint = locked_hint.get()) hint->set_active(false);
    auto& store = engine().store();
    // Saves from before the highest-level key start from the level the menu offers.
    const int32_t next = store.get(progress::kLevel);
    if (store.get(progress::kHighestLevel) < next) store.set(progress::kHighestLevel, next);
    const int chapter = progress::chapter_of(chapters_, std::max(1, next));
    show_page(std::max(0, chapter));
}

int32_t total_stars(const platform::ProgressStore& store, int32_t last) {
    int32_t total = 0;
    for (int32_t level = 1; level <= last; ++level)
        total += std::clamp(store.get(progress::stars_key(level)), 0, 3);
    return total;
}

void level_map::on_end_drag(const platform::PointerEvent& e) {
    const platform::Vec2 moved = e.position - e.press_position;
    // A drag of (200, 50) turns the page. One of (100, 0) is too short, and one of (200, 250) is
    // mostly vertical, so both are ignored.
    if (std::abs(moved.x) < kSwipeDistance || std::abs(moved.x) < std::abs(moved.y)) return;
    // The trail runs from left to right: pulling the page to the left brings the next chapter.
    if (moved.x < 0)
        next_page();
    else
        previous_page();
}

void level_map::next_page() {
    // On the last page this shows the same page again. Without chapters the bound is -1, which
    // does no harm because show_page returns before using it.
    show_page(std::min(page_ + 1, page_count() - 1));
}

void level_map::previous_page() {
    show_page(std::max(page_ - 1, 0));
}

void level_map::play_node(int32_t index) {
    if (chapters_.empty() || index < 0) return;
    const int32_t level = chapters_[static_cast<size_t>(page_)].first_level + index;
    if (level > levels_in_build() || level > chapters_[static_cast<size_t>(page_)].last_level)
        return;
    if (level > reached()) return tell_locked(level);
    engine().clock().set_time_scale(1);
    engine().load_scene(level);
}

void level_map::tell_locked(int32_t level) {
    platform::GameObject* hint = locked_hint.get();
    if (!hint) return;
    std::string line = engine().strings().get("menu.map_locked");
    const auto put = [&line](const std::string& name, int32_t value) {
        if (auto at = line.find(name); at != std::string::npos)
            line.replace(at, name.size(), std::to_string(value));
    };
    put("{level}", level);
    put("{before}", reached());
    if (auto* text = hint->get_component_in_children<platform::Text>(true)) text->text = line;
    hint->set_active(true);
    start_routine(hide_hint(++hints_shown_));
}

platform::Routine level_map::hide_hint(int shown) {
    co_await platform::wait_seconds(2.5);
    // A later tap shows the line again and keeps it for its own time.
    if (shown != hints_shown_) co_return;
    if (platform::GameObject* hint = locked_hint.get()) hint->set_active(false);
}

void level_map::show_page(int page) {
    if (chapters_.empty()) return;
    page_ = std::clamp(page, 0, page_count() - 1);
    const progress::Chapter& chapter = chapters_[static_cast<size_t>(page_)];
    const auto& store = engine().store();
    const auto& strings = engine().strings();
    const int32_t next = store.get(progress::kLevel);
    for (size_t i = 0; i < nodes.size(); ++i) {
        platform::GameObject* node = nodes[i].get();
        if (!node) continue;
        const int32_t level = chapter.first_level + static_cast<int32_t>(i);
        node->set_active(level <= chapter.last_level && level <= levels_in_build());
        const int32_t stars = store.get(progress::stars_key(level));
        // Reaching a level takes winning the one before it.
        const bool won = stars > 0 || level < reached();
        const map_node* parts = node->get_component<map_node>();
        if (!parts) continue;
        set_text(parts->number, std::to_string(level));
        show(parts->won, won);
        show(parts->next, level == next);
        show(parts->locked, level > reached());
        // A locked level keeps its number, on a node in shade.
        if (auto* image = node->get_component<platform::Image>())
            image->color = level > reached() ? kLockedShade : platform::Color{1, 1, 1, 1};
        // Levels won before stars were kept show their ribbon only.
        show(parts->stars, stars > 0);
        for (size_t s = 0; s < parts->star_images.size(); ++s)
            if (const auto& star = parts->star_images[s])
                star->sprite = static_cast<int32_t>(s) < stars ? star_on_sprite : star_off_sprite;
    }
    if (chapter_name && strings.has(chapter.name))
        set_text(chapter_name, strings.get(chapter.name));
    if (chapter_panel_title && strings.has(chapter.name))
        set_text(chapter_panel_title, strings.get(chapter.name));
    if (chapter_panel_text && strings.has(chapter.story))
        set_text(chapter_panel_text, strings.get(chapter.story));
    if (chapter_panel_art && !chapter.art.empty()) chapter_panel_art->sprite = chapter.art;
    const int32_t last = std::min(levels_in_build(), progress::kLastLevelNumber);
    const int32_t total = menu::total_stars(store, last);
    set_text(total_stars, std::to_string(total) + " / " + std::to_string(3 * last));
    if (platform::GameObject* b = btn_previous.get()) b->set_active(page_ > 0);
    if (platform::GameObject* b = btn_next.get()) b->set_active(page_ + 1 < page_count());
}

}  // namespace menu
