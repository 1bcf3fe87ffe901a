// The version of the battle content a record was made with: a hash of the level scene and the
// unit templates, and of the rules' own number (raised whenever battle code changes what a
// battle does). A record of another version would replay into another battle, so the service
// refuses it.
#pragma once

#include <cstdint>
#include <filesystem>

namespace daily {

inline constexpr uint32_t kRulesVersion = 3;

// 0 when the content cannot be read.
uint32_t content_version(const std::filesystem::path& content_dir);

}  // namespace daily
