// The level map: one page per chapter of the campaign (content/chapters.json), its levels as
// nodes. A won level shows its flag and best stars, the level the start button plays next
// ("levelG") its marker, and levels past the highest ever reached their lock; the page shows
// the chapter's name and the player's total stars. Tapping a node that is not locked starts
// that level. The page opens on the chapter of "levelG"; buttons or a sideways swipe across the
// page (its object carries a scroll view, which hands it the drags) turn the pages.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/behaviour.h"
#include "platform/input.h"
#include "platform/object_ref.h"
#include "platform/routine.h"
#include "platform/ui.h"
#include "progress/campaign.h"

namespace platform {
class ProgressStore;
}

namespace menu {

// The stars of levels 1 to `last` together, as the map shows them.
int32_t total_stars(const platform::ProgressStore& store, int32_t last);

class level_map : public platform::BehaviourOf<level_map> {
  public:
    // Node i shows the page's (i + 1)-th level; its parts are declared by its `map_node`.
    std::vector<platform::ObjectRef> nodes;
    platform::Ref<platform::Text> chapter_name;
    platform::Ref<platform::Text> total_stars;
    platform::Ref<platform::Text> chapter_panel_title, chapter_panel_text;
    platform::Ref<platform::Image> chapter_panel_art;
    platform::ObjectRef btn_previous, btn_next;
    std::string star_on_sprite, star_off_sprite;
    // A line that tells why a tapped level is locked; its text is on its first child.
    platform::ObjectRef locked_hint;

    void awake() override;
    void on_enable() override;
    void on_end_drag(const platform::PointerEvent& e) override;

    void next_page();
    void previous_page();
    // Starts the level of node `index` of the page shown; a locked one says why instead.
    void play_node(int32_t index);

    int page() const { return page_; }
    int page_count() const { return static_cast<int>(chapters_.size()); }

  private:
    void show_page(int page);
    void tell_locked(int32_t level);
    platform::Routine hide_hint(int shown);
    int levels_in_build() const;
    int32_t reached() const;

    std::vector<progress::Chapter> chapters_;
    int page_ = 0;
    int hints_shown_ = 0;
};

}  // namespace menu
