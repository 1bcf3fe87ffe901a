// The shared mechanism of the two page carousels: page positions, drags, glides and icons.
#include "menu/page_carousel.h"

#include <algorithm>
#include <cstdlib>

#include "platform/engine.h"
#include "platform/game_object.h"
#include "platform/scene.h"
#include "platform/store/log.h"

namespace menu {

using platform::Vec2;

namespace {

// Moves a scroll view's content so that one page at a time fills the view. start() measures the
// pages and stores, for each, the content position that centres it; drags and buttons then choose
// a page, and update() glides the content towards the stored position. A drag stops a running
// glide, and its release starts a new one. _currentPage names the page being headed for, while the
// icons follow the page nearest to the content's actual position. The order in start() matters,
// since placing a page needs the positions and marking an icon needs the icon list.
float squared_distance(Vec2 a, Vec2 b) {
    const Vec2 d = a - b;
    return d.x * d.x + d.y * d.y;
}

}  // namespace

void PageCarousel::start() {
    _scrollRectComponent = object().get_component<platform::ScrollRect>();
    _scrollRectRect = object().get_component<platform::RectTransform>();
    if (_scrollRectComponent) _container = _scrollRectComponent->content;
    _pageCount = _container ? static_cast<int>(_container->object().child_count()) : 0;
    // Called before the first SetPage(), so a derived class has its partners in place by the time
    // the virtual page calls begin.
    find_partners();

    const bool h = _scrollRectComponent && _scrollRectComponent->horizontal;
    const bool v = _scrollRectComponent && _scrollRectComponent->vertical;
    // Exactly one direction must be enabled; with both or neither the choice is unclear, and
    // horizontal is taken with a warning.
    if (h != v) {
        _horizontal = h;
    } else {
        engine().log().warn(
            "Confusing setting of horizontal/vertical direction. Default set to horizontal.");
        _horizontal = true;
    }

    _lerp = false;
    SetPagePositions();
    SetPage(startingPage);
    InitPageSelection();
    if (_showPageSelection) SetPageSelection(startingPage);

    // The step buttons go through LerpToPage, so they stop at the first and last page.
    if (nextButton)
        if (auto* b = nextButton->get_component<platform::Button>()) {
            // The button can outlive the carousel, so the listener checks a reference before
            // calling back.
            platform::Ref<PageCarousel> self(this);
            b->on_click.add_listener([self] {
                if (self) self->NextScreen();
            });
        }
    if (prevButton)
        if (auto* b = prevButton->get_component<platform::Button>()) {
            platform::Ref<PageCarousel> self(this);
            b->on_click.add_listener([self] {
                if (self) self->PreviousScreen();
            });
        }
}

void PageCarousel::SetPagePositions() {
    _pagePositions.clear();
    if (!_scrollRectRect || !_container) return;
    const int w = static_cast<int>(_scrollRectRect->size().x);
    const int h = static_cast<int>(_scrollRectRect->size().y);
    const int n = _pageCount;
    platform::RectTransform& content = *_container;
    // A quick swipe must be shorter than one page along the scroll direction; on_end_drag()
    // settles longer drags by nearest page.
    _fastSwipeThresholdMaxLimit = _horizontal ? w : h;
    // Pages sit on whole pixels, as the sizes above do: the halves round down on purpose.
    // NOLINTBEGIN(bugprone-integer-division)
    if (_horizontal) {
        content.size_delta = Vec2{static_cast<float>(n * w), 0};
        content.anchored_position = Vec2{static_cast<float>((n * w) / 2), 0};
    } else {
        content.size_delta = Vec2{0, static_cast<float>(n * h)};
        content.anchored_position = Vec2{0, static_cast<float>((n * h) / 2)};
    }
    // Every child of the content is a page, in order, as in a scroll view: the carousel lays out
    // whatever pages its scene gives it, so no page is named.
    int i = 0;
    for (platform::GameObject* page_object : content.object().children()) {
        // For three pages 800 wide the content is 2400 wide and the pages sit at 400 - 1200 + i *
        // 800, that is -800, 0 and 800. Vertical pages run the other way, from the top down: at a
        // height of 600 they sit at 600, 0 and -600.
        const Vec2 page = _horizontal ? Vec2{static_cast<float>(w / 2 - (n * w) / 2 + i * w), 0}
                                      : Vec2{0, static_cast<float>((n * h) / 2 - h / 2 - i * h)};
        // NOLINTEND(bugprone-integer-division)
        if (auto* r = page_object->get_component<platform::RectTransform>())
            r->anchored_position = page;
        // The content must move opposite to a page's offset to centre it, so the example above
        // stores 800, 0 and -800. The entry is added even for a child without a RectTransform, so
        // indexes keep matching page numbers.
        _pagePositions.push_back(Vec2{} - page);
        ++i;
    }
}

int PageCarousel::clamp_page(int index) const {
    // With three pages, 5 becomes 2 and -1 becomes 0; with no pages the result is 0, which is why
    // callers still check the positions list.
    return std::clamp(index, 0, std::max(0, _pageCount - 1));
}

Vec2 PageCarousel::content_position() const {
    return _container ? _container->anchored_position : Vec2{};
}

// Jumps to the page at once, without a glide.
void PageCarousel::SetPage(int aPageIndex) {
    aPageIndex = clamp_page(aPageIndex);
    if (_container && aPageIndex < static_cast<int>(_pagePositions.size()))
        _container->anchored_position = _pagePositions[static_cast<size_t>(aPageIndex)];
    _currentPage = aPageIndex;
}

void PageCarousel::LerpToPage(int aPageIndex) {
    aPageIndex = clamp_page(aPageIndex);
    if (aPageIndex < static_cast<int>(_pagePositions.size())) {
        _lerpTo = _pagePositions[static_cast<size_t>(aPageIndex)];
        _lerp = true;
    }
    // The target counts as current as soon as the glide starts, so a second press on the next
    // button during a glide goes one page further instead of repeating the same target.
    _currentPage = aPageIndex;
}

void PageCarousel::InitPageSelection() {
    _showPageSelection = !unselectedPage.empty() && !selectedPage.empty();
    if (!_showPageSelection) return;
    // Icons are matched to pages by position alone, so a differing count turns them off altogether
    // rather than marking the wrong page.
    if (pageSelectionIcons && static_cast<int>(pageSelectionIcons->child_count()) == _pageCount) {
        // No page has index -1, so the first SetPageSelection() is not mistaken for a repeat and
        // skipped.
        _previousPageSelectionIndex = -1;
        _pageSelectionImages.clear();
        // The icons' children stand for the pages one by one, in the pages' order.
        for (platform::GameObject* icon : pageSelectionIcons->children()) {
            auto* image = icon->get_component<platform::Image>();
            if (!image)
                engine().log().warn("Page selection icon at position " +
                                    std::to_string(_pageSelectionImages.size()) +
                                    " is missing Image component");
            // A missing image is stored as an empty reference to keep later icons aligned with
            // their pages; marking skips it.
            _pageSelectionImages.emplace_back(image);
        }
    } else {
        engine().log().warn(
            "Different count of pages and selection icons - will not show page selection");
        _showPageSelection = false;
    }
}

void PageCarousel::SetPageSelection(int aPageIndex) {
    // Called on each frame of a glide or drag, so it returns early while the page is unchanged and
    // otherwise touches just the old and the new icon.
    if (aPageIndex == _previousPageSelectionIndex) return;
    // Each icon keeps the rectangle the scene gave it: both looks are drawn at that size.
    auto mark = [this](int index, const std::string& sprite) {
        if (index < 0 || index >= static_cast<int>(_pageSelectionImages.size())) return;
        if (platform::Image* image = _pageSelectionImages[static_cast<size_t>(index)].get())
            image->sprite = sprite;
    };
    if (_previousPageSelectionIndex >= 0) mark(_previousPageSelectionIndex, unselectedPage);
    mark(aPageIndex, selectedPage);
    _previousPageSelectionIndex = aPageIndex;
}

int PageCarousel::GetNearestPage() const {
    if (_pagePositions.empty()) return _currentPage;
    const Vec2 here = content_position();
    int nearest = 0;
    float best = squared_distance(here, _pagePositions[0]);
    for (size_t i = 1; i < _pagePositions.size(); ++i) {
        const float d = squared_distance(here, _pagePositions[i]);
        // With positions 800, 0 and -800 and the content at 300, the squared distances are 250000,
        // 90000 and 1210000, so page 1 wins. The strict comparison gives a tie to the earlier
        // page.
        if (d < best) {
            best = d;
            nearest = static_cast<int>(i);
        }
    }
    return nearest;
}

void PageCarousel::NextScreen() {
    LerpToPage(_currentPage + 1);
}
void PageCarousel::PreviousScreen() {
    LerpToPage(_currentPage - 1);
}

void PageCarousel::update() {
    if (!_lerp || !_container) return;
    // Covers a share of the remaining way each frame, so the glide slows as it nears the page. At
    // rate 10 a frame of 0.016 s covers 16 percent; one of 0.2 s would give 2, and the clamp to 1
    // makes it land on the page instead of overshooting.
    const float t = std::clamp(decelerationRate * delta_time(), 0.0f, 1.0f);
    const Vec2 p = _container->anchored_position;
    const Vec2 next = p + (_lerpTo - p) * t;
    _container->anchored_position = next;
    // Shrinking steps would creep towards the target for a long time, so within half a unit (0.25
    // squared) the content snaps onto it. Clearing the velocity keeps leftover scrolling from
    // carrying it off the page again.
    if (squared_distance(next, _lerpTo) < 0.25f) {
        _container->anchored_position = _lerpTo;
        _lerp = false;
        if (_scrollRectComponent) _scrollRectComponent->velocity = Vec2{};
    }
    if (_showPageSelection) SetPageSelection(GetNearestPage());
}

void PageCarousel::on_begin_drag(const platform::PointerEvent&) {
    // Otherwise update() would keep pulling the content towards the old target while the finger
    // moves it.
    _lerp = false;
    _dragging = false;
}

void PageCarousel::on_drag(const platform::PointerEvent&) {
    if (!_dragging) {
        _dragging = true;
        // The swipe's start is taken at the first drag event. Unscaled time keeps the swipe test
        // working when the game clock is slowed or stopped.
        _timeStamp = static_cast<float>(engine().clock().unscaled_time());
        _startPosition = content_position();
    } else if (_showPageSelection) {
        SetPageSelection(GetNearestPage());
    }
}

void PageCarousel::on_end_drag(const platform::PointerEvent&) {
    const Vec2 here = content_position();
    // Positive means towards the next page: the content moves left for horizontal pages and up for
    // vertical ones. From 800 to 650 gives 150; within 0.2 s that passes the default limits of 100
    // units and 0.3 s and turns to the next page, while over 0.5 s it falls back to the nearest
    // page, still the one at 800.
    const float d = _horizontal ? _startPosition.x - here.x : here.y - _startPosition.y;
    const float held = static_cast<float>(engine().clock().unscaled_time()) - _timeStamp;
    const float size = std::abs(d);
    if (held < fastSwipeThresholdTime && size > static_cast<float>(fastSwipeThresholdDistance) &&
        size < static_cast<float>(_fastSwipeThresholdMaxLimit)) {
        if (d > 0)
            NextScreen();
        else
            PreviousScreen();
    } else {
        LerpToPage(GetNearestPage());
    }
    _dragging = false;
}

// Does not go through the virtual LerpToPage(), so derived overrides of it do not run here. An
// index outside the list starts no glide but is still recorded as current, hence the need for
// valid indexes.
void PageCarousel::glide_to(int index) {
    if (index >= 0 && index < static_cast<int>(_pagePositions.size())) {
        _lerpTo = _pagePositions[static_cast<size_t>(index)];
        _lerp = true;
    }
    _currentPage = index;
}

void PageCarousel::btn_upgreade(int index) {
    glide_to(index);
    // Freezes only the player's sideways scrolling; update() sets the position itself, so the
    // glide just started still finishes.
    if (_scrollRectComponent) _scrollRectComponent->horizontal = false;
}

void PageCarousel::btn_back(int index) {
    glide_to(index);
    if (_scrollRectComponent) _scrollRectComponent->horizontal = true;
}

}  // namespace menu
