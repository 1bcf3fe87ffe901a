// What a progress backup holds: every stored value but those that belong to this phone alone,
// the daily run it keeps until it is sent (a record of up to 10 KiB, kept four bytes a value: up
// to 2,560 values, more than a backup may carry, and of no use on another phone).
#pragma once

#include <string_view>

#include "progress/backup_checksum.h"

namespace progress {

inline constexpr std::string_view kKeptDailyRunPrefix = "DailyRun_";
inline constexpr std::string_view kUnsentDailyRun = "UnsentRecord_DailyRun";

inline bool is_device_local_key(std::string_view key) {
    return key.starts_with(kKeptDailyRunPrefix) || key == kUnsentDailyRun;
}

// `all`: pairs of a key and its value, as the progress store holds them.
template <class Values>
BackupValues backup_values(const Values& all) {
    BackupValues out;
    for (const auto& [key, value] : all)
        if (!is_device_local_key(key)) out.emplace(key, value);
    return out;
}

}  // namespace progress
