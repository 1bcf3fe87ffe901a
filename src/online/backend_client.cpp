// The service's JSON, read defensively: an answer of the wrong shape is a failure, not a crash.
#include "online/backend_client.h"

#include <cstdint>
#include <nlohmann/json.hpp>
#include <string_view>

namespace online {
namespace {

using nlohmann::json;

// Turns the game's online calls into HTTP requests and their JSON answers into typed results. Most
// calls go through send_as_player, which adds the session ticket, holds the request while a login
// is running, or fails it when there is neither. Login stores the ticket and then releases the
// held requests. Answers pass through read_answer first, which sorts transport failures, refusals
// and wrong shapes into a BackendError. After that, the success or failure callback runs if one
// was given.
BackendFailure failure_of(HttpFailure failure) {
    switch (failure) {
        case HttpFailure::time_out:
            return BackendFailure::time_out;
        case HttpFailure::no_connection:
            return BackendFailure::no_connection;
        case HttpFailure::not_sent:
            return BackendFailure::not_sent;
        // This function is called for responses that were not answered, so even none has to end as
        // a failure.
        case HttpFailure::none:
        case HttpFailure::bad_answer:
            break;
    }
    return BackendFailure::bad_answer;
}

// The answer as a JSON object when it is a 2xx with one; otherwise the failure.
std::optional<json> read_answer(const HttpResponse& r, BackendError& error) {
    if (!r.answered()) {
        error = {.status = 0, .message = r.error, .failure = failure_of(r.failure)};
        return std::nullopt;
    }
    // With exceptions off, text that is not JSON gives a discarded value, for which is_object() is
    // false. An HTML error page therefore passes through the tests below without a throw.
    json body = json::parse(r.body, nullptr, /*allow_exceptions=*/false);
    // The status is judged before the shape, so a refusal keeps its status even with an unreadable
    // body. A 403 carrying the message "banned" becomes "status 403: banned"; without a message it
    // is just "status 403".
    if (r.status < 200 || r.status > 299) {
        std::string message = "status " + std::to_string(r.status);
        if (body.is_object() && body.contains("message") && body["message"].is_string()) {
            message += ": " + body["message"].get<std::string>();
        }
        error = {.status = r.status, .message = message, .failure = BackendFailure::refused};
        return std::nullopt;
    }
    // An empty body, an array or a bare value fails even with status 200. Code that gets an answer
    // from here can rely on having an object.
    if (!body.is_object()) {
        error = {.status = r.status,
                 .message = "the answer is not a JSON object",
                 .failure = BackendFailure::bad_answer};
        return std::nullopt;
    }
    return body;
}

// A missing member and one that is not a string both give an empty string, which callers that need
// the text must test for.
std::string text_member(const json& object, const char* name) {
    const auto it = object.find(name);
    return it != object.end() && it->is_string() ? it->get<std::string>() : std::string();
}

// A ticket goes into a header: only the characters of a bearer token, nothing that could end
// the header line.
bool is_token(const std::string& text) {
    // Lengths of 16 and 512 are both accepted. An empty ticket fails here, which lets an empty
    // string mean "no ticket" elsewhere.
    if (text.size() < 16 || text.size() > 512) return false;
    for (const char c : text) {
        const bool ok = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') ||
                        (c >= '0' && c <= '9') || c == '-' || c == '.' || c == '_' || c == '~' ||
                        c == '+' || c == '/' || c == '=';
        if (!ok) return false;
    }
    return true;
}

// dump() in its default mode throws on invalid UTF-8. Methods that send typed or stored text write
// their body themselves with replacement instead.
HttpRequest post(std::string path, const json& body) {
    return {.method = "POST", .path = std::move(path), .body = body.dump(), .bearer = {}};
}

// For the writes whose answer the game only needs to succeed.
HttpCallback update_answer(OnSuccess<UpdateResult> ok, OnFailure fail) {
    // The content of the answer is ignored, but it must still be a JSON object with a 2xx status
    // to count as success.
    return [ok = std::move(ok), fail = std::move(fail)](const HttpResponse& r) {
        BackendError error;
        if (read_answer(r, error)) {
            if (ok) ok(UpdateResult{});
        } else if (fail) {
            fail(error);
        }
    };
}

}  // namespace

std::string describe(const BackendError& error) {
    constexpr std::size_t kMaxDetails = 160;
    std::string line;
    switch (error.failure) {
        case BackendFailure::time_out:
            line = "time-out";
            break;
        case BackendFailure::no_connection:
            line = "no connection";
            break;
        case BackendFailure::refused:
            line = "refused";
            break;
        case BackendFailure::bad_answer:
            line = "bad answer";
            break;
        case BackendFailure::not_sent:
            line = "not sent";
            break;
    }
    std::string details;
    for (const char c : error.message) {
        const auto byte = static_cast<unsigned char>(c);
        // The limit counts bytes. Bytes of the form 10xxxxxx continue a UTF-8 letter and are still
        // copied past it: if a two-byte letter starts as byte 160, byte 161 is kept and the dots
        // follow. A message of exactly 160 bytes gets no dots.
        if (details.size() >= kMaxDetails && (byte & 0xC0) != 0x80) {  // not inside a letter
            details += "...";
            break;
        }
        // Control characters, line breaks among them, become spaces, so the description stays on
        // one line.
        details += byte < 0x20 || byte == 0x7F ? ' ' : c;
    }
    return details.empty() ? line : line + " (" + details + ")";
}

void BackendClient::login_with_custom_id(const std::string& custom_id, OnSuccess<LoginResult> ok,
                                         OnFailure fail) {
    ticket_.clear();  // a new login replaces the old session, whatever its outcome
    // Set before sending, so that calls made while the login runs are held in waiting_ and not
    // failed.
    login_pending_ = true;
    const json body{{"custom_id", custom_id}, {"create_account", true}, {"want_profile", true}};
    // The handler works on this object, so the client must still exist when the answer arrives.
    http_.send(post("/v1/login", body), [this, ok = std::move(ok),
                                         fail = std::move(fail)](const HttpResponse& r) {
        // Must be cleared before release_waiting runs. With no ticket and the flag still set,
        // send_as_player would put the held requests straight back into the queue.
        login_pending_ = false;
        BackendError error;
        const auto answer = read_answer(r, error);
        LoginResult result;
        std::string ticket;
        if (answer) {
            ticket = text_member(*answer, "session_ticket");
            result.player_id = text_member(*answer, "player_id");
            result.newly_created = answer->value("newly_created", false);
            const auto info = answer->find("info");
            // The profile is optional: a login without info still succeeds and leaves result.info
            // unset.
            if (info != answer->end() && info->is_object()) {
                CombinedInfo combined;
                const auto profile = info->find("profile");
                if (profile != info->end() && profile->is_object()) {
                    combined.profile = {.player_id = text_member(*profile, "player_id"),
                                        .display_name = text_member(*profile, "display_name")};
                }
                result.info = combined;
            }
            // A 2xx answer without a usable ticket or player id is turned into a failure. Clearing
            // the ticket sends it down the same path as a failed request.
            if (!is_token(ticket) || result.player_id.empty()) {
                error = {.status = r.status,
                         .message = "the login answer has no session",
                         .failure = BackendFailure::bad_answer};
                ticket.clear();
            }
        }
        // The held requests are settled before fail runs. If fail starts a new login, they are
        // already out of the queue and do not wait for it.
        if (!answer || ticket.empty()) {
            release_waiting();
            if (fail) fail(error);
            return;
        }
        // The ticket is stored first, so the held requests go out with it. They also go ahead of
        // any request that ok makes.
        ticket_ = std::move(ticket);
        release_waiting();
        if (ok) ok(result);
    });
}

void BackendClient::get_title_data(OnSuccess<TitleDataResult> ok, OnFailure fail) {
    HttpRequest request{.method = "GET", .path = "/v1/title-data", .body = {}, .bearer = {}};
    send_as_player(std::move(request),
                   [ok = std::move(ok), fail = std::move(fail)](const HttpResponse& r) {
                       BackendError error;
                       const auto answer = read_answer(r, error);
                       if (!answer) {
                           if (fail) fail(error);
                           return;
                       }
                       TitleDataResult result;
                       // An answer without a data object is still a success, with result.data left
                       // unset. An empty data object gives an empty map instead, so callers can
                       // tell the two apart.
                       const auto data = answer->find("data");
                       if (data != answer->end() && data->is_object()) {
                           TextData map;
                           // Values that are not strings are skipped and the rest are kept.
                           for (const auto& [key, value] : data->items())
                               if (value.is_string()) map.emplace(key, value.get<std::string>());
                           result.data = std::move(map);
                       }
                       if (ok) ok(result);
                   });
}

void BackendClient::update_statistic(const std::string& name, std::int32_t value,
                                     OnSuccess<UpdateResult> ok, OnFailure fail) {
    // The body holds a list of statistics, here with one element, such as
    // {"statistics":[{"name":"wins","value":5}]}.
    const json body{{"statistics", json::array({{{"name", name}, {"value", value}}})}};
    send_as_player(post("/v1/statistics", body), update_answer(std::move(ok), std::move(fail)));
}

void BackendClient::update_display_name(const std::string& name, OnSuccess<UpdateResult> ok,
                                        OnFailure fail) {
    // Invalid UTF-8 from the input field must not throw while the body is written.
    const json body{{"display_name", name}};
    // The -1 writes the JSON without line breaks, false leaves non-ASCII letters unescaped, and
    // replace puts U+FFFD where bytes are not valid UTF-8.
    const std::string text = body.dump(-1, ' ', false, json::error_handler_t::replace);
    HttpRequest request{.method = "POST", .path = "/v1/display-name", .body = text, .bearer = {}};
    send_as_player(std::move(request), update_answer(std::move(ok), std::move(fail)));
}

void BackendClient::update_user_data(const TextData& entries, OnSuccess<UpdateResult> ok,
                                     OnFailure fail) {
    const json body{{"data", entries}};
    // Replacement keeps one badly encoded entry from stopping the whole update with an exception.
    const std::string text = body.dump(-1, ' ', false, json::error_handler_t::replace);
    HttpRequest request{.method = "POST", .path = "/v1/user-data", .body = text, .bearer = {}};
    send_as_player(std::move(request), update_answer(std::move(ok), std::move(fail)));
}

namespace {

// An entry of the wrong shape is left out rather than shown half read.
std::optional<LeaderboardEntry> read_entry(const json& e) {
    if (!e.is_object()) return std::nullopt;
    const auto position = e.find("position");
    const auto value = e.find("value");
    if (position == e.end() || !position->is_number_integer() || value == e.end() ||
        !value->is_number_integer())
        return std::nullopt;
    const auto p = position->get<std::int64_t>();
    const auto v = value->get<std::int64_t>();
    // The range is tested on the 64-bit values before they are narrowed. A value of 2147483648
    // drops the entry, where a cast alone would change the number. Positions start at 1, so 0 is
    // dropped too.
    if (p < 1 || p > INT32_MAX || v < INT32_MIN || v > INT32_MAX) return std::nullopt;
    return LeaderboardEntry{.position = static_cast<int>(p),
                            .player_id = text_member(e, "player_id"),
                            .display_name = text_member(e, "display_name"),
                            .value = static_cast<std::int32_t>(v)};
}

// Wraps the common course of a call: check the answer, report a failure, or convert and pass on.
// The read function runs only when ok is set, and it is given a JSON object.
template <class Result, class Read>
HttpCallback answer_with(OnSuccess<Result> ok, OnFailure fail, Read read) {
    return [ok = std::move(ok), fail = std::move(fail), read](const HttpResponse& r) {
        BackendError error;
        const auto answer = read_answer(r, error);
        if (!answer) {
            if (fail) fail(error);
            return;
        }
        if (ok) ok(read(*answer));
    };
}

// Characters other than ASCII letters and digits are dropped, not escaped, so "boss_wins" is sent
// as "bosswins". Callers may append further parameters with "&".
std::string statistic_query(const std::string& statistic) {
    std::string query = "?statistic=";
    for (const char c : statistic) {
        const bool plain =
            (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
        if (plain) query += c;
    }
    return query;
}

}  // namespace

void BackendClient::get_leaderboard(const std::string& statistic, int count,
                                    OnSuccess<LeaderboardResult> ok, OnFailure fail) {
    HttpRequest request{.method = "GET",
                        .path = "/v1/leaderboard" + statistic_query(statistic) +
                                "&start=0&count=" + std::to_string(count),
                        .body = {},
                        .bearer = {}};
    send_as_player(std::move(request),
                   answer_with(std::move(ok), std::move(fail), [](const json& answer) {
                       LeaderboardResult result;
                       const auto list = answer.find("entries");
                       // A missing list counts as an empty board, not as a failure.
                       if (list == answer.end() || !list->is_array()) return result;
                       for (const json& e : *list)
                           if (auto entry = read_entry(e)) result.entries.push_back(*entry);
                       return result;
                   }));
}

void BackendClient::get_own_leaderboard_entry(const std::string& statistic,
                                              OnSuccess<OwnEntryResult> ok, OnFailure fail) {
    HttpRequest request{.method = "GET",
                        .path = "/v1/leaderboard/me" + statistic_query(statistic),
                        .body = {},
                        .bearer = {}};
    send_as_player(std::move(request),
                   answer_with(std::move(ok), std::move(fail), [](const json& answer) {
                       OwnEntryResult result;
                       // A missing or null entry is a success with result.entry unset, as for a
                       // player who has no place yet.
                       const auto entry = answer.find("entry");
                       if (entry != answer.end()) result.entry = read_entry(*entry);
                       return result;
                   }));
}

void BackendClient::save_backup(const ProgressBackupValues& values, OnSuccess<SavedBackup> ok,
                                OnFailure fail) {
    // The checksum is taken from the same values that go into the body. get_backup computes it
    // again with the same function, so a change to backup_checksum makes backups stored earlier
    // fail there.
    const json body{{"values", values}, {"checksum", backup_checksum(values)}};
    const std::string text = body.dump(-1, ' ', false, json::error_handler_t::replace);
    HttpRequest request{.method = "POST", .path = "/v1/backup", .body = text, .bearer = {}};
    send_as_player(std::move(request),
                   answer_with(std::move(ok), std::move(fail), [](const json& answer) {
                       return SavedBackup{.version = answer.value("version", std::int64_t{0})};
                   }));
}

void BackendClient::get_backup(OnSuccess<BackupResult> ok, OnFailure fail) {
    HttpRequest request{.method = "GET", .path = "/v1/backup", .body = {}, .bearer = {}};
    send_as_player(std::move(request), [ok = std::move(ok),
                                        fail = std::move(fail)](const HttpResponse& r) {
        BackendError error;
        const auto answer = read_answer(r, error);
        // Tested before the general reading, because an explicit null means success with no
        // values. An answer that lacks the member altogether goes on and ends as a failure.
        if (answer && answer->contains("values") && (*answer)["values"].is_null()) {
            if (ok) ok(BackupResult{});  // no backup yet
            return;
        }
        BackupResult result;
        if (answer) {
            ProgressBackupValues values;
            const auto listed = answer->find("values");
            // An empty object is not accepted as a backup either.
            bool whole = listed != answer->end() && listed->is_object() && !listed->empty();
            if (whole) {
                for (const auto& [key, value] : listed->items()) {
                    // Anything but an integer becomes INT64_MAX, which lies outside the 32-bit
                    // range, so the next test rejects it as well.
                    const auto v =
                        value.is_number_integer() ? value.get<std::int64_t>() : INT64_MAX;
                    // Once whole is false it stays false: a single value of 2147483648 or "12"
                    // rejects the entire backup, so progress is never restored in part.
                    whole = whole && v >= INT32_MIN && v <= INT32_MAX;
                    if (whole) values.emplace(key, static_cast<std::int32_t>(v));
                }
            }
            // The checksum is computed from the values as read, so an entry lost or altered on the
            // way shows up here.
            if (whole && text_member(*answer, "checksum") == backup_checksum(values)) {
                result.values = std::move(values);
                result.version = answer->value("version", std::int64_t{0});
            } else {
                error = {.status = r.status, .message = "the backup does not match its checksum"};
            }
        }
        // By now error holds either the failure from read_answer or the checksum message.
        if (!result.values) {
            if (fail) fail(error);
            return;
        }
        if (ok) ok(result);
    });
}

void BackendClient::get_transfer_code(OnSuccess<TransferCodeResult> ok, OnFailure fail) {
    // The request needs no data beyond the player's ticket, so the body is an empty object.
    send_as_player(post("/v1/transfer-code", json::object()),
                   answer_with(std::move(ok), std::move(fail), [](const json& answer) {
                       return TransferCodeResult{
                           .code = text_member(answer, "code"),
                           .expires_at = answer.value("expires_at", std::int64_t{0})};
                   }));
}

void BackendClient::redeem_transfer_code(const std::string& code, const std::string& custom_id,
                                         OnSuccess<UpdateResult> ok, OnFailure fail) {
    const json body{{"code", code}, {"custom_id", custom_id}};
    HttpRequest request{.method = "POST",
                        .path = "/v1/transfer",
                        .body = body.dump(-1, ' ', false, json::error_handler_t::replace),
                        .bearer = {}};
    // Sent directly and without a ticket, so a code can be redeemed when no login has succeeded.
    // The ticket held by this client stays as it is.
    http_.send(request, update_answer(std::move(ok), std::move(fail)));
}

// A ticket wins over a running login, though login_with_custom_id clears the old one before it
// sets the flag. With neither, done still gets an answer, a failure saying "not logged in".
void BackendClient::send_as_player(HttpRequest request, HttpCallback done) {
    if (!ticket_.empty()) {
        request.bearer = ticket_;
        http_.send(request, std::move(done));
    } else if (login_pending_) {
        waiting_.emplace_back(std::move(request), std::move(done));
    } else {
        http_.fail_later(std::move(done), "not logged in");
    }
}

void BackendClient::release_waiting() {
    // The queue is moved out first, because send_as_player may add to waiting_ while this loop
    // runs. The clear() makes the moved-from list definitely empty.
    auto waiting = std::move(waiting_);
    waiting_.clear();
    for (auto& [request, done] : waiting) send_as_player(std::move(request), std::move(done));
}

// --- the daily challenge ---

namespace {

// Only the characters of a date and of a player id reach the query.
bool plain_query_value(const std::string& text) {
    // Accepts 1 to 64 characters. Upper-case letters, "&" and spaces fail, so an accepted value
    // can stand in a query without escaping.
    if (text.empty() || text.size() > 64) return false;
    for (const char c : text)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || c == '-')) return false;
    return true;
}

}  // namespace

void BackendClient::submit_daily_run(const std::string& record, OnSuccess<DailyRunResult> ok,
                                     OnFailure fail) {
    send_as_player(post("/v1/daily/run", json{{"record", record}}),
                   answer_with(std::move(ok), std::move(fail), [](const json& answer) {
                       return DailyRunResult{.score = answer.value("score", 0),
                                             .best = answer.value("best", 0)};
                   }));
}

void BackendClient::get_daily_board(const std::string& day, OnSuccess<DailyBoardResult> ok,
                                    OnFailure fail) {
    // A malformed day is never sent to the service. The caller's fail still runs, by way of
    // fail_later, and gets this method's own message.
    if (!plain_query_value(day))
        return http_.fail_later(
            [fail](const HttpResponse&) {
                if (fail) fail({.status = 0, .message = "not a day"});
            },
            "not a day");
    HttpRequest request{
        .method = "GET", .path = "/v1/daily/board?day=" + day, .body = {}, .bearer = {}};
    send_as_player(std::move(request),
                   answer_with(std::move(ok), std::move(fail), [](const json& answer) {
                       DailyBoardResult result;
                       const auto list = answer.find("entries");
                       if (list != answer.end() && list->is_array())
                           for (const json& e : *list)
                               if (auto entry = read_entry(e)) result.entries.push_back(*entry);
                       // The player's own entry is read apart from the list, so it can be present
                       // when the player is not among the listed entries.
                       const auto own = answer.find("player");
                       if (own != answer.end()) result.own = read_entry(*own);
                       return result;
                   }));
}

void BackendClient::get_daily_best_run(const std::string& day, const std::string& player_id,
                                       OnSuccess<BestRunResult> ok, OnFailure fail) {
    // Both values go into the query unescaped, so both must pass before the path is built.
    if (!plain_query_value(day) || !plain_query_value(player_id))
        return http_.fail_later(
            [fail](const HttpResponse&) {
                if (fail) fail({.status = 0, .message = "not a day or a player"});
            },
            "not a day or a player");
    HttpRequest request{.method = "GET",
                        .path = "/v1/daily/best-run?day=" + day + "&player=" + player_id,
                        .body = {},
                        .bearer = {}};
    send_as_player(std::move(request),
                   answer_with(std::move(ok), std::move(fail), [](const json& answer) {
                       // An answer without a record is a success with empty text, so the caller
                       // has to test for that.
                       return BestRunResult{.record = text_member(answer, "record")};
                   }));
}

}  // namespace online
