// The menu scene's manager: seeds the menu's stored settings, shows the level to play next,
// opens the map, the shop, the settings, about and information panels, starts the next level
// behind the loading panel, clears all progress after a confirmation, and opens the two store
// pages. `gotomenu` lets a control of any other scene return to the menu.
#pragma once

#include <string>
#include <vector>

#include "platform/behaviour.h"
#include "platform/object_ref.h"
#include "platform/routine.h"
#include "platform/ui.h"

namespace platform {
class AudioSource;
}

namespace menu {

class ShopLink;

class menu_manager : public platform::BehaviourOf<menu_manager> {
  public:
    // Set in the scene data.
    platform::ObjectRef chapcher1;
    platform::ObjectRef shop;
    platform::ObjectRef map;
    platform::ObjectRef Panel_setting;
    platform::ObjectRef Panel_us;
    platform::ObjectRef PanelLoading;
    platform::ObjectRef panelInfoSolders;
    platform::Ref<platform::Text> m_Text;
    platform::Ref<platform::Text> txtlevel;
    std::vector<platform::Ref<platform::AudioSource>> allAudioSources;  // filled by ChaeckSounds
    platform::ObjectRef bgshop;
    std::vector<std::string> music_Sprite;                    // 0 off, 1 on
    platform::Ref<platform::Image> ToggleSound, ToogleMusic;  // the settings' two switches
    std::vector<platform::ObjectRef> CardFrends;
    std::vector<platform::ObjectRef> CardEnemes;
    std::vector<platform::ObjectRef> Cardpowers;
    std::vector<platform::ObjectRef> TabPanelsInfo;
    std::vector<platform::ObjectRef> TabPanelsInfo2;
    // The yes/no question asked before all progress is cleared.
    platform::ObjectRef panelClearCach;
    // The game's own page and the maker's page of games in the app store.
    std::string link_game;  // from content/settings.json
    std::string link_maker;

    // Toggle states: true while the switch is off, so that the next press turns it on.
    bool IsOnMusic = true;
    bool IsOnDialog = true;

    void start() override;
    void update() override;

    // Main menu controls.
    void btn_start();
    void btn_map();
    void btn_shop();
    void go_to_level();
    void Close_PanelSetting();
    void Open_panel_us();
    void close_panel_us();
    void close_panel_chapter();
    // Asks first; ClearCach_yes clears everything and reloads the menu, ClearCach_no keeps it.
    void ClearCach();
    void ClearCach_yes();
    void ClearCach_no();
    void Btn_Star();
    void btn_Othergame();

    // Sound settings (audio_settings.cpp).
    void ChaeckSoundsmenu();
    void Open_PanelSetting();
    void Btn_Music();
    void Btn_Sound();
    void ChaeckSounds();

    // Information cards (info_cards.cpp).
    void ClickinfoSoldersAndPowers(const platform::ObjectRef& ob);
    void ClickinfoEnemes(const platform::ObjectRef& ob);
    void Clickinfopower(const platform::ObjectRef& ob);
    // The same, for a card named in scene data by its path (see scene_refs.h).
    void ClickinfoSoldersAndPowers(const std::string& card);
    void ClickinfoEnemes(const std::string& card);
    void Clickinfopower(const std::string& card);
    void changeTabInfoPanel(int num);
    void OpenPanelInfo();
    void closePanelInfo();

    // The build index the start button loads for a stored "levelG": a level past the last one
    // in the build starts the last one, and a value below 0 the menu itself.
    int level_to_start() const;

  private:
    void read_store_links();
    platform::Routine LoadScene();
    void closebgshop();
    void Disable_panel_us();
    void reset_cards();
    // The click (7) and close (8) sounds come from the shop's sound bank.
    void sound(int num);
    ShopLink* shop_manager() const;
    platform::AudioSource* music() const;
    void set_toggle_image(const platform::Ref<platform::Image>& toggle, bool on);
};

class gotomenu : public platform::BehaviourOf<gotomenu> {
  public:
    void MenuSecne();
};

}  // namespace menu
