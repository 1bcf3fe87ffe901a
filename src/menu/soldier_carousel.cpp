// The shop's soldier carousel: focusing a page opens that soldier's card, filled by the shop.
#include <array>

#include "menu/page_carousel.h"
#include "menu/scene_refs.h"
#include "platform/game_object.h"
#include "platform/scene.h"
#include "platform/tweens.h"
#include "shop/shop_manager.h"

namespace menu {

namespace {

// The card operations of the shop by soldier page: 0 blacksmith, then the roster order.
constexpr std::array<void (shop::Shopmanager::*)(), 7> kCardOperations{
    &shop::Shopmanager::Info_Ironman,    &shop::Shopmanager::Info_Arrowman,
    &shop::Shopmanager::Info_swordman,   &shop::Shopmanager::Info_spearman,
    &shop::Shopmanager::Info_shiealdman, &shop::Shopmanager::Info_heavyman,
    &shop::Shopmanager::Info_Darvenor,
};

}  // namespace

void ScrollSnapRect::find_partners() {
    shop = scene().find_object_of_type<shop::Shopmanager>();
}

void ScrollSnapRect::btn_upgreade(int index) {
    PageCarousel::btn_upgreade(index);

    const platform::ObjectRef& card = index == 0 ? bg_info_ironman : bg_info;
    if (card) {
        card->set_active(true);
        // The card slides in from the left edge of its place.
        if (card->get_component<platform::RectTransform>()) {
            platform::tween_anchored_x(*card, -100.4f,
                                       {.duration = 0, .ease = platform::Ease::InOutBounce});
            platform::tween_anchored_x(
                *card, -0.7f,
                {.duration = 1.5f, .delay = 0.1f, .ease = platform::Ease::InOutElastic});
        }
    }

    if (shop && index >= 0 && index < static_cast<int>(kCardOperations.size()))
        (shop.get()->*kCardOperations[static_cast<size_t>(index)])();

    for (const platform::ObjectRef& picture : img) set_shown(picture, false);
    if (index >= 0 && index < static_cast<int>(img.size()))
        set_shown(img[static_cast<size_t>(index)], true);
}

void ScrollSnapRect::btn_back(int index) {
    glide_to(index);
    set_shown(bg_info_ironman, false);
    set_shown(bg_info, false);
    if (_scrollRectComponent) _scrollRectComponent->horizontal = true;
    for (const platform::ObjectRef& picture : img) set_shown(picture, true);
}

}  // namespace menu
