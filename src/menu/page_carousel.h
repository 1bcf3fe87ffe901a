// Page carousels: a scroll view whose content children are full-size pages that snap into place
// after a drag, glide one page on a quick swipe, and can be focused on one page by its buttons.
//
// `ScrollSnapRect` is the shop's soldier carousel (focusing opens the soldier's card through the
// shop); `swapScroll` shows the current page's part large and the others small.
#pragma once

#include <string>
#include <vector>

#include "platform/behaviour.h"
#include "platform/math.h"
#include "platform/object_ref.h"
#include "platform/ui.h"

namespace menu {

class ShopLink;

class PageCarousel : public platform::Behaviour {
  public:
    // Set in the scene data.
    int startingPage = 0;
    float fastSwipeThresholdTime = 0.3f;   // unscaled seconds
    int fastSwipeThresholdDistance = 100;  // interface units
    float decelerationRate = 10;
    platform::ObjectRef prevButton;
    platform::ObjectRef nextButton;
    std::string unselectedPage;
    std::string selectedPage;
    platform::ObjectRef pageSelectionIcons;

    // Filled by the carousel.
    int _fastSwipeThresholdMaxLimit = 0;
    platform::Ref<platform::ScrollRect> _scrollRectComponent;
    platform::Ref<platform::RectTransform> _scrollRectRect;
    platform::Ref<platform::RectTransform> _container;
    bool _horizontal = true;
    int _pageCount = 0;
    int _currentPage = 0;
    bool _lerp = false;
    platform::Vec2 _lerpTo{};
    std::vector<platform::Vec2> _pagePositions;
    bool _dragging = false;
    float _timeStamp = 0;
    platform::Vec2 _startPosition{};
    bool _showPageSelection = false;
    int _previousPageSelectionIndex = -1;
    std::vector<platform::Ref<platform::Image>> _pageSelectionImages;

    void start() override;
    void update() override;
    void on_begin_drag(const platform::PointerEvent& e) override;
    void on_drag(const platform::PointerEvent& e) override;
    void on_end_drag(const platform::PointerEvent& e) override;

    // Buttons on the pages: focus one page (glide there, freeze horizontal scrolling) and release.
    virtual void btn_upgreade(int index);
    virtual void btn_back(int index);

    int current_page() const { return _currentPage; }

  protected:
    virtual void find_partners() {}
    void SetPagePositions();
    virtual void SetPage(int aPageIndex);
    virtual void LerpToPage(int aPageIndex);
    void InitPageSelection();
    void SetPageSelection(int aPageIndex);
    int GetNearestPage() const;
    void NextScreen();
    void PreviousScreen();
    // Starts a glide to a page without clamping; the page buttons pass valid indexes.
    void glide_to(int index);
    int clamp_page(int index) const;
    platform::Vec2 content_position() const;
};

class ScrollSnapRect : public platform::ComponentOf<ScrollSnapRect, PageCarousel> {
  public:
    platform::ObjectRef bg_info;           // the soldier card
    platform::ObjectRef bg_info_ironman;   // the blacksmith card
    std::vector<platform::ObjectRef> img;  // one picture per page
    platform::Ref<ShopLink> shop;

    void btn_upgreade(int index) override;
    void btn_back(int index) override;

  protected:
    void find_partners() override;
};

class swapScroll : public platform::ComponentOf<swapScroll, PageCarousel> {
  public:
    std::vector<platform::ObjectRef> Parts;  // one per page
    platform::Vec3 scale{1, 1, 1};           // the current page's part

  protected:
    void SetPage(int aPageIndex) override;
    void LerpToPage(int aPageIndex) override;
};

}  // namespace menu
