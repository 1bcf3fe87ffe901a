// The engine components scene data can attach, each with its declared fields: the key that
// names the component in an object ("sprite", "box", ...), how it is attached, and which of
// its fields are references read once every object of the scene exists.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/scene_fields.h"

namespace platform {

struct ComponentType {
    std::string key;
    std::vector<FieldDoc> docs;
    // Reports unknown keys, attaches the component(s) and reads the plain values.
    std::function<void(GameObject&, const FieldReader&)> attach;
    // Reads the references (and what depends on them); runs after every object exists.
    std::function<void(GameObject&, const FieldReader&)> link;
};

// In the order they are attached to an object.
const std::vector<ComponentType>& engine_component_types();

// The keys an object itself may have besides its components.
const std::vector<FieldDoc>& object_keys();

}  // namespace platform
