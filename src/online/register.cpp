// Scene-data names of the online behaviour, its fields and its control operations.
#include "online/register.h"

#include "online/backend_manager.h"

namespace online {

void register_types(platform::SceneTypes& types) {
    platform::Fields<backendManager> f;
    SCENE_FIELD(f, Displaynamee);
    SCENE_FIELD(f, panel_displayname);
    SCENE_FIELD(f, packoffone);
    SCENE_FIELD(f, pack_Limited1);
    SCENE_FIELD(f, pack_Limited2);
    SCENE_FIELD(f, popup_packoff);
    auto backend = types.behaviour("backendManager", std::move(f));
    SCENE_OPERATION(backend, SubmitDisplayname);
    SCENE_OPERATION(backend, SendLeaderBoard);
}

}  // namespace online
