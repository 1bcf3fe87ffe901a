// Rig lookups and loading a .rig.json file from disk or from text.
#include "platform/anim/rig.h"

#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "platform/anim/rig_reader.h"
#include "platform/data/json_read.h"

namespace platform {
namespace {

// A rig is a few kilobytes; anything far larger is not a rig.
constexpr std::uintmax_t kMaxRigFileBytes = 16u << 20;

}  // namespace

const Animation* Rig::find_animation(std::string_view animation) const {
    for (const Animation& a : animations) {
        if (a.name == animation) return &a;
    }
    return nullptr;
}

int Rig::find_bone(std::string_view bone) const {
    for (size_t i = 0; i < bones.size(); ++i) {
        if (bones[i].name == bone) return static_cast<int>(i);
    }
    return -1;
}

int Rig::find_part(std::string_view part) const {
    for (size_t i = 0; i < parts.size(); ++i) {
        if (parts[i].name == part) return static_cast<int>(i);
    }
    return -1;
}

RigLoadResult parse_rig(std::string_view json_text, std::string_view source) {
    // A number beyond double's range ("1e400") is refused here like any other syntax error.
    JsonRead read = parse_json(json_text, source);
    if (!read.ok()) return {{}, read.error};
    std::string error;
    std::optional<Rig> rig = read_rig_document(read.value, source, error);
    if (!rig) return {{}, error.empty() ? std::string(source) + ": not a rig" : std::move(error)};
    return {std::move(*rig), {}};
}

RigLoadResult load_rig(const std::filesystem::path& file) {
    const std::string source = file.generic_string();
    std::error_code ec;
    const std::uintmax_t size = std::filesystem::file_size(file, ec);
    if (ec) return {{}, source + ": cannot read the file (" + ec.message() + ")"};
    if (size > kMaxRigFileBytes) return {{}, source + ": file is too large for a rig"};
    std::ifstream in(file, std::ios::binary);
    if (!in) return {{}, source + ": cannot open the file"};
    std::ostringstream text;
    text << in.rdbuf();
    if (in.bad()) return {{}, source + ": cannot read the file"};
    return parse_rig(text.str(), source);
}

}  // namespace platform
