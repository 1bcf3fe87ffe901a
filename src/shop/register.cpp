// The shop's behaviour type, "Shopmanager", with its declared fields and operations.
#include "shop/register.h"

#include <string>

#include "shop/earned_packs.h"
#include "shop/shop_manager.h"

namespace shop {

using platform::FieldReader;
using platform::Fields;

namespace {

Fields<Shopmanager> shop_fields() {
    Fields<Shopmanager> f;
    SCENE_FIELD(f, Previous_health);
    SCENE_FIELD(f, Previous_power);
    SCENE_FIELD(f, upgrade_healths);
    SCENE_FIELD(f, upgrade_power);
    SCENE_FIELD(f, Previous_iron);
    SCENE_FIELD(f, upgrade_iron);
    SCENE_FIELD(f, panels);
    SCENE_FIELD(f, Powers);
    SCENE_FIELD(f, VFXLevelUp);
    SCENE_FIELD(f, BtnUpgrades);
    SCENE_FIELD(f, textAmountPowerups);
    SCENE_FIELD(f, LevelSoldier);
    SCENE_FIELD(f, shop);
    SCENE_FIELD(f, BG_mask);
    SCENE_FIELD(f, BG_mask_ironman);
    SCENE_FIELD(f, Pre_sprite);
    SCENE_FIELD(f, up_sprite);
    SCENE_FIELD(f, Panel_ShowByCoin);
    SCENE_FIELD(f, Panel_ShowPowerByCoin);
    SCENE_FIELD(f, coin);
    SCENE_FIELD(f, Gem);
    SCENE_FIELD(f, powerORCastel);
    SCENE_FIELD(f, uicoin);
    SCENE_FIELD(f, uigem);
    SCENE_FIELD(f, scrollbarSolders);
    SCENE_FIELD(f, tikupgrade);
    SCENE_FIELD(f, tikupgradeiroman);
    SCENE_FIELD(f, spritecoingem);
    SCENE_FIELD(f, soundui);
    SCENE_FIELD(f, packforu);
    SCENE_FIELD(f, txtCustcoin);
    SCENE_FIELD(f, txtCountCoinpower);
    SCENE_FIELD(f, spritecoinandgem2);
    SCENE_FIELD(f, btn_castelup);
    SCENE_FIELD(f, btn_Upgradeironman);
    SCENE_FIELD(f, Cp_Arrowman);
    SCENE_FIELD(f, Cp_swordman);
    SCENE_FIELD(f, Cp_spearman);
    SCENE_FIELD(f, Cp_sheaidman);
    SCENE_FIELD(f, Cp_havyman);
    SCENE_FIELD(f, Cp_Darvenor);
    SCENE_FIELD(f, Cp_blacksmith);
    SCENE_FIELD(f, gm_blacksmith);
    // The code indexes these by soldier page and power-up index.
    f.check([](Shopmanager& s, const FieldReader& r) {
        // A list is checked only when the scene data names its key, so a list that is left out
        // passes with no entries, and code that indexes it must still test its size. A soundui
        // list written with 13 entries is reported as needing at least 14. A key that differs from
        // the one in the scene data makes has() false, and the check then passes in silence.
        auto at_least = [&r](std::string_view key, size_t size, size_t needed) {
            if (r.has(key) && size < needed)
                r.error(key, "needs at least " + std::to_string(needed) + " entries");
        };
        // Two entries, because show_panels() treats index 1 as the power-up panel.
        at_least("panels", s.panels.size(), 2);
        at_least("Powers", s.Powers.size(), 4);
        at_least("textAmountPowerups", s.textAmountPowerups.size(), 4);
        // Seven matches kPages in upgrades.cpp: page 0 is the blacksmith and pages 1 to 6 are the
        // fighters. A new page needs this number and the next one raised too.
        at_least("VFXLevelUp", s.VFXLevelUp.size(), 7);
        at_least("LevelSoldier", s.LevelSoldier.size(), 7);
        at_least("powerORCastel", s.powerORCastel.size(), 2);
        // The highest sound index asked for by the shop's own code here is 13, the top of the
        // range darvenorClick() draws from, hence 14 entries.
        at_least("soundui", s.soundui.size(), 14);
    });
    return f;
}

}  // namespace

// Two behaviour types are registered, each with its field list first and its operations added to
// the handle that behaviour() returns. An operation missing from these lists is not registered for
// scene data, even if it is public in the class.
void register_types(platform::SceneTypes& types) {
    auto shop = types.behaviour("Shopmanager", shop_fields());
    SCENE_OPERATION(shop, back_to_menu);
    SCENE_OPERATION(shop, Btn_ShowPanelByCoin);
    SCENE_OPERATION(shop, close_ShowPanelByCoin);
    SCENE_OPERATION(shop, Btn_ShowPanelPowerByCoin);
    SCENE_OPERATION(shop, close_ShowPanelPowerByCoin);
    SCENE_OPERATION(shop, darvenorClick);
    SCENE_OPERATION(shop, Upgrade_Soljers);
    SCENE_OPERATION(shop, Info_Ironman);
    SCENE_OPERATION(shop, Info_Arrowman);
    SCENE_OPERATION(shop, Info_swordman);
    SCENE_OPERATION(shop, Info_spearman);
    SCENE_OPERATION(shop, Info_shiealdman);
    SCENE_OPERATION(shop, Info_heavyman);
    SCENE_OPERATION(shop, Info_Darvenor);
    SCENE_OPERATION(shop, CheackAmountPowerUps);
    SCENE_OPERATION(shop, Buy_PowerUps);
    SCENE_OPERATION(shop, Close_Powerpanel);
    SCENE_OPERATION(shop, show_panels);
    SCENE_OPERATION(shop, SoundClick);
    SCENE_OPERATION(shop, Check_PowerClick);
    SCENE_OPERATION(shop, buyCoinAndGem);
    SCENE_OPERATION(shop, Exchange_Coins);
    using ByPath = void (Shopmanager::*)(const std::string&);
    // popupLevelInfo is overloaded, so its address alone is ambiguous. The cast picks the overload
    // that takes a path, since scene data can give a string but not a live object reference.
    shop.operation("popupLevelInfo", static_cast<ByPath>(&Shopmanager::popupLevelInfo));
    Fields<earned_packs> packs;
    SCENE_FIELD(packs, packs);
    // The list is moved into the registration, so packs must not be used after this line.
    auto earned = types.behaviour("earned_packs", std::move(packs));
    SCENE_OPERATION(earned, take);
}

}  // namespace shop
