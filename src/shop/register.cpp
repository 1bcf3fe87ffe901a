#include "shop/register.h"

#include <initializer_list>
#include <string>
#include <utility>

#include "shop/shop_manager.h"

namespace shop {

using platform::FieldReader;

namespace {

void read_shop(Shopmanager& s, const FieldReader& f) {
    f.read("Previous_health", s.Previous_health);
    f.read("Previous_power", s.Previous_power);
    f.read("upgrade_healths", s.upgrade_healths);
    f.read("upgrade_power", s.upgrade_power);
    f.read("Previous_iron", s.Previous_iron);
    f.read("upgrade_iron", s.upgrade_iron);
    f.read("panels", s.panels);
    f.read("Powers", s.Powers);
    f.read("VFXLevelUp", s.VFXLevelUp);
    f.read("BtnUpgrades", s.BtnUpgrades);
    f.read("textAmountPowerups", s.textAmountPowerups);
    f.read("LevelSoldier", s.LevelSoldier);
    f.read("shop", s.shop);
    f.read("BG_mask", s.BG_mask);
    f.read("BG_mask_ironman", s.BG_mask_ironman);
    f.read("Pre_sprite", s.Pre_sprite);
    f.read("up_sprite", s.up_sprite);
    f.read("Panel_ShowByCoin", s.Panel_ShowByCoin);
    f.read("Panel_ShowPowerByCoin", s.Panel_ShowPowerByCoin);
    f.read("coin", s.coin);
    f.read("Gem", s.Gem);
    f.read("powerORCastel", s.powerORCastel);
    f.read("uicoin", s.uicoin);
    f.read("uigem", s.uigem);
    f.read("scrollbarSolders", s.scrollbarSolders);
    f.read("tikupgrade", s.tikupgrade);
    f.read("tikupgradeiroman", s.tikupgradeiroman);
    f.read("spritecoingem", s.spritecoingem);
    f.read("soundui", s.soundui);
    f.read("packforu", s.packforu);
    f.read("Cp_Arrowman", s.Cp_Arrowman);
    f.read("Cp_swordman", s.Cp_swordman);
    f.read("Cp_spearman", s.Cp_spearman);
    f.read("Cp_sheaidman", s.Cp_sheaidman);
    f.read("Cp_havyman", s.Cp_havyman);
    f.read("Cp_Darvenor", s.Cp_Darvenor);
    f.read("Cp_blacksmith", s.Cp_blacksmith);
    f.read("gm_blacksmith", s.gm_blacksmith);
    // The code indexes these by soldier page and power-up index.
    auto at_least = [&f](std::string_view key, size_t size, size_t needed) {
        if (f.has(key) && size < needed)
            f.error(key, "needs at least " + std::to_string(needed) + " entries");
    };
    at_least("panels", s.panels.size(), 2);
    at_least("Powers", s.Powers.size(), 4);
    at_least("textAmountPowerups", s.textAmountPowerups.size(), 4);
    at_least("VFXLevelUp", s.VFXLevelUp.size(), 7);
    at_least("LevelSoldier", s.LevelSoldier.size(), 7);
    at_least("powerORCastel", s.powerORCastel.size(), 2);
    at_least("soundui", s.soundui.size(), 14);
}

}  // namespace

void register_types(platform::SceneTypes& types) {
    const std::string t = "Shopmanager";
    types.behaviour<Shopmanager>(t, read_shop);
    for (auto [name, fn] : std::initializer_list<std::pair<const char*, void (Shopmanager::*)()>>{
             {"back_to_menu", &Shopmanager::back_to_menu},
             {"Btn_ShowPanelByCoin", &Shopmanager::Btn_ShowPanelByCoin},
             {"close_ShowPanelByCoin", &Shopmanager::close_ShowPanelByCoin},
             {"Btn_ShowPanelPowerByCoin", &Shopmanager::Btn_ShowPanelPowerByCoin},
             {"close_ShowPanelPowerByCoin", &Shopmanager::close_ShowPanelPowerByCoin},
             {"darvenorClick", &Shopmanager::darvenorClick},
             {"Upgrade_Soljers", &Shopmanager::Upgrade_Soljers},
             {"Info_Ironman", &Shopmanager::Info_Ironman},
             {"Info_Arrowman", &Shopmanager::Info_Arrowman},
             {"Info_swordman", &Shopmanager::Info_swordman},
             {"Info_spearman", &Shopmanager::Info_spearman},
             {"Info_shiealdman", &Shopmanager::Info_shiealdman},
             {"Info_heavyman", &Shopmanager::Info_heavyman},
             {"Info_Darvenor", &Shopmanager::Info_Darvenor},
             {"CheackAmountPowerUps", &Shopmanager::CheackAmountPowerUps},
             {"Buy_PowerUps", &Shopmanager::Buy_PowerUps},
             {"Close_Powerpanel", &Shopmanager::Close_Powerpanel},
         })
        types.operation<Shopmanager>(t, name, fn);
    for (auto [name, fn] :
         std::initializer_list<std::pair<const char*, void (Shopmanager::*)(int)>>{
             {"show_panels", &Shopmanager::show_panels},
             {"SoundClick", &Shopmanager::SoundClick},
             {"Check_PowerClick", &Shopmanager::Check_PowerClick},
             {"buyCoinAndGem", &Shopmanager::buyCoinAndGem},
         })
        types.operation<Shopmanager>(t, name, fn);
    using ByPath = void (Shopmanager::*)(const std::string&);
    types.operation<Shopmanager>(t, "popupLevelInfo",
                                 static_cast<ByPath>(&Shopmanager::popupLevelInfo));
}

}  // namespace shop
