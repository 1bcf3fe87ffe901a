// What the service keeps for moving a player's progress: one backup of the game's progress per
// player, replaced whole by each save, and one transfer code per player that lets a new device
// take the account over. Both stores (SQLite, PostgreSQL) implement it as part of PlayerStore.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "platform/data/result.h"

namespace backend {

// A store call's value, or the error that kept it from being read or written.
template <class T>
using StoreResult = platform::Result<T>;
struct StoreStatus;

struct Backup {
    std::int64_t version = 0;  // 1 for the first save of the player, then one more per save
    std::string checksum;      // the game's check over `values`, verified before it is stored
    std::string values;        // the progress as a JSON object of key to whole number
    std::int64_t saved_at = 0;
};

enum class TransferResult { moved, no_such_code };

struct TransferRequest {
    std::string code_hash;           // the code's SHA-256; the code itself is never stored
    std::string new_custom_id_hash;  // the device that takes the account over
    std::int64_t now = 0;
};

class BackupStore {
  public:
    virtual ~BackupStore() = default;

    // Stores `checksum` and `values` as the player's backup, replacing the one before whole;
    // the version stored (one more than the last) comes back.
    virtual StoreResult<std::int64_t> save_backup(std::string_view player_id,
                                                  std::string_view checksum,
                                                  std::string_view values, std::int64_t now) = 0;
    virtual StoreResult<std::optional<Backup>> backup(std::string_view player_id) = 0;

    // Makes `code_hash` the player's one transfer code until `expires_at`, replacing any other.
    virtual StoreStatus set_transfer_code(std::string_view player_id, std::string_view code_hash,
                                          std::int64_t expires_at) = 0;
    // At once: takes the code (it works only once), gives its account to the new device's
    // identifier (an account that device had is set aside, kept but no longer reachable), and
    // ends every session of the account, so the old device's ticket stops working. The moved
    // player's id comes back; no_such_code for a code unknown, used or expired.
    virtual StoreResult<std::pair<TransferResult, std::string>> redeem_transfer_code(
        const TransferRequest& request) = 0;
};

}  // namespace backend
