// The main menu: start-up seeding, navigation, the loading routine, clearing, store links.
#include "menu/menu_manager.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "menu/scene_refs.h"
#include "menu/shop_link.h"
#include "menu/store_links.h"
#include "platform/audio.h"
#include "platform/data/json_read.h"
#include "platform/engine.h"
#include "platform/game_object.h"
#include "platform/scene.h"
#include "platform/store/log.h"
#include "platform/store/progress_store.h"
#include "platform/tweens.h"
#include "progress/build_list.h"
#include "progress/keys.h"

namespace menu {

using platform::GameObject;

namespace {

// Runs the main menu from button handlers. start() reads the store links first, then fills in
// missing settings, and only then shows the level, so the label has a value to read on a first
// run. The start button goes through level_to_start() and the LoadScene() routine, which swaps
// scenes behind the loading panel. Clearing progress takes a yes on a panel and ends by loading
// the menu scene again, which brings start() and its seeding back into play. Panels and the shop
// link may be absent from the scene, so handlers check for them.
constexpr int kClickSound = 7;
constexpr int kCloseSound = 8;
constexpr int kShopOpensAtLevel = 3;
constexpr platform::Vec3 kNoticeScale{2.937298f, 1.807679f, 0};

// Writes only when the key is absent, so a switch the player turned off, stored as 0, stays off at
// the next start.
void seed(platform::ProgressStore& store, std::string_view key, int value) {
    if (!store.has_key(key)) store.set(key, value);
}

}  // namespace

// The app-store links of this build, from content/settings.json; without them the two buttons
// do nothing and the log says why.
void menu_manager::read_store_links() {
    const std::string file = "content/settings.json";
    std::ifstream in(engine().content_path("settings.json"), std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    std::string error;
    // Copying the buffer leaves the state of `in` alone, so testing it here still tells whether
    // the file opened. A file that opened but holds bad text goes to the parser instead, which
    // fills `error`.
    const std::optional<StoreLinks> links =
        in ? parse_store_links(text.str(), file, error) : std::nullopt;
    if (!links) {
        engine().log().warn((in ? error : file + ": the file could not be read") +
                            "; the store buttons do nothing");
        return;
    }
    link_game = links->game;
    link_maker = links->maker;
    // Only the schemes this build's links use may be opened; a setting that is not read says so.
    const platform::JsonRead settings = platform::parse_json(text.str(), file);
    std::vector<std::string> schemes;
    // Looks the key up only in an object; for other JSON both sides become end(), and the test
    // below then skips the list.
    const auto listed =
        settings.value.is_object() ? settings.value.find("link_schemes") : settings.value.end();
    if (settings.value.is_object() && listed != settings.value.end()) {
        if (!listed->is_array()) {
            engine().log().warn(file + ": link_schemes: expected a list of texts, found " +
                                platform::json_excerpt(*listed) + "; the default schemes apply");
        } else {
            // A wrong entry costs only itself: ["https", 5] logs the 5 and keeps "https".
            for (const nlohmann::json& s : *listed) {
                if (s.is_string()) {
                    schemes.push_back(s.get<std::string>());
                } else {
                    engine().log().warn(file + ": link_schemes: dropping " +
                                        platform::json_excerpt(s) + ", not a text");
                }
            }
        }
    }
    // An empty list is not passed on, so a missing, malformed or fully dropped setting leaves the
    // engine's schemes as they were.
    if (!schemes.empty()) engine().set_link_schemes(std::move(schemes));
}

void menu_manager::start() {
    read_store_links();
    platform::ProgressStore& store = engine().store();
    seed(store, progress::kVoices, 1);
    seed(store, progress::kMusic, 1);
    seed(store, progress::kLevel, 1);
    ChaeckSoundsmenu();
    if (txtlevel) txtlevel->text = std::to_string(store.get(progress::kLevel));
    reset_cards();
}

void menu_manager::update() {
    if (engine().input().back_pressed()) engine().quit();
}

// Searches the scene on each call and may return null; callers test the result, so a menu without
// a ShopLink is merely silent.
ShopLink* menu_manager::shop_manager() const {
    return scene().find_object_of_type<ShopLink>();
}

void menu_manager::sound(int num) {
    if (ShopLink* s = shop_manager()) s->SoundClick(num);
}

int menu_manager::level_to_start() const {
    // Stored levels serve directly as build indexes. With a last scene of 10, a stored 12 gives 10
    // and a stored -3 gives 0. The inner max keeps the upper bound from dropping below 0, since
    // std::clamp is undefined when its bounds cross.
    const int last = progress::last_level_scene(engine());
    return std::clamp(engine().store().get(progress::kLevel), 0, std::max(0, last));
}

void menu_manager::btn_start() {
    start_routine(LoadScene());
    set_shown(PanelLoading, true);
    engine().clock().set_time_scale(1);
    sound(kClickSound);
}

platform::Routine menu_manager::LoadScene() {
    // Yields one frame before loading, so btn_start() has already shown the panel and reset the
    // time scale when the load begins.
    co_await platform::next_frame();
    auto load = engine().load_scene_async(level_to_start());
    // Holds the new scene back until the loop sees progress reach 0.9; if the flag were not raised
    // there, the scene would stay held.
    load->allow_scene_activation = false;
    while (!load->is_done) {
        if (m_Text) m_Text->text = engine().strings().get("menu.loading");
        if (load->progress >= 0.9f) load->allow_scene_activation = true;
        co_await platform::next_frame();
    }
}

void menu_manager::btn_map() {
    set_shown(map, true);
}

void menu_manager::btn_shop() {
    // Below level 3 the notice appears in place of the shop: a stored 2 shows the notice, a stored
    // 3 opens the panel.
    if (engine().store().get(progress::kLevel) < kShopOpensAtLevel) {
        if (GameObject* notice = bgshop.get()) {
            // The callback runs a second later, when the menu may be gone, so it holds a checked
            // reference rather than a bare `this`.
            platform::Ref<menu_manager> self(this);
            platform::tween_scale(*notice, {0, 0, 0},
                                  {.duration = 0, .ease = platform::Ease::InElastic});
            platform::tween_scale(
                *notice, kNoticeScale,
                {.duration = 1, .ease = platform::Ease::OutElastic, .on_complete = [self] {
                     if (self) self->closebgshop();
                 }});
        }
    } else {
        set_shown(shop, true);
    }
    sound(kClickSound);
}

void menu_manager::closebgshop() {
    if (GameObject* notice = bgshop.get())
        platform::tween_scale(*notice, {0, 0, 0},
                              {.duration = 0.5f, .ease = platform::Ease::InElastic});
}

// Loads build index 1 directly, whatever level is stored and without the loading panel.
void menu_manager::go_to_level() {
    engine().load_scene(1);
}

void menu_manager::Close_PanelSetting() {
    set_shown(Panel_setting, false);
}

void menu_manager::Open_panel_us() {
    set_shown(Panel_us, true);
    sound(kClickSound);
}

void menu_manager::close_panel_us() {
    if (GameObject* panel = Panel_us.get()) {
        platform::Ref<menu_manager> self(this);
        // The panel is deactivated from the callback, because hiding it at once would cut the
        // shrinking short.
        platform::tween_scale(
            *panel, {0, 0, 0},
            {.duration = 0.2f, .ease = platform::Ease::InCirc, .on_complete = [self] {
                 if (self) self->Disable_panel_us();
             }});
    }
    sound(kCloseSound);
}

void menu_manager::Disable_panel_us() {
    set_shown(Panel_us, false);
}

void menu_manager::close_panel_chapter() {
    set_shown(chapcher1, false);
}

// Without a panel to ask the question it refuses to clear, as progress must not be lost on a
// single press.
void menu_manager::ClearCach() {
    if (panelClearCach) {
        panelClearCach->set_active(true);
        sound(kClickSound);
        return;
    }
    engine().log().warn("menu: no confirmation panel for clearing progress; nothing was cleared");
}

void menu_manager::ClearCach_yes() {
    {
        // Cleared and seeded again in one commit: a crash leaves the old progress or the new.
        const auto whole = engine().store().transaction();
        engine().store().delete_all();
        if (ShopLink* s = shop_manager()) s->CheackAmountPowerUps();
    }
    set_shown(panelClearCach, false);
    // Loading the menu again runs every seeder, so no label keeps a stale total or level.
    engine().load_scene(scene().build_index());
}

void menu_manager::ClearCach_no() {
    set_shown(panelClearCach, false);
    sound(kCloseSound);
}

void menu_manager::Btn_Star() {
    // The link stays empty when the settings could not be read, and the press then does nothing.
    if (!link_game.empty()) engine().open_url(link_game);
}

void menu_manager::btn_Othergame() {
    if (!link_maker.empty()) engine().open_url(link_maker);
}

void gotomenu::MenuSecne() {
    // Relies on the menu being the first scene added to the build list, which gives it index 0.
    engine().load_scene(0);
}

}  // namespace menu
