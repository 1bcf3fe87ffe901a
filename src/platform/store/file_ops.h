// Small file helpers shared by the store's parts: atomic replacement and putting a bad
// file aside under a name that never overwrites an earlier one.
#pragma once

#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace platform {

// Replaces `target` with `contents` so that a crash leaves either the old or the new file,
// never a mix: a temporary file next to it is written, synced and renamed over it.
// Returns an error message on failure (the target is then untouched).
std::optional<std::string> write_file_atomically(const std::filesystem::path& target,
                                                 std::string_view contents);

// A free name for keeping `file` aside: "<file>.<tag>-YYYYMMDD-HHMMSS", with "-2", "-3"…
// added when needed, such that neither the name nor the name plus any of `companion_suffixes`
// exists yet.
std::filesystem::path unused_aside_name(const std::filesystem::path& file, std::string_view tag,
                                        std::span<const std::string_view> companion_suffixes = {});

// Whether anything (a file, a folder, a dangling link) is at `path`.
bool path_exists(const std::filesystem::path& path);

}  // namespace platform
