// The progress backup as the game sends it, and the transfer code as a player types it: the
// checks the service makes before either reaches the store.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

#include "progress/backup_checksum.h"

namespace backend {

// The game keeps about forty values, and per level its stars, its challenge and its tutorial's
// mark: some 650 after the last level. The body's limit (16 KiB) bounds a backup too.
inline constexpr std::size_t kMaxBackupKeys = 1024;
using ProgressValues = progress::BackupValues;
using progress::backup_checksum;

// `values` as progress: an object of 1 to kMaxBackupKeys keys (each a data key) to 32-bit
// whole numbers. Empty error when it is one.
std::string read_progress(const nlohmann::json& values, ProgressValues& out);

// Transfer codes: 10 symbols of a 32-symbol alphabet without look-alikes (no I, O, 0 or 1),
// 50 bits, shown as two groups of five.
inline constexpr std::size_t kTransferCodeSymbols = 10;
std::string new_transfer_code();
// The code as typed (any case, spaces and dashes anywhere) in its one written form; nullopt
// when it cannot be a code.
std::optional<std::string> normalise_transfer_code(std::string_view typed);

}  // namespace backend
