// One level's node on the map: the parts the map shows or hides for it, declared so the loader
// checks them and the map never looks a part up by its name.
#pragma once

#include <vector>

#include "platform/behaviour.h"
#include "platform/object_ref.h"
#include "platform/ui.h"

namespace menu {

class map_node : public platform::BehaviourOf<map_node> {
  public:
    platform::Ref<platform::Text> number;
    platform::ObjectRef won, next, locked;
    // The ribbon of stars, and its stars from the first earned to the third.
    platform::ObjectRef stars;
    std::vector<platform::Ref<platform::Image>> star_images;
};

}  // namespace menu
