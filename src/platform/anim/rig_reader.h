// Internal to the rig loader: turns a parsed rig document into a Rig or an error message.
#pragma once

#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>
#include <string_view>

#include "platform/anim/rig.h"

namespace platform {

// On failure returns nothing and sets `error` to "<source>: <field>: <what is wrong>".
std::optional<Rig> read_rig_document(const nlohmann::json& root, std::string_view source,
                                     std::string& error);

}  // namespace platform
