// Random identifiers and one-way hashes for the service: session tickets, player ids and the
// stored forms of tickets and custom identifiers.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace backend {

// `bytes` bytes from the kernel's random source, as lowercase hexadecimal (2 * bytes
// characters). Aborts when the kernel cannot supply randomness: nothing safe can go on then.
std::string random_hex(std::size_t bytes);

// SHA-256 of `text`, as 64 lowercase hexadecimal characters.
std::string sha256_hex(std::string_view text);

// Whether `text` is exactly `length` lowercase hexadecimal characters.
bool is_lower_hex(std::string_view text, std::size_t length);

}  // namespace backend
