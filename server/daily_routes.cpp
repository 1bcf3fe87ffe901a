// The daily challenge's requests: a record is proven by replaying it on the worker pool before
// its score counts; the day's board is a statistic of its own ("Daily_YYYY-MM-DD"), ranked as
// the main leaderboard is; each player's best record of the latest day is kept in their user
// data ("DailyRun") so that anyone on the board can be watched.
#include <nlohmann/json.hpp>

#include "daily/day.h"
#include "daily/run_record.h"
#include "server/crypto.h"
#include "server/replay_pool.h"
#include "server/service.h"

namespace backend {
namespace {

using nlohmann::json;
constexpr int kBoardSize = 10;
// The key names no day. The value carries it as "YYYY-MM-DD", a space and the record, and
// daily_best_run relies on that prefix to tell one day's run from another's.
constexpr const char* kBestRunKey = "DailyRun";

// Headers already in `res` are left as they are, so the Retry-After that daily_run adds before a
// refusal still goes out with it.
void answer(HttpResponse& res, int status, const json& body) {
    res.status = status;
    res.content_type = "application/json";
    res.body = body.dump();
}

void refuse(HttpResponse& res, int status, std::string_view code, std::string_view message) {
    answer(res, status, json{{"error", code}, {"message", message}});
}

// Writing a score and reading a board both take the name from here; a change to its form would cut
// the service off from the boards already stored.
std::string board_of(int32_t day) {
    return "Daily_" + daily::day_text(day);
}

json entry_json(const LeaderboardEntry& e) {
    return json{{"position", e.position},
                {"player_id", e.player_id},
                {"display_name", e.display_name},
                {"value", e.value}};
}

// "day" of the query, today when absent; an error answer when malformed.
std::optional<int32_t> day_param(const HttpRequest& req, int64_t now, HttpResponse& res) {
    // An empty result means the refusal is already in `res`, so a caller just returns.
    const auto text = req.param("day");
    if (!text) return daily::day_of(now);
    const auto day = daily::parse_day(*text);
    if (!day) refuse(res, 400, "bad_request", "day must be a date as YYYY-MM-DD");
    return day;
}

// The last line also serves the verdict "proven" with another score: a record that claims 500 and
// replays to 480 ends there. "failed" does not reach this function, because daily_run answers it
// with a 503 first.
const char* refusal_message(const std::string& verdict) {
    if (verdict == "other_content") return "the record was made with another version of the game";
    if (verdict == "over_time") return "the replay of the record took longer than its limit";
    if (verdict == "malformed") return "the record cannot be read";
    return "the replay of the record does not reach its score";
}

}  // namespace

// Each path must call `finish` once: either here through now_answer, or later from the replay
// pool's callback when the record was queued.
void Service::daily_run(const HttpRequest& req, const Responder& finish) {
    HttpResponse res;
    // It refers to this call's own `res` and moves it away, so every use is followed by a return
    // and the pool's callback builds a response of its own.
    const auto now_answer = [&finish, &res] { finish(std::move(res)); };
    const auto player = authenticate(req, res);
    if (!player) return now_answer();
    // With exceptions turned off, broken JSON gives a discarded value that is not an object, so it
    // gets the same 400 as a body of the wrong shape.
    const json body = json::parse(req.body, nullptr, false);
    const auto record = body.is_object() ? body.find("record") : body.end();
    if (!body.is_object() || record == body.end() || !record->is_string()) {
        refuse(res, 400, "bad_request", "the body must be {\"record\": text}");
        return now_answer();
    }
    std::string text = record->get<std::string>();
    std::string error;
    const auto run = daily::decode(text, error);
    if (!run) {
        refuse(res, 422, "bad_record", error);
        return now_answer();
    }
    // Today's and yesterday's challenge are open: a battle finished near midnight, or offline,
    // is sent later.
    const int32_t today = daily::day_of(now_());
    // Days are consecutive numbers: when today is 1000, records for 1000 and 999 go on, while 998
    // and 1001 are refused.
    if (run->day != today && run->day != today - 1) {
        refuse(res, 422, "day_closed", "the record is for a day whose challenge is not open");
        return now_answer();
    }
    if (replays_ == nullptr) {
        refuse(res, 503, "unavailable", "this service does not prove daily runs");
        return now_answer();
    }
    // The callback can run after this call has returned, so it takes copies of the day, score,
    // player and text rather than references to locals.
    const int32_t day = run->day;
    const int32_t score = run->score;
    const bool queued = replays_->submit(
        text, [this, finish, player = *player, day, score, text](const ReplayAnswer& proof) {
            HttpResponse done;
            // "failed" says nothing about the record itself, so the player is asked to try again;
            // the refusals below are about the record and get a 422.
            if (proof.verdict == "failed") {
                refuse(done, 503, "unavailable", "the record could not be replayed; try again");
            } else if (proof.verdict != "proven" || proof.replayed_score != score) {
                refuse(done, 422, "not_proven", refusal_message(proof.verdict));
            } else {
                keep_daily_best(player, day, score, text, done);
            }
            finish(std::move(done));
        });
    // A record that was not queued is answered here, so the pool must not run its callback as
    // well.
    if (!queued) {
        res.headers.emplace_back("Retry-After", "5");
        refuse(res, 503, "busy", "too many records wait for their proof; try again later");
        return now_answer();
    }
}

void Service::keep_daily_best(const std::string& player, int32_t day, int32_t score,
                              const std::string& record_text, HttpResponse& res) {
    // One conditional write: two proofs of one player at once keep the higher.
    const TextMap run{{kBestRunKey, daily::day_text(day) + " " + record_text}};
    // The board comes from the record's day, not from the clock, so a run proven after midnight
    // still counts for the day it was played. `best` in the reply is what the store returns and
    // can differ from this run's score.
    const auto best = store_.raise_statistic(player, {.name = board_of(day), .value = score}, run,
                                             settings_.max_user_data_keys, now_());
    if (!best.ok()) return store_unavailable(res, best.error);
    answer(res, 200,
           json{{"proven", true},
                {"day", daily::day_text(day)},
                {"score", score},
                {"best", best.value}});
}

void Service::daily_board(const HttpRequest& req, HttpResponse& res) {
    const auto player = authenticate(req, res);
    if (!player) return;
    const auto day = day_param(req, now_(), res);
    if (!day) return;
    const std::string board = board_of(*day);
    const auto entries = store_.leaderboard(board, 0, kBoardSize);
    if (!entries.ok()) return store_unavailable(res, entries.error);
    // Looked up apart from the list, so a player ranked 57th still sees their own entry under the
    // first ten; without an entry "player" is null.
    const auto mine = store_.leaderboard_entry(board, *player);
    if (!mine.ok()) return store_unavailable(res, mine.error);
    json list = json::array();
    for (const auto& e : entries.value) list.push_back(entry_json(e));
    answer(res, 200,
           json{{"day", daily::day_text(*day)},
                {"entries", list},
                {"player", mine.value ? entry_json(*mine.value) : json(nullptr)}});
}

void Service::daily_best_run(const HttpRequest& req, HttpResponse& res) {
    // The caller must be signed in, but who they are is not used: one player may watch another's
    // run.
    if (!authenticate(req, res)) return;
    const auto day = day_param(req, now_(), res);
    if (!day) return;
    const auto id = req.param("player");
    if (!id || !is_lower_hex(*id, 32)) {
        return refuse(res, 400, "bad_request", "player must be a player id");
    }
    const auto details = store_.player(*id);
    if (!details.ok()) return store_unavailable(res, details.error);
    const std::string prefix = daily::day_text(*day) + " ";
    if (details.value) {
        const auto& data = details.value->user_data;
        const auto run = data.find(kBestRunKey);
        // rfind from position 0 tests only the start of the value, so a run kept for another day
        // does not match and ends in the 404 below, as an unknown player does.
        if (run != data.end() && run->second.rfind(prefix, 0) == 0)
            return answer(res, 200,
                          json{{"day", daily::day_text(*day)},
                               {"player_id", *id},
                               {"record", run->second.substr(prefix.size())}});
    }
    refuse(res, 404, "not_found", "that player has no proven run of that day");
}

}  // namespace backend
