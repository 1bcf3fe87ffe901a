#include "menu/register.h"

#include <string>

#include "menu/entrance_animations.h"
#include "menu/level_map.h"
#include "menu/menu_manager.h"
#include "menu/page_carousel.h"
#include "platform/anim/easing.h"

namespace menu {

using platform::FieldReader;

namespace {

void read_ease(const FieldReader& f, std::string_view key, platform::Ease& out) {
    std::string name;
    f.read(key, name);
    if (name.empty()) return;
    if (auto e = platform::ease_from_name(name))
        out = *e;
    else
        f.error(key, "unknown easing curve " + name);
}

void read_timing(const FieldReader& f, EntranceTiming& t) {
    read_ease(f, "inEsae", t.inEsae);
    read_ease(f, "out_Esae", t.out_Esae);
    f.read("Dealy", t.Dealy);
    f.read("speed", t.speed);
    if (t.speed < 0) f.error("speed", "a duration cannot be negative");
    if (t.Dealy < 0) f.error("Dealy", "a delay cannot be negative");
}

void read_carousel(const FieldReader& f, PageCarousel& c) {
    f.read("startingPage", c.startingPage);
    f.read("fastSwipeThresholdTime", c.fastSwipeThresholdTime);
    f.read("fastSwipeThresholdDistance", c.fastSwipeThresholdDistance);
    f.read("decelerationRate", c.decelerationRate);
    f.read("prevButton", c.prevButton);
    f.read("nextButton", c.nextButton);
    f.read("unselectedPage", c.unselectedPage);
    f.read("selectedPage", c.selectedPage);
    f.read("pageSelectionIcons", c.pageSelectionIcons);
}

void read_menu_manager(menu_manager& m, const FieldReader& f) {
    f.read("chapcher1", m.chapcher1);
    f.read("shop", m.shop);
    f.read("map", m.map);
    f.read("Panel_setting", m.Panel_setting);
    f.read("Panel_us", m.Panel_us);
    f.read("PanelLoading", m.PanelLoading);
    f.read("panelInfoSolders", m.panelInfoSolders);
    f.read("m_Text", m.m_Text);
    f.read("txtlevel", m.txtlevel);
    f.read("bgshop", m.bgshop);
    f.read("music_Sprite", m.music_Sprite);
    if (f.has("music_Sprite") && m.music_Sprite.size() != 2)
        f.error("music_Sprite", "needs the off and the on look");
    f.read("CardFrends", m.CardFrends);
    f.read("CardEnemes", m.CardEnemes);
    f.read("Cardpowers", m.Cardpowers);
    f.read("TabPanelsInfo", m.TabPanelsInfo);
    f.read("TabPanelsInfo2", m.TabPanelsInfo2);
    f.read("panelClearCach", m.panelClearCach);
}

template <class T>
void card_operations(platform::SceneTypes& types, const std::string& type) {
    // A card is passed by its path in scene data.
    using ByPath = void (T::*)(const std::string&);
    types.operation<T>(type, "ClickinfoSoldersAndPowers",
                       static_cast<ByPath>(&T::ClickinfoSoldersAndPowers));
    types.operation<T>(type, "ClickinfoEnemes", static_cast<ByPath>(&T::ClickinfoEnemes));
    types.operation<T>(type, "Clickinfopower", static_cast<ByPath>(&T::Clickinfopower));
}

}  // namespace

void register_types(platform::SceneTypes& types) {
    types.behaviour<menu_manager>("menu_manager", read_menu_manager);
    const std::string m = "menu_manager";
    for (auto [name, fn] : std::initializer_list<std::pair<const char*, void (menu_manager::*)()>>{
             {"btn_start", &menu_manager::btn_start},
             {"btn_map", &menu_manager::btn_map},
             {"btn_shop", &menu_manager::btn_shop},
             {"go_to_level", &menu_manager::go_to_level},
             {"Open_PanelSetting", &menu_manager::Open_PanelSetting},
             {"Close_PanelSetting", &menu_manager::Close_PanelSetting},
             {"Open_panel_us", &menu_manager::Open_panel_us},
             {"close_panel_us", &menu_manager::close_panel_us},
             {"close_panel_chapter", &menu_manager::close_panel_chapter},
             {"ClearCach", &menu_manager::ClearCach},
             {"ClearCach_yes", &menu_manager::ClearCach_yes},
             {"ClearCach_no", &menu_manager::ClearCach_no},
             {"Btn_Star", &menu_manager::Btn_Star},
             {"btn_Othergame", &menu_manager::btn_Othergame},
             {"Btn_Music", &menu_manager::Btn_Music},
             {"Btn_Sound", &menu_manager::Btn_Sound},
             {"OpenPanelInfo", &menu_manager::OpenPanelInfo},
             {"closePanelInfo", &menu_manager::closePanelInfo},
         })
        types.operation<menu_manager>(m, name, fn);
    types.operation<menu_manager>(m, "changeTabInfoPanel", &menu_manager::changeTabInfoPanel);
    card_operations<menu_manager>(types, m);

    types.behaviour<level_map>("level_map", [](level_map& l, const FieldReader& f) {
        f.read("nodes", l.nodes);
        f.read("chapter_name", l.chapter_name);
        f.read("total_stars", l.total_stars);
        f.read("chapter_panel_title", l.chapter_panel_title);
        f.read("chapter_panel_text", l.chapter_panel_text);
        f.read("chapter_panel_art", l.chapter_panel_art);
        f.read("btn_previous", l.btn_previous);
        f.read("btn_next", l.btn_next);
        f.read("star_on_sprite", l.star_on_sprite);
        f.read("star_off_sprite", l.star_off_sprite);
    });
    types.operation<level_map>("level_map", "next_page", &level_map::next_page);
    types.operation<level_map>("level_map", "previous_page", &level_map::previous_page);
    types.operation<level_map, int32_t>("level_map", "play_node", &level_map::play_node);

    types.behaviour<gotomenu>("gotomenu");
    types.operation<gotomenu>("gotomenu", "MenuSecne", &gotomenu::MenuSecne);

    types.behaviour<ScrollSnapRect>("ScrollSnapRect", [](ScrollSnapRect& c, const FieldReader& f) {
        read_carousel(f, c);
        f.read("bg_info", c.bg_info);
        f.read("bg_info_ironman", c.bg_info_ironman);
        f.read("img", c.img);
    });
    types.operation<ScrollSnapRect>("ScrollSnapRect", "btn_upgreade",
                                    &ScrollSnapRect::btn_upgreade);
    types.operation<ScrollSnapRect>("ScrollSnapRect", "btn_back", &ScrollSnapRect::btn_back);

    types.behaviour<swapScroll>("swapScroll", [](swapScroll& c, const FieldReader& f) {
        read_carousel(f, c);
        f.read("Parts", c.Parts);
        f.read("scale", c.scale);
    });
    types.operation<PageCarousel>("swapScroll", "btn_upgreade", &PageCarousel::btn_upgreade);
    types.operation<PageCarousel>("swapScroll", "btn_back", &PageCarousel::btn_back);

    types.behaviour<animButtons>("animButtons", [](animButtons& a, const FieldReader& f) {
        read_timing(f, a);
        f.read("Scale", a.Scale);
    });
    types.behaviour<animUpPanel>("animUpPanel", [](animUpPanel& a, const FieldReader& f) {
        read_timing(f, a);
        f.read("offsetY", a.offsetY);
    });
    types.behaviour<anim_cards>("anim_cards", [](anim_cards& a, const FieldReader& f) {
        read_timing(f, a);
        f.read("movex", a.movex);
        f.read("A", a.A);
    });
}

}  // namespace menu
