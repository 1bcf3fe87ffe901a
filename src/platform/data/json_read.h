// Reading JSON content files without trusting them: a nesting limit checked while parsing (so a
// file nested 100,000 deep is refused, not walked), numbers out of range refused, every failure
// a message that names the file. Nothing here throws.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

#include "platform/data/result.h"

namespace platform {

// Deeper than any content file needs, shallow enough for every recursive walk over a document.
inline constexpr int kMaxJsonDepth = 64;
// No content file comes near this; a larger one is refused before it is read.
inline constexpr std::uintmax_t kMaxJsonFileBytes = 32u * 1024u * 1024u;

using JsonRead = Result<nlohmann::json>;

// Parses `text`; errors start with `source`.
[[nodiscard]] JsonRead parse_json(std::string_view text, std::string_view source);
// Reads and parses a file; errors name `source` (the name the player sees) rather than `file`.
[[nodiscard]] JsonRead read_json_file(const std::filesystem::path& file, std::string_view source);

// Checked conversions of a JSON number: nothing when `value` is no number or out of range.
[[nodiscard]] std::optional<float> json_float(const nlohmann::json& value);
[[nodiscard]] std::optional<int32_t> json_int32(const nlohmann::json& value);

// A JSON value as short text for error messages; never throws on bad UTF-8.
std::string json_excerpt(const nlohmann::json& value);
// Text from a content file in quotes for an error message, cut to its first 40 bytes (at a
// character boundary) so that a name a megabyte long makes a line, not a megabyte of log.
std::string quote_excerpt(std::string_view text);
inline constexpr std::size_t kMaxQuotedBytes = 40;
// "0.05 to 20" with each bound as short as it reads, for range errors and their documentation.
std::string range_text(double min, double max);

}  // namespace platform
