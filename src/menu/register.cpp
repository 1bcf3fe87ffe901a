// The menu's behaviour types with their declared fields and button operations.
#include "menu/register.h"

#include <string>

#include "menu/boss_card.h"
#include "menu/entrance_animations.h"
#include "menu/level_map.h"
#include "menu/map_node.h"
#include "menu/menu_manager.h"
#include "menu/page_carousel.h"
#include "menu/star_chests.h"
#include "platform/anim/easing.h"
#include "progress/boss_abilities.h"

namespace menu {

using platform::FieldReader;
using platform::Fields;

namespace {

// Tells the scene loader how to build the menu's behaviours from scene data. For each type a field
// set is put together, with checks on its values where needed, and is then handed over with the
// type's name; the entry that comes back takes the operations that buttons may call. Templates
// build the parts that several types share: entrance timing, carousel paging and card buttons.
// Scene data refers to fields and operations by the spelling used here, so renaming a member also
// changes what scene files must say.
template <class T>
void ease_field(Fields<T>& f, const char* key, platform::Ease EntranceTiming::*member) {
    // The curve is written by name in scene data, so it needs its own reader. When no text can be
    // read for the key, the member keeps the value it already had.
    f.custom(key, "easing curve", [key, member](T& t, const FieldReader& r) {
        std::string name;
        if (!r.read(key, name)) return;
        // An unknown name is reported under its key and the member stays as it was, so a misspelt
        // curve does not quietly become another one.
        if (auto e = platform::ease_from_name(name))
            t.*member = *e;
        else
            r.error(key, "unknown easing curve \"" + name + "\"");
    });
}

// Shared by animButtons, animUpPanel and anim_cards. T has to offer the EntranceTiming members,
// because ease_field writes through pointers to them. Callers add their own fields to the returned
// set before registering it.
template <class T>
Fields<T> timing_fields() {
    Fields<T> f;
    ease_field(f, "inEsae", &EntranceTiming::inEsae);
    ease_field(f, "out_Esae", &EntranceTiming::out_Esae);
    SCENE_FIELD(f, Dealy);
    SCENE_FIELD(f, speed);
    // Zero passes both tests: a speed of 0 is an entrance without duration and a Dealy of 0 starts
    // at once. A speed of -0.5 is reported. The speed field holds a duration, so a larger value
    // means a slower entrance.
    f.check([](T& t, const FieldReader& r) {
        if (t.speed < 0) r.error("speed", "a duration cannot be negative");
        if (t.Dealy < 0) r.error("Dealy", "a delay cannot be negative");
    });
    return f;
}

// The paging fields that ScrollSnapRect and swapScroll have in common. A field added here must
// exist in both types, or one of the two calls in register_types no longer compiles.
template <class T>
Fields<T> carousel_fields() {
    Fields<T> f;
    SCENE_FIELD(f, startingPage);
    SCENE_FIELD(f, fastSwipeThresholdTime);
    SCENE_FIELD(f, fastSwipeThresholdDistance);
    SCENE_FIELD(f, decelerationRate);
    SCENE_FIELD(f, prevButton);
    SCENE_FIELD(f, nextButton);
    SCENE_FIELD(f, unselectedPage);
    SCENE_FIELD(f, selectedPage);
    SCENE_FIELD(f, pageSelectionIcons);
    return f;
}

Fields<menu_manager> menu_manager_fields() {
    Fields<menu_manager> f;
    SCENE_FIELD(f, chapcher1);
    SCENE_FIELD(f, shop);
    SCENE_FIELD(f, map);
    SCENE_FIELD(f, Panel_setting);
    SCENE_FIELD(f, Panel_us);
    SCENE_FIELD(f, PanelLoading);
    SCENE_FIELD(f, panelInfoSolders);
    SCENE_FIELD(f, m_Text);
    SCENE_FIELD(f, txtlevel);
    SCENE_FIELD(f, bgshop);
    SCENE_FIELD(f, music_Sprite);
    SCENE_FIELD(f, ToggleSound);
    SCENE_FIELD(f, ToogleMusic);
    SCENE_FIELD(f, CardFrends);
    SCENE_FIELD(f, CardEnemes);
    SCENE_FIELD(f, Cardpowers);
    SCENE_FIELD(f, TabPanelsInfo);
    SCENE_FIELD(f, TabPanelsInfo2);
    SCENE_FIELD(f, panelClearCach);
    // The size is tested only when the scene names the field, so a menu without music looks is
    // accepted. A list of one or three is reported; the order is off first, then on.
    f.check([](menu_manager& m, const FieldReader& r) {
        if (r.has("music_Sprite") && m.music_Sprite.size() != 2)
            r.error("music_Sprite", "needs the off and the on look");
    });
    return f;
}

template <class T>
void card_operations(platform::SceneTypes::Entry<T>& type) {
    // A card is passed by its path in scene data.
    using ByPath = void (T::*)(const std::string&);
    // The cast fixes the signature to one string argument, which picks the right function should
    // the name be overloaded for other argument types.
    type.operation("ClickinfoSoldersAndPowers", static_cast<ByPath>(&T::ClickinfoSoldersAndPowers));
    type.operation("ClickinfoEnemes", static_cast<ByPath>(&T::ClickinfoEnemes));
    type.operation("Clickinfopower", static_cast<ByPath>(&T::Clickinfopower));
}

}  // namespace

// Each field set must be complete before it is moved into behaviour(), since the local set is
// spent afterwards. Operations come after that, because they are attached to the entry that
// behaviour() returns.
void register_types(platform::SceneTypes& types) {
    auto menu = types.behaviour("menu_manager", menu_manager_fields());
    SCENE_OPERATION(menu, btn_start);
    SCENE_OPERATION(menu, btn_map);
    SCENE_OPERATION(menu, btn_shop);
    SCENE_OPERATION(menu, go_to_level);
    SCENE_OPERATION(menu, Open_PanelSetting);
    SCENE_OPERATION(menu, Close_PanelSetting);
    SCENE_OPERATION(menu, Open_panel_us);
    SCENE_OPERATION(menu, close_panel_us);
    SCENE_OPERATION(menu, close_panel_chapter);
    SCENE_OPERATION(menu, ClearCach);
    SCENE_OPERATION(menu, ClearCach_yes);
    SCENE_OPERATION(menu, ClearCach_no);
    SCENE_OPERATION(menu, Btn_Star);
    SCENE_OPERATION(menu, btn_Othergame);
    SCENE_OPERATION(menu, Btn_Music);
    SCENE_OPERATION(menu, Btn_Sound);
    SCENE_OPERATION(menu, OpenPanelInfo);
    SCENE_OPERATION(menu, closePanelInfo);
    SCENE_OPERATION(menu, changeTabInfoPanel);
    card_operations(menu);

    Fields<map_node> node;
    SCENE_FIELD(node, number);
    SCENE_FIELD(node, won);
    SCENE_FIELD(node, next);
    SCENE_FIELD(node, locked);
    SCENE_FIELD(node, stars);
    SCENE_FIELD(node, star_images);
    types.behaviour("map_node", std::move(node));
    Fields<level_map> map;
    SCENE_FIELD(map, nodes);
    SCENE_FIELD(map, chapter_name);
    SCENE_FIELD(map, total_stars);
    SCENE_FIELD(map, chapter_panel_title);
    SCENE_FIELD(map, chapter_panel_text);
    SCENE_FIELD(map, chapter_panel_art);
    SCENE_FIELD(map, btn_previous);
    SCENE_FIELD(map, btn_next);
    SCENE_FIELD(map, star_on_sprite);
    SCENE_FIELD(map, star_off_sprite);
    SCENE_FIELD(map, locked_hint);
    auto level_map_type = types.behaviour("level_map", std::move(map));
    SCENE_OPERATION(level_map_type, next_page);
    SCENE_OPERATION(level_map_type, previous_page);
    SCENE_OPERATION(level_map_type, play_node);
    Fields<star_chests> chest_fields;
    SCENE_FIELD(chest_fields, chests);
    SCENE_FIELD(chest_fields, opened_sprite);
    auto chests = types.behaviour("star_chests", std::move(chest_fields));
    SCENE_OPERATION(chests, open_chest);

    Fields<boss_card> boss;
    SCENE_FIELD(boss, number);
    SCENE_FIELD(boss, level);
    SCENE_FIELD(boss, name_key);
    SCENE_FIELD(boss, thresholds);
    SCENE_FIELD(boss, abilities);
    SCENE_FIELD(boss, minion_name);
    SCENE_FIELD(boss, minion_count);
    SCENE_FIELD(boss, charge_seconds);
    SCENE_FIELD(boss, shield_seconds);
    SCENE_FIELD(boss, picture);
    SCENE_FIELD(boss, title);
    SCENE_FIELD(boss, chapter_line);
    SCENE_FIELD(boss, about);
    SCENE_FIELD(boss, phase_row);
    SCENE_FIELD(boss, row_step);
    SCENE_FIELD(boss, locked_note);
    SCENE_FIELD(boss, locked_thumb);
    SCENE_FIELD(boss, locked_picture);
    // Thresholds are fractions, so half of the health is written 0.5 and not 50.
    boss.range("thresholds", 0, 1, "a share of the boss's health");
    // Abilities and thresholds belong together by position, so their counts must agree: three
    // thresholds with two abilities are reported, while two empty lists pass. The names are then
    // tested one by one against the list kept in progress.
    boss.check([](boss_card& b, const FieldReader& r) {
        if (b.abilities.size() != b.thresholds.size())
            r.error("abilities", "expected one ability per threshold");
        for (const std::string& a : b.abilities)
            if (!progress::is_boss_ability(a))
                r.error("abilities", "expected summon, charge, shield or enrage, not " + a);
    });
    types.behaviour("boss_card", std::move(boss));

    // This type has no fields, so there is no field set to deduce it from and it is named
    // explicitly.
    auto back = types.behaviour<gotomenu>("gotomenu");
    SCENE_OPERATION(back, MenuSecne);

    // The shared paging fields come first and the shop's own card and picture fields are added to
    // the same set.
    Fields<ScrollSnapRect> shop_carousel = carousel_fields<ScrollSnapRect>();
    SCENE_FIELD(shop_carousel, bg_info);
    SCENE_FIELD(shop_carousel, bg_info_ironman);
    SCENE_FIELD(shop_carousel, img);
    auto snap = types.behaviour("ScrollSnapRect", std::move(shop_carousel));
    SCENE_OPERATION(snap, btn_upgreade);
    SCENE_OPERATION(snap, btn_back);

    Fields<swapScroll> parts_carousel = carousel_fields<swapScroll>();
    SCENE_FIELD(parts_carousel, Parts);
    SCENE_FIELD(parts_carousel, scale);
    auto swap = types.behaviour("swapScroll", std::move(parts_carousel));
    SCENE_OPERATION(swap, btn_upgreade);
    SCENE_OPERATION(swap, btn_back);

    Fields<animButtons> buttons = timing_fields<animButtons>();
    SCENE_FIELD(buttons, Scale);
    types.behaviour("animButtons", std::move(buttons));
    Fields<animUpPanel> panel = timing_fields<animUpPanel>();
    SCENE_FIELD(panel, offsetY);
    types.behaviour("animUpPanel", std::move(panel));
    Fields<anim_cards> cards = timing_fields<anim_cards>();
    SCENE_FIELD(cards, movex);
    SCENE_FIELD(cards, A);
    types.behaviour("anim_cards", std::move(cards));
}

}  // namespace menu
