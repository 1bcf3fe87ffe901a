// A page carousel whose current page shows its part large and the other pages small.
#include "menu/page_carousel.h"
#include "platform/game_object.h"
#include "platform/tweens.h"

namespace menu {

namespace {

// The x and y factors differ, so a small part is also reshaped, not just shrunk.
constexpr platform::Vec3 kSmallPart{0.2998354f, 0.1739611f, 0};

}  // namespace

// The part to enlarge follows `_currentPage`, read after the base call, and not `aPageIndex`.
// Pages beyond the end of `Parts` simply have no part to scale.
void swapScroll::SetPage(int aPageIndex) {
    PageCarousel::SetPage(aPageIndex);
    if (_currentPage >= 0 && _currentPage < static_cast<int>(Parts.size()))
        if (platform::GameObject* part = Parts[static_cast<size_t>(_currentPage)].get())
            platform::tween_scale(*part, scale,
                                  {.duration = 0.25f, .ease = platform::Ease::OutElastic});
}

// The small tween goes to every part that is set, the current one included, so the large tween has
// to be started after the loop.
void swapScroll::LerpToPage(int aPageIndex) {
    PageCarousel::LerpToPage(aPageIndex);
    for (const platform::ObjectRef& p : Parts)
        if (platform::GameObject* part = p.get())
            platform::tween_scale(*part, kSmallPart,
                                  {.duration = 0.01f, .ease = platform::Ease::InElastic});
    if (_currentPage >= 0 && _currentPage < static_cast<int>(Parts.size()))
        if (platform::GameObject* part = Parts[static_cast<size_t>(_currentPage)].get())
            platform::tween_scale(*part, scale,
                                  {.duration = 0.25f, .ease = platform::Ease::OutElastic});
}

}  // namespace menu
