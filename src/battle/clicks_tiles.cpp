// The lane tiles' small behaviours: the tag of the tile last pressed, the friends' spawner.
#include "battle/clicks_tiles.h"

#include "platform/scene.h"

namespace battle {

void clicks_tiles::awake() {
    if (platform::GameObject* o = scene().find("tiles_friends")) {
        spawn_ = o->get_component<spawn_friend>();
        Spawnfrind = spawn_;
    }
}

void clicks_tiles::on_pointer_down() {
    nametag = object().tag();
}

}  // namespace battle
