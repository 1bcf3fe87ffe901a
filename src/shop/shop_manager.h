// The shop screen of the menu scene: coin and gem totals, tab panels, the soldier and
// blacksmith upgrades (upgrades.cpp), the power-up shop (power_shop.cpp) and the currency
// packs (currency_packs.cpp). It lives on an object that stays shown while the screen is
// hidden, so that the main menu can use its sound bank.
#pragma once

#include <string>
#include <vector>

#include "menu/shop_link.h"
#include "platform/behaviour.h"
#include "platform/object_ref.h"
#include "platform/routine.h"
#include "platform/ui.h"

namespace platform {
class AudioSource;
}
namespace menu {
class ScrollSnapRect;
}
namespace online {
class backendManager;
}

namespace shop {

// What a purchase or an upgrade did. Only Bought changes the store; AtLast also answers an item
// or page the shop does not sell.
enum class ShopResult { Bought, ShortOfCoins, ShortOfGems, AtLast };

class Shopmanager : public platform::ComponentOf<Shopmanager, menu::ShopLink> {
  public:
    int Pre_health = 0;
    int Pre_power = 0;
    int up_healths = 0;
    int up_power = 0;
    platform::Ref<platform::Text> Previous_health, Previous_power, upgrade_healths, upgrade_power;
    platform::Ref<platform::Text> Previous_iron, upgrade_iron;
    int Pre_iron = 0;
    int up_iron = 0;
    std::vector<platform::ObjectRef> panels;      // entry 1 is the power-up panel
    std::vector<platform::ObjectRef> Powers;      // fire, arrow volley, horse, castle
    std::vector<platform::ObjectRef> VFXLevelUp;  // one level-up effect per soldier page
    platform::ObjectRef BtnUpgrades;              // the soldier card's upgrade button
    std::vector<platform::Ref<platform::Text>> textAmountPowerups;
    std::vector<platform::Ref<platform::Text>> LevelSoldier;
    platform::ObjectRef shop;
    platform::ObjectRef BG_mask, BG_mask_ironman;
    platform::Ref<menu::ScrollSnapRect> SR;
    std::string Pre_sprite, up_sprite;
    platform::ObjectRef Panel_ShowByCoin;
    platform::ObjectRef Panel_ShowPowerByCoin;
    int indexpower = 0;
    std::string coin, Gem;
    std::vector<platform::ObjectRef> powerORCastel;  // 0 power-up part, 1 castle part
    platform::Ref<platform::Text> uicoin, uigem;
    platform::ObjectRef scrollbarSolders;
    platform::ObjectRef tikupgrade, tikupgradeiroman;
    platform::Ref<platform::Image> spritecoingem;
    std::vector<std::string> soundui;
    platform::Ref<platform::AudioSource> source;
    platform::ObjectRef packforu;
    // The two pop-ups' price labels, the power-up pop-up's currency icon, and the buttons whose
    // picture turns at the last upgrade.
    platform::Ref<platform::Text> txtCustcoin, txtCountCoinpower;
    platform::ObjectRef spritecoinandgem2;
    platform::ObjectRef btn_castelup, btn_Upgradeironman;
    int Cp_Arrowman = 0, Cp_swordman = 0, Cp_spearman = 0, Cp_sheaidman = 0, Cp_havyman = 0,
        Cp_Darvenor = 0;
    int Cp_blacksmith = 0, gm_blacksmith = 0;
    bool needcoin = false, needgem = false;
    int Cp_Fire = 0;
    int gem_powerArrow = 0, gem_powerHours = 0, gem_powerCastel = 0;
    platform::Ref<online::backendManager> backendManager;

    void start() override;

    // Screen (shop_screen.cpp).
    void show_panels(int num);
    void back_to_menu();
    void SoundClick(int num) override;
    void popupLevelInfo(const platform::ObjectRef& popup);
    // The same, for a pop-up named in scene data by its path.
    void popupLevelInfo(const std::string& popup);
    void Btn_ShowPanelByCoin();
    void close_ShowPanelByCoin();
    void Btn_ShowPanelPowerByCoin();
    void close_ShowPanelPowerByCoin();
    void darvenorClick();

    // Soldier and blacksmith upgrades (upgrades.cpp). upgrade() raises soldier page `page`
    // (0 the blacksmith) one level for the price of its level; Upgrade_Soljers() does it for the
    // carousel's page and shows the result.
    [[nodiscard]] ShopResult upgrade(int page);
    void Upgrade_Soljers();
    void Info_Ironman();
    void Info_Arrowman();
    void Info_swordman();
    void Info_spearman();
    void Info_shiealdman();
    void Info_heavyman();
    void Info_Darvenor();
    // The Info_ operation of soldier page `page`; pages out of range open nothing.
    void show_soldier_card(int page) override;

    // Power-up shop (power_shop.cpp). buy_power() buys one of item `index` (0 fire, 1 arrow
    // volley, 2 horse, 3 castle upgrade); Buy_PowerUps() does it for the item whose pop-up is
    // open and shows the result.
    [[nodiscard]] ShopResult buy_power(int index);
    void CheackAmountPowerUps() override;
    void Check_PowerClick(int index);
    void Buy_PowerUps();
    void Close_Powerpanel();

    // Currency packs (currency_packs.cpp).
    void buyCoinAndGem(int num);

    // The exchange of coins for gems (gem_exchange.cpp): exchange_coins() makes one exchange;
    // Exchange_Coins() does it for the exchange card's button and shows the result.
    [[nodiscard]] ShopResult exchange_coins();
    void Exchange_Coins();

  private:
    void UpdatecoinsUi();
    platform::Routine closebgshop(platform::ObjectRef popup);
    void Levelsoldires();
    void LockSolders();
    void managerCoinUpgradSolders();
    void Show_VFX();
    platform::Routine DisableVFX();
    void managercoinUpgradePowers();
    void info_fighter(int page);
    int& fighter_price(int page);
    int carousel_page();
    void play_short_of_coins();
    // The ring of a purchase and the buzz of a refusal, over what the bank plays.
    void play_purchase();
    void play_refusal();
    void play_short_of_gems();
    // Plays the refusal of an answer short of coins or gems; false only for Bought.
    bool refused(ShopResult answer);
};

// Locks every object under `root` (itself included) named exactly `item_name`, among the shown
// ones only unless `include_hidden`: its button (on the item itself, or with `button_in_child` on
// its first child that has one) takes no presses and its child "lock", the marker, is shown.
void lock_items(platform::GameObject& root, std::string_view item_name, bool button_in_child,
                bool include_hidden);

}  // namespace shop
