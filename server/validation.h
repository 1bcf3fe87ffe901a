// Checks on every text a client or the administrator hands the service. Each check returns
// an empty string when the text is acceptable, else a message saying what is wrong.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace backend {

inline constexpr std::size_t custom_id_min_length = 8;
inline constexpr std::size_t custom_id_max_length = 128;
inline constexpr std::size_t display_name_max_chars = 24;
inline constexpr std::size_t data_key_max_bytes = 64;
inline constexpr std::size_t data_value_max_bytes = 1024;

// Well-formed UTF-8: no overlong forms, no surrogates, nothing above U+10FFFF. Appends the
// code points to `out` when it is.
bool decode_utf8(std::string_view text, std::u32string& out);

// 8 to 128 characters from A-Z, a-z, 0-9, '-', '_', '.' and ':'.
std::string check_custom_id(std::string_view id);

// 1 to 24 characters: letters (Latin and Arabic script, Persian included), their combining
// vowel marks (one or two on an Arabic letter, never alone), digits (Western, Arabic-Indic,
// Persian), spaces and the zero-width non-joiner, neither starting nor ending with a space or
// a non-joiner.
std::string check_display_name(std::string_view name);

// A user-data or title-data key: 1 to 64 printable ASCII characters, not starting or ending
// with a space.
std::string check_data_key(std::string_view key);

// A user-data or title-data value: well-formed UTF-8 of at most 1024 bytes without control
// characters.
std::string check_data_value(std::string_view value);

}  // namespace backend
