// The lane tiles' small behaviours: the tag of the tile last pressed, the friends' spawner.
#include "battle/clicks_tiles.h"

#include "platform/scene.h"

namespace battle {

void clicks_tiles::awake() {
    // The tiles are the children of the object that keeps the friends' spawner.
    if (spawn_friend* spawner = object().get_component_in_parent<spawn_friend>()) {
        spawn_ = spawner;
        Spawnfrind = spawn_;
    }
}

void clicks_tiles::on_pointer_down() {
    nametag = object().tag();
}

}  // namespace battle
