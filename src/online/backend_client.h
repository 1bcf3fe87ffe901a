// The game's side of the backend service: the five requests the game makes, as typed calls.
// Each takes its request and two callbacks, returns at once, and later calls exactly one of
// them from pump(), on the main thread. Nothing is retried.
//
// The login's session ticket is kept here and sent with every later request. A request made
// while a login is on its way (or announced with hold_until_login) waits for it; one made with
// no login at all, or after the login failed, fails without being sent.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "online/http_transport.h"
#include "progress/backup_checksum.h"

namespace online {

enum class BackendFailure {
    time_out,       // no answer within the time limit
    no_connection,  // the service could not be reached, or dropped the connection
    refused,        // the service answered with an error status
    bad_answer,     // an answer came, but not one the game can read
    not_sent,       // nothing was sent: no address, not logged in
};

struct [[nodiscard]] BackendError {
    long status = 0;      // HTTP status, 0 when no answer came
    std::string message;  // for developers; never shown to the player
    BackendFailure failure = BackendFailure::bad_answer;
};

// One line for the log: the kind of failure, then the details, without control characters
// and cut short (the details may quote the service).
std::string describe(const BackendError& error);

struct PlayerProfile {
    std::string player_id;
    std::string display_name;
};

// The combined-information block of a login that asked for the profile.
struct CombinedInfo {
    PlayerProfile profile;
};

struct [[nodiscard]] LoginResult {
    std::string player_id;
    bool newly_created = false;
    std::optional<CombinedInfo> info;  // absent when the service sent none
};

using TextData = std::map<std::string, std::string>;

struct [[nodiscard]] TitleDataResult {
    std::optional<TextData> data;  // absent when the answer held no data map
};

struct [[nodiscard]] UpdateResult {};

struct LeaderboardEntry {
    int position = 0;  // 1 for the highest value
    std::string player_id;
    std::string display_name;
    std::int32_t value = 0;
};

struct LeaderboardResult {
    std::vector<LeaderboardEntry> entries;  // highest first
};

// The daily challenge: a proven run, a day's board with the player's own place, a best run.
struct DailyRunResult {
    std::int32_t score = 0;
    std::int32_t best = 0;  // the player's best of that day, this run or an earlier one
};
struct DailyBoardResult {
    std::vector<LeaderboardEntry> entries;  // highest first
    std::optional<LeaderboardEntry> own;
};
struct BestRunResult {
    std::string record;  // the record's text
};

struct OwnEntryResult {
    std::optional<LeaderboardEntry> entry;  // absent while the player has no value
};

// The progress kept on the service: every key and value, whole, with the check over them.
using ProgressBackupValues = progress::BackupValues;
struct BackupResult {
    std::optional<ProgressBackupValues> values;  // absent when the player has no backup yet
    std::int64_t version = 0;
};
struct SavedBackup {
    std::int64_t version = 0;
};
struct TransferCodeResult {
    std::string code;  // as shown to the player, "ABCDE-FGH23"
    std::int64_t expires_at = 0;
};

// The check the service makes over a backup; a backup read back is taken only when it still
// matches.
using progress::backup_checksum;

template <class T>
using OnSuccess = std::function<void(const T&)>;
using OnFailure = std::function<void(const BackendError&)>;

class BackendClient {
  public:
    explicit BackendClient(BackendSettings settings) : http_(std::move(settings)) {}

    // Logs in as the player of `custom_id`, creating the account when there is none, and asks
    // for the profile with the result.
    void login_with_custom_id(const std::string& custom_id, OnSuccess<LoginResult> ok,
                              OnFailure fail);
    void get_title_data(OnSuccess<TitleDataResult> ok, OnFailure fail);
    void update_statistic(const std::string& name, std::int32_t value, OnSuccess<UpdateResult> ok,
                          OnFailure fail);
    void update_display_name(const std::string& name, OnSuccess<UpdateResult> ok, OnFailure fail);
    void update_user_data(const TextData& entries, OnSuccess<UpdateResult> ok, OnFailure fail);
    // The first `count` places of the statistic's board, and the player's own place on it.
    void get_leaderboard(const std::string& statistic, int count, OnSuccess<LeaderboardResult> ok,
                         OnFailure fail);
    void get_own_leaderboard_entry(const std::string& statistic, OnSuccess<OwnEntryResult> ok,
                                   OnFailure fail);

    // The whole progress as the player's backup, replacing the one before.
    void save_backup(const ProgressBackupValues& values, OnSuccess<SavedBackup> ok, OnFailure fail);
    // The player's backup; a backup whose check fails is a failure, never half taken.
    void get_backup(OnSuccess<BackupResult> ok, OnFailure fail);
    // A one-time code with which a new device takes this account over.
    void get_transfer_code(OnSuccess<TransferCodeResult> ok, OnFailure fail);
    // Gives the account of `code` to the device of `custom_id`; needs no login. Log in again
    // afterwards to act as that account.
    void redeem_transfer_code(const std::string& code, const std::string& custom_id,
                              OnSuccess<UpdateResult> ok, OnFailure fail);

    // Sends a daily record for its proof; a refused record fails with status 422.
    void submit_daily_run(const std::string& record, OnSuccess<DailyRunResult> ok, OnFailure fail);
    // `day` as "YYYY-MM-DD".
    void get_daily_board(const std::string& day, OnSuccess<DailyBoardResult> ok, OnFailure fail);
    void get_daily_best_run(const std::string& day, const std::string& player_id,
                            OnSuccess<BestRunResult> ok, OnFailure fail);
    // Requests made from now on wait for the next login's outcome.
    void hold_until_login() { login_pending_ = true; }

    void pump() { http_.pump(); }
    bool logged_in() const { return !ticket_.empty(); }
    std::size_t in_flight() const { return http_.in_flight() + waiting_.size(); }

  private:
    // Sends now with the ticket, waits for a login on its way, or fails.
    void send_as_player(HttpRequest request, std::function<void(const HttpResponse&)> done);
    void release_waiting();

    HttpTransport http_;
    std::string ticket_;
    bool login_pending_ = false;
    std::vector<std::pair<HttpRequest, HttpCallback>> waiting_;
};

}  // namespace online
