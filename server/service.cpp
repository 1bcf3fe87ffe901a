// Request handling: every input is checked before it reaches the store, and a failure is
// answered with a JSON error rather than an exception or a dropped connection.
#include "server/service.h"

#include <chrono>
#include <limits>
#include <nlohmann/json.hpp>

#include "server/crypto.h"
#include "server/service_replies.h"
#include "server/validation.h"

namespace backend {
namespace {

using nlohmann::json;
// login passes this to random_hex, and authenticate accepts only a ticket of twice as many
// lowercase hex digits, 64 here. A new size therefore refuses tickets already handed out, even
// those still within their lifetime.
constexpr std::size_t kTicketBytes = 32;  // 256 bits
constexpr std::size_t kPlayerIdBytes = 16;
// Together with the cap on start below, the deepest page is start 10000 with count 100, so one
// request asks for no more than 10,100 entries of the index.
constexpr int kLeaderboardMaxCount = 100;
// A page reads start + count entries of the rank index, so the depth is capped; the caller's
// own rank comes with every page instead.
constexpr int kLeaderboardMaxStart = 10'000;

}  // namespace

// Overwrites status, type and body but leaves the headers alone, so a caller may add Retry-After
// or WWW-Authenticate first and then call this. The braces callers use, json{{"key", value}},
// build an object because each inner pair starts with text.
void send_json(HttpResponse& res, int status, const json& body) {
    res.status = status;
    res.content_type = "application/json";
    res.body = body.dump();
}

// The one shape of error body for the service: `error` is a fixed code a client can branch on,
// `message` is a sentence for people. Clients may compare the code, so rewording belongs in the
// message.
void send_error(HttpResponse& res, int status, std::string_view code, std::string_view message) {
    send_json(res, status, json{{"error", code}, {"message", message}});
}

void bad_request(HttpResponse& res, std::string_view message) {
    send_error(res, 400, "bad_request", message);
}

namespace {

// Both views must point at string literals, since they are returned by value and read after
// status_text has ended.
struct StatusText {
    std::string_view code;
    std::string_view message;
};

// Statuses without a case of their own still get an answer: 502 becomes server_error and 418
// becomes the general error, so refusal can be called with whatever status the front sets.
StatusText status_text(int status) {
    switch (status) {
        case 400:
            return {"bad_request", "the request is malformed"};
        case 403:
            return {"forbidden", "pages of this origin may not call the service"};
        case 404:
            return {"not_found", "no such request"};
        case 405:
            return {"method_not_allowed", "this request does not take that method"};
        case 413:
            return {"payload_too_large", "the body is too large"};
        case 414:
            return {"uri_too_long", "the address is too long"};
        case 431:
            return {"headers_too_large", "the request's headers are too large"};
        default:
            if (status >= 500) return {"server_error", "the request could not be handled"};
            return {"error", "the request was refused"};
    }
}

}  // namespace

// The request body as a JSON object, or an error response.
std::optional<json> parse_object(const HttpRequest& req, HttpResponse& res) {
    // With exceptions off, a syntax error gives a discarded value instead of a throw, so it can be
    // answered 400 here and not end as a 500 in handle. An empty body is a syntax error too.
    json body = json::parse(req.body, nullptr, /*allow_exceptions=*/false);
    if (body.is_discarded()) {
        bad_request(res, "the body is not valid JSON");
        return std::nullopt;
    }
    // Valid JSON such as 5 or [] stops here. The handlers call find with a member name and rely on
    // having an object.
    if (!body.is_object()) {
        bad_request(res, "the body must be a JSON object");
        return std::nullopt;
    }
    return body;
}

namespace {

// An optional boolean member; false with an error response when it has another type.
bool read_flag(const json& body, const char* name, bool& out, HttpResponse& res) {
    const auto it = body.find(name);
    // An absent member leaves `out` as it was, so the caller's initial value is the default. A
    // member that is present but null is not a boolean and is refused.
    if (it == body.end()) return true;
    if (!it->is_boolean()) {
        bad_request(res, std::string(name) + " must be true or false");
        return false;
    }
    out = it->get<bool>();
    return true;
}

// A string-to-string object of 1 to `max_entries` entries, each key and value checked.
bool read_entries(const json& body, const char* name, std::size_t max_entries, TextMap& out,
                  HttpResponse& res) {
    const auto it = body.find(name);
    // Unlike read_flag, absence is an error here: the entries are the whole point of the request.
    if (it == body.end() || !it->is_object()) {
        bad_request(res, std::string(name) + " must be an object of text values");
        return false;
    }
    // The parser has already merged repeated keys, keeping the last value, so the size counts
    // distinct keys and the emplace below never meets a key twice within one request.
    if (it->empty() || it->size() > max_entries) {
        bad_request(
            res, std::string(name) + " must hold 1 to " + std::to_string(max_entries) + " entries");
        return false;
    }
    for (const auto& [key, value] : it->items()) {
        if (!value.is_string()) {
            bad_request(res, std::string(name) + " values must be text");
            return false;
        }
        // get_ref throws when the stored type differs, so the text test above has to come first.
        const auto& text = value.get_ref<const std::string&>();
        // An empty string means the check passed. Both checks run before either result is looked
        // at, and a bad key is reported ahead of a bad value. On failure `out` may already hold
        // earlier entries, so a caller must drop it when this returns false.
        for (const std::string& problem : {check_data_key(key), check_data_value(text)}) {
            if (!problem.empty()) {
                bad_request(res, problem);
                return false;
            }
        }
        out.emplace(key, text);
    }
    return true;
}

// An integer query parameter from `min` to `max`; `fallback` when absent. Digits are read
// only while the value can still be in range, so no length of input overflows.
bool read_count(const HttpRequest& req, const char* name, int fallback, int min, int max, int& out,
                HttpResponse& res) {
    // Set before anything can fail, so `out` holds the fallback both when the parameter is absent
    // and when it is refused.
    out = fallback;
    const auto param = req.param(name);
    if (!param) return true;
    const std::string& text = *param;
    long long value = 0;
    // A parameter that is present but empty is refused; it does not count as absent.
    bool ok = !text.empty();
    for (const char c : text) {
        // The value is compared before another digit is added, so it never exceeds max * 10 + 9.
        // With max 100, "1000" reaches 1000 and fails the range test after the loop, while "10000"
        // stops at its fifth digit. A sign is not a digit, so "-1" and "+1" are refused; leading
        // zeros are accepted, so "007" reads as 7.
        if (c < '0' || c > '9' || value > max) {
            ok = false;
            break;
        }
        value = value * 10 + (c - '0');
    }
    if (!ok || value < min || value > max) {
        bad_request(res, std::string(name) + " must be a whole number from " + std::to_string(min) +
                             " to " + std::to_string(max));
        return false;
    }
    out = static_cast<int>(value);
    return true;
}

// One shape for a place on the board, used for the entries of a page and for the caller's own
// place, so clients can read both the same way.
json leaderboard_json(const LeaderboardEntry& e) {
    return json{{"position", e.position},
                {"player_id", e.player_id},
                {"display_name", e.display_name},
                {"value", e.value}};
}

json profile_json(const PlayerProfile& p) {
    return json{{"player_id", p.player_id},
                {"display_name", p.display_name},
                {"created_at", p.created_at},
                {"last_login_at", p.last_login_at}};
}

}  // namespace

// Wall time cut to whole seconds. Ticket expiry is compared with this clock, so it follows when
// the system's time is set forward or back.
std::int64_t seconds_since_epoch() {
    return std::chrono::duration_cast<std::chrono::seconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

// Members are built in the order service.h declares them, and `settings` is moved into settings_.
// The limiters and caches must therefore read settings_, not the parameter, and settings_ must
// stay declared above them.
Service::Service(PlayerStore& store, ServiceSettings settings, AccessLog log, WallClock now)
    : store_(store),
      settings_(std::move(settings)),
      log_(std::move(log)),
      now_(std::move(now)),
      by_address_(settings_.per_address),
      by_player_(settings_.per_player),
      transfer_by_address_(settings_.transfer_tries_per_address),
      transfer_by_instance_(settings_.transfer_tries_per_instance),
      sessions_(settings_.read_cache_seconds),
      title_data_(settings_.read_cache_seconds) {}

// Builds the answer only: it neither logs nor adds the cross-origin headers. Inside handle those
// come from passing the result to `finish`.
HttpResponse Service::refusal(int status) {
    HttpResponse res;
    const StatusText text = status_text(status);
    send_error(res, status, text.code, text.message);
    return res;
}

// The log is read without a lock by handlers and by store callbacks that may run on another
// thread, so set it before requests are handled.
void Service::set_problem_log(AccessLog log) {
    problems_ = std::move(log);
}

// The reason goes to the problem log alone; the client gets a fixed text that shows nothing of the
// storage. Works equally on a handler's response and on one made inside a store callback.
void Service::store_unavailable(HttpResponse& res, std::string_view why) {
    // Store messages name tables and failures, never a request's values.
    if (problems_) problems_("store: " + std::string(why));
    send_error(res, 503, "unavailable", "the service cannot reach its storage; try again later");
}

void Service::handle(const HttpRequest& req, Responder reply) {
    using Handler = void (Service::*)(const HttpRequest&, HttpResponse&);
    // Answered once their commit is done, perhaps from the store's thread.
    using Deferred = void (Service::*)(const HttpRequest&, const Responder&);
    // Exactly one of the two pointers is set in each row. A `handler` fills the response and
    // handle sends it; a `deferred` takes over the duty to call `finish` once on each of its
    // paths, as handle sends nothing after it.
    struct Route {
        std::string_view method;
        std::string_view path;
        Handler handler;
        Deferred deferred;
    };
    // A path served under two methods has a row for each, as /v1/backup has. Paths are compared
    // whole, so /v1/leaderboard does not catch /v1/leaderboard/me and the order of rows does not
    // matter.
    static constexpr Route kRoutes[] = {
        {"POST", "/v1/login", nullptr, &Service::login},
        {"GET", "/v1/title-data", &Service::title_data, nullptr},
        {"POST", "/v1/statistics", nullptr, &Service::statistics},
        {"POST", "/v1/display-name", &Service::display_name, nullptr},
        {"POST", "/v1/user-data", &Service::user_data, nullptr},
        {"GET", "/v1/leaderboard", &Service::leaderboard, nullptr},
        {"GET", "/v1/leaderboard/me", &Service::own_leaderboard_entry, nullptr},
        {"POST", "/v1/backup", &Service::save_backup, nullptr},
        {"GET", "/v1/backup", &Service::read_backup, nullptr},
        {"POST", "/v1/transfer-code", &Service::transfer_code, nullptr},
        {"POST", "/v1/transfer", &Service::transfer, nullptr},
        {"POST", "/v1/daily/run", nullptr, &Service::daily_run},
        {"GET", "/v1/daily/board", &Service::daily_board, nullptr},
        {"GET", "/v1/daily/best-run", &Service::daily_best_run, nullptr},
        {"GET", "/health", &Service::health, nullptr},
    };
    // A browser page of the configured origin may read the answers; any other origin is told
    // nothing, so its page cannot.
    const std::string origin = req.header("Origin");
    // The first test matters: without it an unset origin would equal an empty Origin header and
    // the request would count as coming from the allowed page.
    const bool allowed_page =
        !settings_.allowed_origin.empty() && origin == settings_.allowed_origin;
    // Every answer handle gives goes through here, so logging and the cross-origin headers live in
    // one place. Request values are captured by copy because a deferred answer can come after
    // handle has returned and `req` is gone. `this` is a plain pointer, so the service must
    // outlive the store's pending callbacks.
    const Responder finish = [this, request_line = req.method + " " + req.path,
                              address = req.remote_address, allowed_page, origin,
                              reply = std::move(reply)](HttpResponse res) {
        // Logged before the reply, since `res` is moved away below.
        if (log_) log_(request_line + " " + std::to_string(res.status) + " " + address);
        if (allowed_page) res.headers.emplace_back("Access-Control-Allow-Origin", origin);
        // Sent to other origins too once one is configured: the answer depends on the Origin
        // header, and a shared cache must not give one origin's copy to another.
        if (!settings_.allowed_origin.empty()) res.headers.emplace_back("Vary", "Origin");
        reply(std::move(res));
    };
    HttpResponse res;
    // Answered ahead of the address limit and the route table, so these checks use up none of the
    // address's allowance and need no rows of their own.
    if (req.method == "OPTIONS") {
        // A browser's check before a cross-origin request: answered for the allowed origin only.
        if (!allowed_page) return finish(refusal(403));
        res.status = 204;
        res.headers.emplace_back("Access-Control-Allow-Methods", "GET, POST");
        res.headers.emplace_back("Access-Control-Allow-Headers", "Authorization, Content-Type");
        // The browser may reuse this permission for 600 seconds, ten minutes, before it asks
        // again.
        res.headers.emplace_back("Access-Control-Max-Age", "600");
        return finish(std::move(res));
    }
    // Health checks are exempt, so a monitor that polls often is not refused. The limit comes
    // before the route lookup, so requests for unknown paths count as well.
    if (req.path != "/health" && !by_address_.allow(req.remote_address)) {
        res.headers.emplace_back("Retry-After", "1");
        send_error(res, 429, "rate_limited", "too many requests from this address");
        return finish(std::move(res));
    }
    const Route* found = nullptr;
    bool path_known = false;
    for (const Route& route : kRoutes) {
        // A match on the path alone is remembered, which tells the two refusals apart: DELETE on
        // /v1/backup finds the path but no row and gets 405, an unknown path gets 404.
        if (route.path != req.path) continue;
        path_known = true;
        if (route.method == req.method) found = &route;
    }
    if (found == nullptr) return finish(refusal(path_known ? 405 : 404));
    try {
        // Returning here keeps the `finish` at the end from answering a second time.
        if (found->deferred != nullptr) return (this->*(found->deferred))(req, finish);
        (this->*(found->handler))(req, res);
    } catch (...) {
        // Replaces the response whole, so headers or a partial body set before the throw are not
        // sent.
        res = refusal(500);
    }
    finish(std::move(res));
}

// Takes the ticket from header to player: check its shape, hash it, look in the cache, then in the
// store, then test expiry and the player's own limit. Handlers call it first and stop on an empty
// result, because the error is already in `res`.
std::optional<std::string> Service::authenticate(const HttpRequest& req, HttpResponse& res) {
    const auto refuse = [&res](std::string_view message) {
        res.headers.emplace_back("WWW-Authenticate", "Bearer");
        send_error(res, 401, "unauthorized", message);
        return std::nullopt;
    };
    const std::string header = req.header("Authorization");
    constexpr std::string_view scheme = "Bearer ";
    // The scheme must stand at the very start and is compared with case, so "bearer " is refused.
    if (header.rfind(scheme, 0) != 0) return refuse("a session ticket is required");
    const std::string_view ticket = std::string_view(header).substr(scheme.size());
    // Anything but 64 lowercase hex digits is turned away before it costs a hash or a store
    // lookup.
    if (!is_lower_hex(ticket, kTicketBytes * 2)) return refuse("the session ticket is not valid");

    // The cache and the store are asked by hash; the ticket itself is not passed to either.
    const std::string ticket_hash = sha256_hex(ticket);
    const std::int64_t now = now_();
    std::optional<Session> session = sessions_.find(ticket_hash, now);
    if (!session) {
        auto stored = store_.find_session(ticket_hash);
        if (!stored.ok()) {
            store_unavailable(res, stored.error);
            return std::nullopt;
        }
        session = std::move(stored.value);
        // Only a session that was found is remembered, so a ticket unknown to the store is looked
        // up again each time it is presented.
        if (session) sessions_.remember(ticket_hash, *session, now);
    }
    // Tested for cached and stored sessions alike, so the cache cannot stretch a ticket's life. A
    // ticket is already dead in the second it expires: with expires_at 1000, now 999 passes and
    // 1000 does not.
    if (!session || session->expires_at <= now) {
        return refuse("the session ticket is not valid or has expired");
    }
    // Counted by player and not by ticket, so logging in again for more tickets gains no extra
    // allowance. It has to wait until the session has named the player.
    if (!by_player_.allow(session->player_id)) {
        res.headers.emplace_back("Retry-After", "1");
        send_error(res, 429, "rate_limited", "too many requests for this player");
        return std::nullopt;
    }
    return session->player_id;
}

void Service::login(const HttpRequest& req, const Responder& finish) {
    HttpResponse res;
    // Sends the error already written to `res`. It captures by reference, so it serves only the
    // refusals made before login returns; the store's callback builds a response of its own.
    const auto refuse = [&finish, &res] { finish(std::move(res)); };
    const auto body = parse_object(req, res);
    if (!body) return refuse();
    const auto id = body->find("custom_id");
    if (id == body->end() || !id->is_string()) {
        bad_request(res, "custom_id must be text");
        return refuse();
    }
    const auto& custom_id = id->get_ref<const std::string&>();
    if (auto problem = check_custom_id(custom_id); !problem.empty()) {
        bad_request(res, problem);
        return refuse();
    }
    bool create = true;
    bool want_profile = true;
    if (!read_flag(*body, "create_account", create, res)) return refuse();
    if (!read_flag(*body, "want_profile", want_profile, res)) return refuse();

    // The plain ticket exists only here and in the answer; the request to the store carries its
    // hash, which authenticate computes again later. custom_id is hashed in the same way.
    std::string ticket = random_hex(kTicketBytes);
    const std::int64_t now = now_();
    LoginRequest request{.custom_id_hash = sha256_hex(custom_id),
                         .create_account = create,
                         .new_player_id = random_hex(kPlayerIdBytes),
                         .ticket_hash = sha256_hex(ticket),
                         .now = now,
                         .ticket_expires_at = now + settings_.ticket_lifetime_seconds};
    // Copied out first, because the request is moved into the store call while the callback still
    // needs the time.
    const std::int64_t expires_at = request.ticket_expires_at;
    // Answered once the session is committed, from the store's thread where it has one.
    store_.login_later(
        std::move(request), [this, finish, ticket = std::move(ticket), expires_at,
                             want_profile](const StoreResult<LoginOutcome>& outcome) {
            HttpResponse done;
            if (!outcome.ok()) {
                store_unavailable(done, outcome.error);
            } else if (outcome.value.status == LoginStatus::not_found) {
                send_error(done, 404, "not_found", "no account has this custom_id");
            } else {
                // The player id comes from the outcome, not from the new_player_id offered above,
                // so the client gets the id of the account the login ended with.
                json answer{{"player_id", outcome.value.profile.player_id},
                            {"session_ticket", ticket},
                            {"ticket_expires_at", expires_at},
                            {"newly_created", outcome.value.status == LoginStatus::created}};
                if (want_profile) {
                    answer["info"] = json{{"profile", profile_json(outcome.value.profile)}};
                }
                send_json(done, 200, answer);
            }
            finish(std::move(done));
        });
}

void Service::title_data(const HttpRequest& req, HttpResponse& res) {
    if (!authenticate(req, res)) return;
    const std::int64_t now = now_();
    // The title data is asked for without a player, so one cached text serves all callers. The
    // ticket is still checked first, on a cache hit too.
    if (auto body = title_data_.find(now)) {
        res.status = 200;
        res.body = std::move(*body);
        return;
    }
    const auto data = store_.title_data();
    if (!data.ok()) return store_unavailable(res, data.error);
    send_json(res, 200, json{{"data", data.value}});
    // Keeps the serialized body, so it must follow send_json. Store failures have returned by now
    // and are not remembered. `now` was read before the store was asked, so the time spent reading
    // counts toward the entry's age.
    title_data_.remember(res.body, now);
}

void Service::statistics(const HttpRequest& req, const Responder& finish) {
    HttpResponse res;
    // Every refusal below is answered at once.
    struct AnswerUnlessDeferred {
        const Responder& finish;
        HttpResponse& res;
        bool deferred = false;
        // Runs at each early return, after the check has written its error to `res`. `res` must be
        // declared before this object so that it still exists when the destructor moves it.
        ~AnswerUnlessDeferred() {
            if (!deferred) finish(std::move(res));
        }
    } answer{finish, res};
    const auto player = authenticate(req, res);
    if (!player) return;
    const auto body = parse_object(req, res);
    if (!body) return;
    const auto list = body->find("statistics");
    if (list == body->end() || !list->is_array() || list->empty() ||
        list->size() > settings_.max_entries_per_write) {
        return bad_request(res, "statistics must be a list of 1 to " +
                                    std::to_string(settings_.max_entries_per_write) + " entries");
    }
    std::vector<StatisticValue> values;
    for (const json& entry : *list) {
        if (!entry.is_object()) return bad_request(res, "each statistic must be an object");
        const auto name = entry.find("name");
        const auto value = entry.find("value");
        if (name == entry.end() || !name->is_string()) {
            return bad_request(res, "a statistic needs a name");
        }
        const auto& text = name->get_ref<const std::string&>();
        if (!settings_.statistics.contains(text)) {
            return bad_request(res, "unknown statistic name");
        }
        // A value written as 5.0 is a floating-point number to the parser and is refused, even
        // though it is whole.
        if (value == entry.end() || !value->is_number_integer()) {
            return bad_request(res, "a statistic value must be a whole number");
        }
        const auto number = value->get<std::int64_t>();
        // Numbers above the signed 64-bit range wrap in the conversion above: 18446744073709551615
        // becomes -1, which would pass the range test below. The unsigned form is therefore tested
        // on its own first.
        if (value->is_number_unsigned() &&
            value->get<std::uint64_t>() > std::uint64_t{std::numeric_limits<std::int32_t>::max()}) {
            return bad_request(res, "a statistic value must fit in 32 bits");
        }
        if (number < std::numeric_limits<std::int32_t>::min() ||
            number > std::numeric_limits<std::int32_t>::max()) {
            return bad_request(res, "a statistic value must fit in 32 bits");
        }
        // A name listed twice is kept twice, in order, and both count toward `updated`.
        values.push_back({.name = text, .value = static_cast<std::int32_t>(number)});
    }
    // Taken before the vector is moved into the store call; its size cannot be relied on
    // afterwards.
    const std::size_t count = values.size();
    // Set before the store call, from which point the callback owns the answer; otherwise the
    // destructor would send `res` as well. The callback copies `finish`, since the reference
    // belongs to handle's frame.
    answer.deferred = true;
    store_.set_statistics_later(*player, std::move(values), now_(),
                                [this, finish, count](const StoreStatus& written) {
                                    HttpResponse done;
                                    if (written.ok()) {
                                        send_json(done, 200, json{{"updated", count}});
                                    } else {
                                        store_unavailable(done, written.error);
                                    }
                                    finish(std::move(done));
                                });
}

void Service::display_name(const HttpRequest& req, HttpResponse& res) {
    const auto player = authenticate(req, res);
    if (!player) return;
    const auto body = parse_object(req, res);
    if (!body) return;
    const auto name = body->find("display_name");
    if (name == body->end() || !name->is_string()) {
        return bad_request(res, "display_name must be text");
    }
    const auto& text = name->get_ref<const std::string&>();
    if (auto problem = check_display_name(text); !problem.empty()) return bad_request(res, problem);
    if (const auto s = store_.set_display_name(*player, text); !s.ok()) {
        return store_unavailable(res, s.error);
    }
    send_json(res, 200, json{{"display_name", text}});
}

void Service::user_data(const HttpRequest& req, HttpResponse& res) {
    const auto player = authenticate(req, res);
    if (!player) return;
    const auto body = parse_object(req, res);
    if (!body) return;
    TextMap entries;
    if (!read_entries(*body, "data", settings_.max_entries_per_write, entries, res)) return;
    // The key limit is handed to the store, because this request shows only the new entries and
    // not how many keys the player already holds.
    const auto written =
        store_.set_user_data(*player, entries, settings_.max_user_data_keys, now_());
    if (!written.ok()) return store_unavailable(res, written.error);
    // The write itself reports this, and it is the client's error: 400, not the 503 of a storage
    // failure.
    if (written.value == UserDataWrite::too_many_keys) {
        return bad_request(res, "a player may hold at most " +
                                    std::to_string(settings_.max_user_data_keys) + " keys");
    }
    send_json(res, 200, json{{"updated", entries.size()}});
}

void Service::leaderboard(const HttpRequest& req, HttpResponse& res) {
    const auto player = authenticate(req, res);
    if (!player) return;
    const std::string statistic = req.param("statistic").value_or("LevelPlayer");
    // Checked even though a default exists: a configuration without LevelPlayer refuses a request
    // that names no statistic.
    if (!settings_.statistics.contains(statistic)) {
        return bad_request(res, "unknown statistic name");
    }
    int start = 0;
    int count = 0;
    if (!read_count(req, "start", 0, 0, kLeaderboardMaxStart, start, res)) return;
    if (!read_count(req, "count", 10, 1, kLeaderboardMaxCount, count, res)) return;
    const auto entries = store_.leaderboard(statistic, start, count);
    if (!entries.ok()) return store_unavailable(res, entries.error);
    // Asked for separately because the caller may be far outside the page. If either read fails
    // the whole request is answered 503, never a page without this part.
    const auto mine = store_.leaderboard_entry(statistic, *player);
    if (!mine.ok()) return store_unavailable(res, mine.error);
    json list = json::array();
    for (const auto& e : entries.value) list.push_back(leaderboard_json(e));
    // The caller's own place, wherever it is; null until the player has a value.
    send_json(res, 200,
              json{{"statistic", statistic},
                   {"entries", list},
                   {"player", mine.value ? leaderboard_json(*mine.value) : json(nullptr)}});
}

void Service::own_leaderboard_entry(const HttpRequest& req, HttpResponse& res) {
    const auto player = authenticate(req, res);
    if (!player) return;
    const std::string statistic = req.param("statistic").value_or("LevelPlayer");
    if (!settings_.statistics.contains(statistic)) {
        return bad_request(res, "unknown statistic name");
    }
    const auto entry = store_.leaderboard_entry(statistic, *player);
    if (!entry.ok()) return store_unavailable(res, entry.error);
    // A player without a value is not an error: the status is 200 and `entry` is null.
    send_json(res, 200,
              json{{"statistic", statistic},
                   {"entry", entry.value ? leaderboard_json(*entry.value) : json(nullptr)}});
}

// Asks the store on each call, so an instance that is running but cannot reach its storage answers
// 503. No ticket is needed.
void Service::health(const HttpRequest&, HttpResponse& res) {
    if (const auto s = store_.check(); !s.ok()) return store_unavailable(res, s.error);
    send_json(res, 200, json{{"status", "ok"}, {"schema_version", store_.schema_version()}});
}

}  // namespace backend
