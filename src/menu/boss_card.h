// A chapter's boss on the enemies' page: its thumbnail and its card. Until the boss has been met
// (it stood on the field once, or its level was won before that was stored) the thumbnail and
// picture are veiled and the card tells only where it waits; once met, the card lists each of its
// phases, read from the same values the battle's boss uses: the share of health where it begins
// and what it does, each line from the strings file with the boss's own numbers filled in.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/behaviour.h"
#include "platform/object_ref.h"

namespace menu {

class boss_card : public platform::BehaviourOf<boss_card> {
  public:
    int32_t number = 0;  // the chapter it closes
    int32_t level = 0;   // the level it closes
    std::string name_key;
    std::vector<float> thresholds;       // shares of its health, highest first
    std::vector<std::string> abilities;  // one per threshold
    std::string minion_name;             // key of the strings file: the name of what it summons
    int32_t minion_count = 0;
    float charge_seconds = 0;
    float shield_seconds = 0;

    platform::ObjectRef picture;       // the card's picture
    platform::ObjectRef title;         // the card's name
    platform::ObjectRef chapter_line;  // where it waits: its chapter and level
    platform::ObjectRef about;         // the card's opening line, shown once it was met
    platform::ObjectRef phase_row;     // a hidden row (a child "icon" and a child "line"),
                                       // cloned once per phase below the one before
    float row_step = 64;               // canvas units from one phase row to the next
    platform::ObjectRef locked_note;   // shown instead of the phases until it was met
    std::string locked_thumb;          // the thumbnail's picture until then
    std::string locked_picture;        // the card's picture until then

    void on_enable() override;

    bool met() const;
    // The phase rows' lines, in phase order (empty until the page was first shown).
    std::vector<std::string> phase_lines() const;
    // The text of phase `index`, as its row shows it.
    std::string phase_text(size_t index) const;

  private:
    void build_rows();
    void show_state(bool met);

    std::vector<platform::ObjectRef> rows_;
    std::string thumb_sprite_;
    std::string picture_sprite_;
    bool built_ = false;
};

}  // namespace menu
