// The shop's soldier carousel: focusing a page opens that soldier's card, filled by the shop.
#include "menu/page_carousel.h"
#include "menu/scene_refs.h"
#include "menu/shop_link.h"
#include "platform/game_object.h"
#include "platform/scene.h"
#include "platform/tweens.h"

namespace menu {

// Opens and closes a soldier's card in the shop carousel. find_partners looks up the scene's
// ShopLink, which btn_upgreade later asks to fill the card. Opening shows one card and leaves one
// picture visible; btn_back hides both cards, shows the pictures again and allows sideways
// scrolling.
void ScrollSnapRect::find_partners() {
    shop = scene().find_object_of_type<ShopLink>();
}

void ScrollSnapRect::btn_upgreade(int index) {
    PageCarousel::btn_upgreade(index);

    const platform::ObjectRef& card = index == 0 ? bg_info_ironman : bg_info;
    if (card) {
        card->set_active(true);
        // The card slides in from the left edge of its place.
        if (card->get_component<platform::RectTransform>()) {
            // A tween of zero duration sets the starting place; the second one waits 0.1 seconds
            // and runs 1.5.
            platform::tween_anchored_x(*card, -100.4f,
                                       {.duration = 0, .ease = platform::Ease::InOutBounce});
            platform::tween_anchored_x(
                *card, -0.7f,
                {.duration = 1.5f, .delay = 0.1f, .ease = platform::Ease::InOutElastic});
        }
    }

    if (shop) shop->show_soldier_card(index);

    for (const platform::ObjectRef& picture : img) set_shown(picture, false);
    // An index outside the list leaves all pictures hidden.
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
