// The check over a progress backup that the game and the service both compute: the game before
// it sends and after it restores, the service when it receives, so a backup changed anywhere on
// the way is refused. It is part of the wire format: changing it breaks kept backups.
#pragma once

#include <cstdint>
#include <cstdio>
#include <functional>
#include <map>
#include <string>
#include <string_view>

namespace progress {

using BackupValues = std::map<std::string, std::int32_t, std::less<>>;

// FNV-1a (64 bits) over "key=value\n" for each key in byte order, as 16 lower-case hex digits.
inline std::string backup_checksum(const BackupValues& values) {
    std::uint64_t h = 0xcbf29ce484222325ull;
    const auto add = [&h](std::string_view text) {
        for (const char c : text) h = (h ^ static_cast<unsigned char>(c)) * 0x100000001b3ull;
    };
    for (const auto& [key, value] : values) {
        add(key);
        add("=");
        add(std::to_string(value));
        add("\n");
    }
    char hex[17];
    std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(h));
    return hex;
}

}  // namespace progress
