// The service's storage, as the operations the service needs. The SQLite store (one file, one
// machine) and the PostgreSQL store (one database for many service instances) implement it.
// Every method may be called from several request threads at once, and no method keeps state
// in the process that another instance on the same database would need.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "server/backup_store.h"

namespace backend {

// The outcome of a store call: empty `error` on success.
struct [[nodiscard]] StoreStatus {
    std::string error;
    bool ok() const { return error.empty(); }
};

template <class T>
StoreResult<T> store_failure(const std::string& message) {
    return StoreResult<T>{.value = T{}, .error = message};
}

struct PlayerProfile {
    std::string player_id;
    std::string display_name;     // empty until one is set
    std::int64_t created_at = 0;  // seconds since the epoch
    std::int64_t last_login_at = 0;
};

struct LoginRequest {
    std::string
        custom_id_hash;  // the custom identifier's SHA-256; the identifier itself is never stored
    bool create_account = true;
    std::string new_player_id;  // used when the account is created
    std::string ticket_hash;    // the new session's ticket, hashed
    std::int64_t now = 0;
    std::int64_t ticket_expires_at = 0;
};

enum class LoginStatus { found, created, not_found };

struct [[nodiscard]] LoginOutcome {
    LoginStatus status = LoginStatus::not_found;
    PlayerProfile profile;  // set unless not_found
};

struct Session {
    std::string player_id;
    std::int64_t expires_at = 0;
};

struct StatisticValue {
    std::string name;
    std::int32_t value = 0;
};

enum class UserDataWrite { written, too_many_keys };

struct LeaderboardEntry {
    int position = 0;  // 1 for the highest value
    std::string player_id;
    std::string display_name;
    std::int32_t value = 0;
};

struct PlayerDetails {
    PlayerProfile profile;
    std::vector<StatisticValue> statistics;
    std::map<std::string, std::string> user_data;
};

using TextMap = std::map<std::string, std::string>;

class PlayerStore : public BackupStore {
  public:
    ~PlayerStore() override = default;

    // Finds the account of `custom_id_hash` (creating it when allowed), records the login and
    // the new session, and drops that player's expired sessions, all at once.
    virtual StoreResult<LoginOutcome> login(const LoginRequest& request) = 0;
    // The same, but `done` may run later on another thread, after the commit. The arguments
    // are taken by value for stores that keep them past the call; this one answers at once.
    virtual void login_later(LoginRequest request,
                             std::function<void(StoreResult<LoginOutcome>)> done) {
        const LoginRequest kept = std::move(request);
        const auto answer = std::move(done);
        answer(login(kept));
    }
    // The session of a hashed ticket, expired or not; nullopt when there is none.
    virtual StoreResult<std::optional<Session>> find_session(std::string_view ticket_hash) = 0;

    virtual StoreStatus set_display_name(std::string_view player_id, std::string_view name) = 0;
    // Each statistic takes the new value, whether higher or lower.
    virtual StoreStatus set_statistics(std::string_view player_id,
                                       const std::vector<StatisticValue>& values,
                                       std::int64_t now) = 0;
    // The same, but it may return before the write is done: `done` runs once it is (perhaps on
    // another thread), so the caller's thread need not wait for the commit.
    // By value: a store that writes on another thread takes them there.
    virtual void set_statistics_later(std::string player_id, std::vector<StatisticValue> values,
                                      std::int64_t now, std::function<void(StoreStatus)> done) {
        const std::string player = std::move(player_id);
        const std::vector<StatisticValue> kept = std::move(values);
        const auto answer = std::move(done);
        answer(set_statistics(player, kept, now));
    }
    // Raises the statistic to `value` when that is higher than the player's (or they have none)
    // and, in the same commit, writes `with` to their user data unless they would then hold
    // more than `max_keys` keys; a lower or equal value changes nothing. One conditional
    // write, so two at once for one player keep the higher. The player's value after it.
    virtual StoreResult<std::int32_t> raise_statistic(std::string_view player_id,
                                                      const StatisticValue& value,
                                                      const TextMap& with, std::size_t max_keys,
                                                      std::int64_t now) = 0;
    // Writes every entry, or none when the player would then hold more than `max_keys` keys.
    virtual StoreResult<UserDataWrite> set_user_data(std::string_view player_id,
                                                     const TextMap& entries, std::size_t max_keys,
                                                     std::int64_t now) = 0;

    virtual StoreResult<TextMap> title_data() = 0;
    virtual StoreStatus set_title_data(std::string_view key, std::string_view value,
                                       std::int64_t now) = 0;
    // True when the key was there.
    virtual StoreResult<bool> remove_title_data(std::string_view key) = 0;

    // Highest value first; equal values in the order they were reached. The cost grows with
    // `start + count`, which the service caps.
    virtual StoreResult<std::vector<LeaderboardEntry>> leaderboard(std::string_view statistic,
                                                                   int start, int count) = 0;
    // The player's own entry in the same order; nullopt when the player has no such value.
    virtual StoreResult<std::optional<LeaderboardEntry>> leaderboard_entry(
        std::string_view statistic, std::string_view player_id) = 0;
    virtual StoreResult<std::optional<PlayerDetails>> player(std::string_view player_id) = 0;
    virtual StoreResult<std::optional<std::string>> player_id_for_custom_id_hash(
        std::string_view custom_id_hash) = 0;
    // Oldest account first.
    virtual StoreResult<std::vector<PlayerProfile>> list_players(int offset, int limit) = 0;

    // For the health check: a cheap round trip that also fails when the store could read but
    // no longer write (file removed or replaced, write lock held elsewhere, disk full,
    // database read-only).
    virtual StoreStatus check() = 0;
    virtual int schema_version() const = 0;
};

}  // namespace backend
