// The path of a picture under assets/, held by renderers that the battle clones many times a
// second (every arrow shot copies its sprite). Its characters live in the engine's pool, so a
// copy made while a battle runs costs no heap allocation, even for paths too long for the
// string's own inline buffer. It compares and views like a std::string and takes one by
// assignment.
#pragma once

#include <string>

#include "platform/pool.h"

namespace platform {

using AssetPath = std::basic_string<char, std::char_traits<char>, pool::Allocator<char>>;

}  // namespace platform
