// The information panel: one shown card in each of the three card lists, and the tab pages.
#include "menu/menu_manager.h"
#include "menu/scene_refs.h"
#include "platform/game_object.h"
#include "platform/scene.h"

namespace menu {

namespace {

// Every card is hidden before the chosen one is shown, so a chosen card that is itself in the list
// still ends up visible. Reversing the two steps would hide it again.
void show_only(const std::vector<platform::ObjectRef>& list, const platform::ObjectRef& shown) {
    for (const platform::ObjectRef& card : list) set_shown(card, false);
    set_shown(shown, true);
}

// The range is tested before the cast, because a negative number would turn into a huge index.
// With three pages, 2 selects the last one, while 3 or -1 passes an empty reference and leaves all
// three hidden.
void show_tab(const std::vector<platform::ObjectRef>& pages, int num) {
    const platform::ObjectRef none;
    const bool valid = num >= 0 && num < static_cast<int>(pages.size());
    show_only(pages, valid ? pages[static_cast<size_t>(num)] : none);
}

}  // namespace

void menu_manager::reset_cards() {
    // The front card of each list is its default. Empty lists are skipped because front() must not
    // be called on them.
    for (const auto* list : {&CardFrends, &CardEnemes, &Cardpowers})
        if (!list->empty()) show_only(*list, list->front());
}

void menu_manager::ClickinfoSoldersAndPowers(const platform::ObjectRef& ob) {
    show_only(CardFrends, ob);
    sound(7);
}

void menu_manager::ClickinfoEnemes(const platform::ObjectRef& ob) {
    show_only(CardEnemes, ob);
    sound(7);
}

void menu_manager::Clickinfopower(const platform::ObjectRef& ob) {
    show_only(Cardpowers, ob);
    sound(7);
}

// The path is resolved in the current scene at each call, and the overload above then does the
// switching and plays the sound.
void menu_manager::ClickinfoSoldersAndPowers(const std::string& card) {
    ClickinfoSoldersAndPowers(platform::ObjectRef(object_at_path(scene(), card)));
}

void menu_manager::ClickinfoEnemes(const std::string& card) {
    ClickinfoEnemes(platform::ObjectRef(object_at_path(scene(), card)));
}

void menu_manager::Clickinfopower(const std::string& card) {
    Clickinfopower(platform::ObjectRef(object_at_path(scene(), card)));
}

void menu_manager::changeTabInfoPanel(int num) {
    // Both lists follow the same number, but each is checked against its own size, so they may
    // differ in length.
    show_tab(TabPanelsInfo, num);
    show_tab(TabPanelsInfo2, num);
    sound(7);
}

void menu_manager::OpenPanelInfo() {
    set_shown(panelInfoSolders, true);
    sound(7);
}

void menu_manager::closePanelInfo() {
    set_shown(panelInfoSolders, false);
    sound(7);
}

}  // namespace menu
