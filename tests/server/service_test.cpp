// The service over real HTTP on loopback: accounts and tickets, every refused input, limits.
#include <gtest/gtest.h>
#include <httplib.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <mutex>
#include <nlohmann/json.hpp>
#include <thread>
#include <vector>

#include "server/crypto.h"
#include "service_on_both_stores.h"

using nlohmann::json;
using namespace backend;
using backend::testing::Answer;
using backend::testing::ManualClock;
using backend::testing::RunningService;
using backend::testing::ScratchFolder;
using backend::testing::ServiceOnBothStores;
using backend::testing::store_name;
using backend::testing::StoreKind;

namespace {

// Two different devices for tests that need two accounts. At 32 characters, finding one of them in
// stored bytes or in a log line cannot be chance.
constexpr const char* kDevice = "0123456789abcdef0123456789abcdef";
constexpr const char* kOtherDevice = "fedcba9876543210fedcba9876543210";

// Every case runs on the SQLite file and on a PostgreSQL schema of its own.
class ServiceTest : public ServiceOnBothStores {
  protected:
    // Everything the store keeps, as bytes or text, once the service has stopped.
    std::string stored_bytes() {
        if (GetParam() == StoreKind::postgres) return schema_.all_rows();
        std::string bytes;
        // SQLite in WAL mode may hold recent writes in the -wal file alone, so both files are
        // searched. A file that does not exist adds nothing, since its stream reads as empty.
        for (const char* name : {"backend.db", "backend.db-wal"}) {
            std::ifstream in(folder_.path() / name, std::ios::binary);
            bytes += std::string(std::istreambuf_iterator<char>(in), {});
        }
        return bytes;
    }

    Answer login(const std::string& device = kDevice) {
        return call("POST", "/v1/login", json{{"custom_id", device}}.dump());
    }
    // Every call is a new login and so yields a new ticket for the same account. It uses EXPECT
    // because ASSERT returns without a value, which a function returning a string does not allow.
    std::string ticket_of(const std::string& device = kDevice) {
        const Answer a = login(device);
        EXPECT_EQ(a.status, 200);
        return a.body.value("session_ticket", "");
    }
};

// Runs each TEST_P once per store and ends its name with store_name's text. The PostgreSQL half is
// skipped in SetUp when no test server is available.
INSTANTIATE_TEST_SUITE_P(Stores, ServiceTest,
                         ::testing::Values(StoreKind::sqlite, StoreKind::postgres), store_name);

TEST_P(ServiceTest, LoginCreatesTheAccountOnceAndReturnsTheProfile) {
    const Answer first = login();
    ASSERT_EQ(first.status, 200);
    EXPECT_TRUE(first.body["newly_created"].get<bool>());
    const std::string player = first.body["player_id"];
    EXPECT_EQ(first.body["info"]["profile"]["player_id"], player);
    EXPECT_EQ(first.body["info"]["profile"]["display_name"], "");
    // Each hex digit carries 4 bits, so 64 digits make up the 256.
    EXPECT_TRUE(is_lower_hex(first.body["session_ticket"].get<std::string>(), 64))
        << "256 random bits";

    const Answer again = login();
    ASSERT_EQ(again.status, 200);
    EXPECT_FALSE(again.body["newly_created"].get<bool>());
    EXPECT_EQ(again.body["player_id"], player);
    // A second login opens another session on the same account instead of handing out the first
    // ticket again.
    EXPECT_NE(again.body["session_ticket"], first.body["session_ticket"]);
    EXPECT_NE(login(kOtherDevice).body["player_id"], player);
}

// The store starts empty, so a login that may not create an account finds none and gets 404. The
// second login may create one; refusing the profile drops the whole "info" object from the answer
// instead of leaving it empty.
TEST_P(ServiceTest, LoginWithoutCreationOrProfileWhenAsked) {
    const Answer missing =
        call("POST", "/v1/login", json{{"custom_id", kDevice}, {"create_account", false}}.dump());
    EXPECT_EQ(missing.status, 404);
    EXPECT_EQ(missing.body["error"], "not_found");
    const Answer bare =
        call("POST", "/v1/login", json{{"custom_id", kDevice}, {"want_profile", false}}.dump());
    ASSERT_EQ(bare.status, 200);
    EXPECT_FALSE(bare.body.contains("info"));
}

TEST_P(ServiceTest, EveryPlayerRequestNeedsAValidTicket) {
    const std::string mine = ticket_of();
    // Has the right form but belongs to no session, so its refusal has to come from the session
    // lookup and not from a check of its shape.
    const std::string forged = random_hex(32);
    struct Case {
        const char* what;
        std::string ticket;
    };
    // The empty ticket makes call() leave out the Authorization header altogether. The others are
    // sent, and fail by alphabet, by length, by letter case or by being unknown.
    const Case cases[] = {
        {"missing", ""},
        {"not hex", std::string(64, 'z')},
        {"too short", mine.substr(0, 32)},
        {"upper case copy",
         [&] {
             // Upper-case digits spell the same number, so a comparison that ignores case, or one
             // made after decoding the hex, would accept this copy. Tickets are matched as exact
             // lower-case text.
             std::string t = mine;
             for (char& c : t) c = static_cast<char>(std::toupper(c));
             return t;
         }()},
        {"well formed but never issued", forged},
    };
    const std::pair<const char*, const char*> requests[] = {
        {"GET", "/v1/title-data"}, {"POST", "/v1/statistics"}, {"POST", "/v1/display-name"},
        {"POST", "/v1/user-data"}, {"GET", "/v1/leaderboard"}, {"GET", "/v1/leaderboard/me"},
    };
    for (const auto& c : cases) {
        for (const auto& [method, path] : requests) {
            // The same body goes to every path, although it only suits the display name. A 401 on
            // the other POST paths shows that the ticket is judged before the body, which would
            // otherwise earn a 400.
            const Answer a = call(method, path, R"({"display_name":"x"})", c.ticket);
            EXPECT_EQ(a.status, 401) << c.what << " " << path;
            EXPECT_EQ(a.body["error"], "unauthorized") << c.what << " " << path;
        }
    }
    // The control: the genuine ticket still works after all the refusals, so the 401s above were
    // not caused by a broken service or a lost session.
    EXPECT_EQ(call("GET", "/v1/title-data", "", mine).status, 200);
}

// A browser page may call the service only from the one origin set: its checks are answered and
// its answers may be read; any other origin gets neither.
TEST_P(ServiceTest, BrowserPagesOfTheAllowedOriginOnly) {
    ServiceSettings settings = backend::testing::unlimited_settings();
    settings.allowed_origin = "https://play.dezhban.test";
    // Replaces the service that SetUp started, as the settings are handed over at construction.
    // The store's data stays, but port and client are new.
    start(settings);
    const std::string ticket = ticket_of();
    struct Case {
        const char* origin;
        bool allowed;
    };
    // The refused origins each differ in one way: another host, http in place of https, and a host
    // that merely begins with the allowed one, which a prefix comparison would let through. "null"
    // is what browsers send for a page without an origin of its own, such as a sandboxed frame.
    for (const Case c : {Case{"https://play.dezhban.test", true}, Case{"https://evil.test", false},
                         Case{"http://play.dezhban.test", false},
                         Case{"https://play.dezhban.test.evil.test", false}, Case{"null", false}}) {
        SCOPED_TRACE(c.origin);
        // The browser's preflight: an OPTIONS request that asks whether the real one may follow.
        // It carries no ticket, as browsers send none with it, so it must be answered without one.
        auto check =
            client_->Options("/v1/title-data",
                             httplib::Headers{{"Origin", c.origin},
                                              {"Access-Control-Request-Method", "GET"},
                                              {"Access-Control-Request-Headers", "authorization"}});
        ASSERT_TRUE(check);
        EXPECT_EQ(check->status, c.allowed ? 204 : 403);
        // get_header_value gives an empty string for an absent header, so the comparison with ""
        // means that a refused origin gets no permission header.
        EXPECT_EQ(check->get_header_value("Access-Control-Allow-Origin"),
                  c.allowed ? c.origin : "");
        if (c.allowed) {
            // Without this header in the answer a browser would hold back the real request,
            // because Authorization is not among the headers a page may send to another origin
            // unasked.
            EXPECT_NE(check->get_header_value("Access-Control-Allow-Headers").find("Authorization"),
                      std::string::npos);
        }
        // The real request, sent even for refused origins, because a client that is not a browser
        // can skip the preflight. The ticket alone decides the status; the origin decides whether
        // the permission header is present.
        auto read = client_->Get(
            "/v1/title-data",
            httplib::Headers{{"Origin", c.origin}, {"Authorization", "Bearer " + ticket}});
        ASSERT_TRUE(read);
        EXPECT_EQ(read->status, 200) << "the service answers; the browser decides who reads it";
        EXPECT_EQ(read->get_header_value("Access-Control-Allow-Origin"), c.allowed ? c.origin : "");
    }
}

// Without an origin set no page may call it at all.
TEST_P(ServiceTest, NoOriginSetNoBrowserPage) {
    // The fixture's default settings leave allowed_origin as it is, so this origin, allowed in the
    // test above, is refused here.
    auto check =
        client_->Options("/v1/login", httplib::Headers{{"Origin", "https://play.dezhban.test"},
                                                       {"Access-Control-Request-Method", "POST"}});
    ASSERT_TRUE(check);
    EXPECT_EQ(check->status, 403);
    EXPECT_FALSE(check->has_header("Access-Control-Allow-Origin"));
}

// These requests go through client_ directly because call() puts "Bearer " before every ticket by
// itself.
TEST_P(ServiceTest, AValidTicketSentWithAnotherSchemeIsRefused) {
    const std::string mine = ticket_of();
    // The accepted form is "Bearer", one space and the ticket. The last two entries break just the
    // spacing: none at all, and two spaces, where the second would become part of the ticket.
    for (const std::string& header : {"Basic " + mine, "Token " + mine, "Digest " + mine, mine,
                                      "Bearer" + mine, "Bearer  " + mine}) {
        // Ten characters are enough to tell the cases apart without printing the whole ticket in
        // the test output.
        SCOPED_TRACE(header.substr(0, 10));
        auto result = client_->Get("/v1/title-data", httplib::Headers{{"Authorization", header}});
        ASSERT_TRUE(result);
        EXPECT_EQ(result->status, 401);
        EXPECT_EQ(json::parse(result->body, nullptr, false)["error"], "unauthorized");
    }
    auto good =
        client_->Get("/v1/title-data", httplib::Headers{{"Authorization", "Bearer " + mine}});
    ASSERT_TRUE(good);
    EXPECT_EQ(good->status, 200);
}

TEST_P(ServiceTest, TicketsExpire) {
    const std::string ticket = ticket_of();
    // For a login at time T and a lifetime L, the ticket works at T + L - 1 and is refused at T +
    // L: the last second is excluded. The request just before the limit also matters, because a
    // session remembered from it must not carry the ticket past its end.
    clock_.now += ServiceSettings{}.ticket_lifetime_seconds - 1;
    EXPECT_EQ(call("GET", "/v1/title-data", "", ticket).status, 200);
    clock_.now += 1;
    EXPECT_EQ(call("GET", "/v1/title-data", "", ticket).status, 401);
    EXPECT_EQ(call("GET", "/v1/title-data", "", ticket_of()).status, 200) << "a new login works";
}

TEST_P(ServiceTest, ATicketActsOnlyForItsOwnPlayer) {
    const Answer a = login(kDevice);
    const Answer b = login(kOtherDevice);
    const std::string b_ticket = b.body["session_ticket"];
    ASSERT_EQ(call("POST", "/v1/display-name", R"({"display_name":"دارا"})", b_ticket).status, 200);
    ASSERT_EQ(call("POST", "/v1/user-data", R"({"data":{"for u":"orvane"}})", b_ticket).status,
              200);

    // Read straight from the store, so the check does not depend on what the service chooses to
    // show. ok() tells that the store answered; an empty value would mean that there is no such
    // player, hence both are asserted before use.
    const auto first = service_->store().player(a.body["player_id"].get<std::string>());
    ASSERT_TRUE(first.ok() && first.value);
    EXPECT_EQ(first.value->profile.display_name, "");
    // The first player must be untouched, not just different: a write that reached both accounts
    // would pass a check of the second one alone.
    EXPECT_TRUE(first.value->user_data.empty());
    const auto second = service_->store().player(b.body["player_id"].get<std::string>());
    ASSERT_TRUE(second.ok() && second.value);
    EXPECT_EQ(second.value->profile.display_name, "دارا");
    EXPECT_EQ(second.value->user_data.at("for u"), "orvane");
}

TEST_P(ServiceTest, NoTicketOrDeviceIdentifierIsStoredInTheClear) {
    const std::string ticket = ticket_of();
    // stored_bytes() expects a stopped service, so that nothing is written while the files or rows
    // are read.
    service_->stop();
    const std::string bytes = stored_bytes();
    // Needed for the two searches below, which would succeed on empty input without having proved
    // anything.
    ASSERT_FALSE(bytes.empty());
    EXPECT_EQ(bytes.find(ticket), std::string::npos);
    EXPECT_EQ(bytes.find(kDevice), std::string::npos);
    // Also shows that the searched bytes really contain the session, so the absence of the ticket
    // itself means something.
    EXPECT_NE(bytes.find(sha256_hex(ticket)), std::string::npos) << "only its hash";
}

TEST_P(ServiceTest, PlayerWritesAreStoredAndTitleDataIsRead) {
    const std::string ticket = ticket_of();
    // Title data has no write request in these tests; it is put into the store directly, as an
    // operator's change would be. The two keys differ in the case of their first letter and must
    // come back exactly as written.
    ASSERT_TRUE(service_->store().set_title_data("Pack_Offone", "on", 1).ok());
    ASSERT_TRUE(service_->store().set_title_data("pack_Limited1", "off", 1).ok());
    const Answer title = call("GET", "/v1/title-data", "", ticket);
    ASSERT_EQ(title.status, 200);
    EXPECT_EQ(title.body["data"], (json{{"Pack_Offone", "on"}, {"pack_Limited1", "off"}}));

    EXPECT_EQ(call("POST", "/v1/statistics", R"({"statistics":[{"name":"LevelPlayer","value":7}]})",
                   ticket)
                  .status,
              200);
    EXPECT_EQ(call("POST", "/v1/statistics", R"({"statistics":[{"name":"LevelPlayer","value":3}]})",
                   ticket)
                  .status,
              200);
    EXPECT_EQ(call("POST", "/v1/display-name", R"({"display_name":"کوروش بزرگ"})", ticket).status,
              200);
    // One key per request. The count of four further down shows that each write adds to the stored
    // entries instead of replacing the whole set.
    for (const char* key : {"PackOff", "pack_Limited1", "pack_Limited2", "for u"}) {
        EXPECT_EQ(
            call("POST", "/v1/user-data", json{{"data", {{key, "orvane"}}}}.dump(), ticket).status,
            200);
    }
    // Logging in again with the same device is how the test learns the player's id, which the
    // ticket alone does not reveal.
    const auto id = login().body["player_id"].get<std::string>();
    const auto details = service_->store().player(id);
    ASSERT_TRUE(details.ok() && details.value);
    EXPECT_EQ(details.value->profile.display_name, "کوروش بزرگ");
    // Two writes under one name leave one entry, so the second replaced the first rather than
    // being added beside it.
    ASSERT_EQ(details.value->statistics.size(), 1u);
    EXPECT_EQ(details.value->statistics[0].value, 3) << "a lower value replaces a higher one";
    EXPECT_EQ(details.value->user_data.size(), 4u);
}

TEST_P(ServiceTest, ChangedTitleDataAndDroppedSessionsReachPlayersWithinTheReuseTime) {
    const std::string ticket = ticket_of();
    ASSERT_TRUE(service_->store().set_title_data("Pack_Offone", "on", 1).ok());
    // Besides checking the value, this read lets the service remember "on", so the later read must
    // notice the change in the store.
    EXPECT_EQ(call("GET", "/v1/title-data", "", ticket).body["data"]["Pack_Offone"], "on");
    // Another instance (or the admin command) switches the offer off.
    ASSERT_TRUE(service_->store().set_title_data("Pack_Offone", "off", 2).ok());
    // One second beyond the reuse time, so the remembered value is out of date however the exact
    // boundary is counted.
    clock_.now += ServiceSettings{}.read_cache_seconds + 1;
    EXPECT_EQ(call("GET", "/v1/title-data", "", ticket).body["data"]["Pack_Offone"], "off");

    // Eight more logins of the same device drop the first session in the store.
    for (int i = 0; i < 8; ++i) {
        // A second between logins gives each session its own time, so it is clear which one is the
        // oldest and has to go: the session of `ticket`, the first of nine.
        clock_.now += 1;
        ticket_of();
    }
    // The earlier request may have left this session remembered in the service. Once the reuse
    // time is over, the lookup must go back to the store, where the session is gone.
    clock_.now += ServiceSettings{}.read_cache_seconds + 1;
    EXPECT_EQ(call("GET", "/v1/title-data", "", ticket).status, 401);
}

TEST_P(ServiceTest, BadInputIsRefusedWithAClearClientError) {
    const std::string ticket = ticket_of();
    // One character beyond 64 for the key and beyond 1024 for the value, both refused in the cases
    // below.
    const std::string long_key(65, 'k');
    const std::string long_value(1025, 'v');
    struct Case {
        const char* what;
        const char* path;
        std::string body;
    };
    // Several cases sit right at an edge. 2147483648 and -2147483649 are one outside the signed
    // 32-bit range, while 18446744073709551615 is the largest unsigned 64-bit number and turns
    // into -1 when converted to a signed type, so a range check made after such a conversion would
    // accept it. In the UTF-8 case the byte c3 announces a second byte of 80 to bf, and 28 is not
    // one.
    const Case cases[] = {
        {"login: not JSON", "/v1/login", "{\"custom_id\":"},
        {"login: not an object", "/v1/login", "[\"0123456789abcdef\"]"},
        {"login: no custom_id", "/v1/login", "{}"},
        {"login: custom_id a number", "/v1/login", R"({"custom_id":12345678901})"},
        {"login: custom_id too short", "/v1/login", R"({"custom_id":"abc"})"},
        {"login: custom_id too long", "/v1/login",
         json{{"custom_id", std::string(129, 'a')}}.dump()},
        {"login: custom_id with a quote", "/v1/login", R"({"custom_id":"abcdefgh' OR 1=1"})"},
        {"login: flag not boolean", "/v1/login",
         R"({"custom_id":"abcdefgh","create_account":"yes"})"},
        {"name: missing", "/v1/display-name", "{}"},
        {"name: empty", "/v1/display-name", R"({"display_name":""})"},
        {"name: 25 characters", "/v1/display-name",
         json{{"display_name", std::string(25, 'a')}}.dump()},
        {"name: markup", "/v1/display-name", R"({"display_name":"<b>x</b>"})"},
        {"name: control character", "/v1/display-name", "{\"display_name\":\"a\\u0007b\"}"},
        {"name: leading space", "/v1/display-name", R"({"display_name":" دارا"})"},
        {"name: invalid UTF-8", "/v1/display-name", "{\"display_name\":\"\xc3\x28\"}"},
        {"statistics: not a list", "/v1/statistics", R"({"statistics":{"name":"LevelPlayer"}})"},
        {"statistics: empty list", "/v1/statistics", R"({"statistics":[]})"},
        {"statistics: unknown name", "/v1/statistics",
         R"({"statistics":[{"name":"Coins","value":1}]})"},
        {"statistics: fraction", "/v1/statistics",
         R"({"statistics":[{"name":"LevelPlayer","value":1.5}]})"},
        {"statistics: text value", "/v1/statistics",
         R"({"statistics":[{"name":"LevelPlayer","value":"3"}]})"},
        {"statistics: above 32 bits", "/v1/statistics",
         R"({"statistics":[{"name":"LevelPlayer","value":2147483648}]})"},
        {"statistics: below 32 bits", "/v1/statistics",
         R"({"statistics":[{"name":"LevelPlayer","value":-2147483649}]})"},
        {"statistics: huge", "/v1/statistics",
         R"({"statistics":[{"name":"LevelPlayer","value":18446744073709551615}]})"},
        {"user data: not an object", "/v1/user-data", R"({"data":["PackOff"]})"},
        {"user data: empty", "/v1/user-data", R"({"data":{}})"},
        {"user data: number value", "/v1/user-data", R"({"data":{"PackOff":1}})"},
        {"user data: key too long", "/v1/user-data", json{{"data", {{long_key, "orvane"}}}}.dump()},
        {"user data: value too long", "/v1/user-data",
         json{{"data", {{"PackOff", long_value}}}}.dump()},
        {"user data: control in key", "/v1/user-data", "{\"data\":{\"a\\nb\":\"orvane\"}}"},
        {"user data: eleven entries", "/v1/user-data",
         [] {
             // Keys k0 to k10 make eleven entries. They are short and valid, which leaves their
             // number as the reason for the refusal.
             json d = json::object();
             for (int i = 0; i < 11; ++i) d["k" + std::to_string(i)] = "v";
             return json{{"data", d}}.dump();
         }()},
    };
    for (const auto& c : cases) {
        // A valid ticket goes with each body, so a 401 cannot hide the 400 that is being tested.
        const Answer a = call("POST", c.path, c.body, ticket);
        EXPECT_EQ(a.status, 400) << c.what;
        EXPECT_EQ(a.body.value("error", ""), "bad_request") << c.what;
        EXPECT_FALSE(a.body.value("message", "").empty()) << c.what;
    }
    // Counts of any length are refused without arithmetic past their range.
    for (const char* query :
         {"count=101", "count=0", "count=0101x", "start=-1", "start=10001", "start=999999999999",
          "start=99999999999999999999999999999999", "count=4294967297", "start=1e3",
          "start=", "start=%2", "start=+5", "statistic=Coins", "statistic=LevelPlayer%00"}) {
        // 4294967297 is 2^32 + 1 and would wrap to a permitted count of 1 in 32 bits. "0101x" and
        // "1e3" start with digits, so a parser that stops at the first other character would take
        // them. "%2" is a cut-off escape, and "LevelPlayer%00" decodes to the right name plus a
        // zero byte, which a C string comparison would not see.
        const Answer a = call("GET", std::string("/v1/leaderboard?") + query, "", ticket);
        EXPECT_EQ(a.status, 400) << query;
        EXPECT_EQ(a.body.value("error", ""), "bad_request") << query;
    }
    // Both values are the largest accepted, as 10001 and 101 were refused above. A page starting
    // past the end of the board is still answered with 200.
    EXPECT_EQ(call("GET", "/v1/leaderboard?start=10000&count=100", "", ticket).status, 200)
        << "the deepest page allowed";
    // %31 is "1" and %50 is "P", so the service sees start=1 and statistic=LevelPlayer. Undecoded,
    // both would be refused.
    EXPECT_EQ(call("GET", "/v1/leaderboard?start=%31&statistic=Level%50layer", "", ticket).status,
              200)
        << "parameters are percent-decoded";
    EXPECT_EQ(call("GET", "/v1/title-data", "", ticket).status, 200) << "the service is still up";
}

TEST_P(ServiceTest, AStatisticsListOfTheMostEntriesIsTakenWholeAndTheLastValueWins) {
    const std::string ticket = ticket_of();
    // Builds a list that names the same statistic over and over with the values 1 to `entries`, so
    // the last value equals the length of the list.
    const auto list_of = [](int entries) {
        json list = json::array();
        for (int i = 1; i <= entries; ++i) list.push_back({{"name", "LevelPlayer"}, {"value", i}});
        return json{{"statistics", list}}.dump();
    };
    const Answer most = call("POST", "/v1/statistics", list_of(10), ticket);
    ASSERT_EQ(most.status, 200);
    // "updated" counts the entries taken, 10, and not the distinct statistics, of which there is
    // just one.
    EXPECT_EQ(most.body["updated"], 10);
    EXPECT_EQ(call("GET", "/v1/leaderboard/me", "", ticket).body["entry"]["value"], 10);
    // One entry more is refused as a whole with 400, not cut down to the first ten.
    EXPECT_EQ(call("POST", "/v1/statistics", list_of(11), ticket).status, 400);
}

TEST_P(ServiceTest, OversizedBodiesAndUnknownRequestsGetJsonErrors) {
    const std::string ticket = ticket_of();
    // One byte over the limit. RunningService gives the same limit to the HTTP front, and a
    // refusal made there must have the JSON form of the service's other errors. The body is blanks
    // and no JSON, so 413 instead of 400 shows that the size is judged first.
    const Answer big = call("POST", "/v1/user-data",
                            std::string(ServiceSettings{}.max_body_bytes + 1, ' '), ticket);
    EXPECT_EQ(big.status, 413);
    EXPECT_EQ(big.body.value("error", ""), "payload_too_large");
    const Answer unknown = call("GET", "/v1/nothing", "", ticket);
    EXPECT_EQ(unknown.status, 404);
    EXPECT_EQ(unknown.body.value("error", ""), "not_found");
}

TEST_P(ServiceTest, AcceptsPersianNamesWithTheirMarks) {
    const std::string ticket = ticket_of();
    // The third name contains a zero-width non-joiner, an invisible character that Persian
    // spelling needs; a filter that drops all invisible characters would refuse it. The second has
    // Persian digits, and others have a space inside, which is allowed although a leading one is
    // not.
    for (const char* name :
         {"آرش کمانگیر", "نیلوفر۱۴۰۳", "می‌خواهم", "Player 7", "ژاله گیلانی"}) {
        EXPECT_EQ(
            call("POST", "/v1/display-name", json{{"display_name", name}}.dump(), ticket).status,
            200)
            << name;
    }
}

TEST_P(ServiceTest, LeaderboardRanksHighestFirstAndPages) {
    const char* devices[] = {"device-aaaaaaaa", "device-bbbbbbbb", "device-cccccccc"};
    // Neither rising nor falling, so a board in order of login or of writing would fail the
    // checks.
    const int values[] = {4, 9, 6};
    for (int i = 0; i < 3; ++i) {
        const std::string t = ticket_of(devices[i]);
        // The inner braces matter: a name pair and a value pair make one object, and the pair of
        // braces around it makes the list that the request needs. With one pair fewer "statistics"
        // would be an object, which is refused.
        const std::string body =
            json{{"statistics", {{{"name", "LevelPlayer"}, {"value", values[i]}}}}}.dump();
        ASSERT_EQ(call("POST", "/v1/statistics", body, t).status, 200);
    }
    // A new ticket for the first device, the player with the value 4, who is last of the three.
    const std::string ticket = ticket_of(devices[0]);
    const Answer top = call("GET", "/v1/leaderboard?count=2", "", ticket);
    ASSERT_EQ(top.status, 200);
    ASSERT_EQ(top.body["entries"].size(), 2u);
    EXPECT_EQ(top.body["entries"][0]["value"], 9);
    EXPECT_EQ(top.body["entries"][1]["value"], 6);
    // `start` counts the entries to skip, from 0, while "position" counts from 1. Skipping 9 and 6
    // leaves the value 4 at position 3, and a count larger than what is left is no error.
    const Answer rest = call("GET", "/v1/leaderboard?start=2&count=5", "", ticket);
    ASSERT_EQ(rest.body["entries"].size(), 1u);
    EXPECT_EQ(rest.body["entries"][0]["value"], 4);
    EXPECT_EQ(rest.body["entries"][0]["position"], 3);
    // Every page names the caller's own place, even when the page does not hold it.
    EXPECT_EQ(top.body["player"]["position"], 3);
    EXPECT_EQ(top.body["player"]["value"], 4);
    EXPECT_EQ(top.body["player"]["player_id"], rest.body["entries"][0]["player_id"]);

    // A tie ranks the value reached first higher; the newcomer has no place until it plays.
    const std::string late = ticket_of("device-dddddddd");
    EXPECT_TRUE(call("GET", "/v1/leaderboard", "", late).body["player"].is_null());
    // Puts the newcomer's 6 later in time than the 6 already on the board, so the tie has a
    // definite order.
    clock_.now += 10;
    ASSERT_EQ(call("POST", "/v1/display-name", R"({"display_name":"رستم"})", late).status, 200);
    ASSERT_EQ(
        call("POST", "/v1/statistics", R"({"statistics":[{"name":"LevelPlayer","value":6}]})", late)
            .status,
        200);
    // The board is now 9, 6, 6, 4. The newcomer's 6 is the later one and takes position 3, index 2
    // in the list.
    const Answer tied = call("GET", "/v1/leaderboard", "", late);
    ASSERT_EQ(tied.body["entries"].size(), 4u);
    EXPECT_EQ(tied.body["entries"][2]["display_name"], "رستم");
    EXPECT_EQ(tied.body["player"]["position"], 3);
    EXPECT_EQ(tied.body["player"]["display_name"], "رستم");
    // The player with 4 was third and has been pushed to fourth by the newcomer.
    EXPECT_EQ(call("GET", "/v1/leaderboard", "", ticket).body["player"]["position"], 4);
}

TEST_P(ServiceTest, EachPlayerFindsTheirOwnPlaceOnTheLeaderboard) {
    // Equal values keep the order in which they were reached: "b" reached 6 before "d".
    const char* devices[] = {"device-aaaaaaaa", "device-bbbbbbbb", "device-cccccccc",
                             "device-dddddddd"};
    const int values[] = {4, 6, 9, 6};
    std::vector<std::string> tickets;
    for (int i = 0; i < 4; ++i) {
        tickets.push_back(ticket_of(devices[i]));
        // Moves on before each write, so the two values of 6 are reached at different seconds.
        clock_.now += 1;
        const std::string body =
            json{{"statistics", {{{"name", "LevelPlayer"}, {"value", values[i]}}}}}.dump();
        ASSERT_EQ(call("POST", "/v1/statistics", body, tickets.back()).status, 200);
    }
    // The expected order is 9 for "c", 6 for "b", 6 for "d" and 4 for "a". This one page holds
    // everybody and serves as the reference for the single lookups below.
    const Answer board = call("GET", "/v1/leaderboard?count=10", "", tickets[0]);
    ASSERT_EQ(board.status, 200);
    for (int i = 0; i < 4; ++i) {
        const Answer own = call("GET", "/v1/leaderboard/me", "", tickets[i]);
        ASSERT_EQ(own.status, 200);
        const json& entry = own.body["entry"];
        ASSERT_TRUE(entry.is_object()) << devices[i];
        EXPECT_EQ(entry["value"], values[i]);
        // Positions count from 1 and list indexes from 0. The player with 4 is at position 4, so
        // the entry to compare is entries[3].
        const json& listed = board.body["entries"][entry["position"].get<int>() - 1];
        EXPECT_EQ(listed["player_id"], entry["player_id"]) << "the same place as on the board";
    }
    EXPECT_EQ(board.body["entries"][1]["player_id"],
              call("GET", "/v1/leaderboard/me", "", tickets[1]).body["entry"]["player_id"])
        << "b reached 6 first";

    const std::string newcomer = ticket_of("device-eeeeeeee");
    const Answer none = call("GET", "/v1/leaderboard/me", "", newcomer);
    // Having no place is a normal answer: status 200 with a null entry, not 404. An unknown
    // statistic is a client error even for a player without values.
    ASSERT_EQ(none.status, 200);
    EXPECT_TRUE(none.body["entry"].is_null()) << "no value, no place";
    EXPECT_EQ(call("GET", "/v1/leaderboard/me?statistic=Coins", "", newcomer).status, 400);
}

TEST_P(ServiceTest, RestartKeepsAccountsSessionsAndData) {
    const Answer first = login();
    const std::string ticket = first.body["session_ticket"];
    ASSERT_EQ(call("POST", "/v1/display-name", R"({"display_name":"سیمرغ"})", ticket).status, 200);
    ASSERT_EQ(call("POST", "/v1/user-data", R"({"data":{"PackOff":"orvane"}})", ticket).status,
              200);
    ASSERT_EQ(call("POST", "/v1/statistics",
                   R"({"statistics":[{"name":"LevelPlayer","value":12}]})", ticket)
                  .status,
              200);
    // The order matters: the service works on a reference to the PostgreSQL store and has to end
    // before it. With SQLite the service owns its store, and the last reset finds nothing to do.
    client_.reset();
    service_.reset();  // the server and (for PostgreSQL) its connections end here
    postgres_store_.reset();

    // Opens the same file or schema again. The ticket can then be found only in the store, as
    // whatever the old service remembered went with it.
    start();
    EXPECT_EQ(call("GET", "/v1/title-data", "", ticket).status, 200) << "the session survives";
    const Answer again = login();
    EXPECT_FALSE(again.body["newly_created"].get<bool>());
    EXPECT_EQ(again.body["info"]["profile"]["display_name"], "سیمرغ");
    const auto details = service_->store().player(first.body["player_id"].get<std::string>());
    ASSERT_TRUE(details.ok() && details.value);
    EXPECT_EQ(details.value->user_data.at("PackOff"), "orvane");
    EXPECT_EQ(details.value->statistics.at(0).value, 12);
}

TEST_P(ServiceTest, RateLimitsPerPlayerAndPerAddress) {
    ServiceSettings settings = backend::testing::unlimited_settings();
    // At 0.001 per second one request is regained in 1000 seconds, so in effect the burst alone
    // counts: three requests pass and the fourth gets 429. The login in ticket_of() uses none of
    // the three.
    settings.per_player = {.per_second = 0.001, .burst = 3};
    start(settings);
    const std::string ticket = ticket_of();
    for (int i = 0; i < 3; ++i) EXPECT_EQ(call("GET", "/v1/title-data", "", ticket).status, 200);
    const Answer limited = call("GET", "/v1/title-data", "", ticket);
    EXPECT_EQ(limited.status, 429);
    EXPECT_EQ(limited.body.value("error", ""), "rate_limited");
    // The other device has the same address but is another player, so its own allowance is still
    // full.
    EXPECT_EQ(call("GET", "/v1/title-data", "", ticket_of(kOtherDevice)).status, 200)
        << "others go on";

    settings = backend::testing::unlimited_settings();
    settings.per_address = {.per_second = 0.001, .burst = 2};
    start(settings);
    EXPECT_EQ(login().status, 200);
    EXPECT_EQ(login().status, 200);
    EXPECT_EQ(login().status, 429);
    EXPECT_EQ(call("GET", "/health").status, 200) << "the health check is not limited";
}

TEST(ServiceLog, NamesRequestsButNeverTicketsOrIdentifiers) {
    ScratchFolder folder;
    // The callback runs on the service's threads. The mutex and the list are declared before the
    // service and so are destroyed after it, as the callback refers to both.
    std::mutex mutex;
    std::vector<std::string> lines;
    RunningService service(folder.path() / "b.db", backend::testing::unlimited_settings(),
                           seconds_since_epoch, [&](std::string_view line) {
                               std::lock_guard lock(mutex);
                               lines.emplace_back(line);
                           });
    ASSERT_TRUE(service.ok());
    httplib::Client client("127.0.0.1", service.port());
    auto login = client.Post("/v1/login", json{{"custom_id", kDevice}}.dump(), "application/json");
    ASSERT_TRUE(login);
    const std::string ticket = json::parse(login->body)["session_ticket"];
    const httplib::Headers auth{{"Authorization", "Bearer " + ticket}};
    ASSERT_TRUE(client.Get("/v1/title-data", auth));
    // 64 times "a" has the form of a ticket but was not issued. It leads to the 401 line, and a
    // refused ticket must stay out of the log as well.
    ASSERT_TRUE(client.Get("/v1/title-data",
                           httplib::Headers{{"Authorization", "Bearer " + std::string(64, 'a')}}));
    // An answer can arrive before its line is logged. Stopping joins the service's thread, so the
    // list is read after the requests are finished.
    service.stop();
    std::lock_guard lock(mutex);
    // Each request thread logs after its answer went out, so the lines may come in any order.
    std::vector<std::string> sorted = lines;
    std::sort(sorted.begin(), sorted.end());
    // A line consists of method, path, status and client address. Comparing the complete lines
    // also catches anything added to them.
    EXPECT_EQ(sorted, (std::vector<std::string>{"GET /v1/title-data 200 127.0.0.1",
                                                "GET /v1/title-data 401 127.0.0.1",
                                                "POST /v1/login 200 127.0.0.1"}));
    for (const std::string& line : lines) {
        EXPECT_EQ(line.find(ticket), std::string::npos);
        EXPECT_EQ(line.find(kDevice), std::string::npos);
        EXPECT_EQ(line.find(std::string(64, 'a')), std::string::npos);
    }
}

TEST_P(ServiceTest, HealthCheckReportsTheSchema) {
    const Answer a = call("GET", "/health");
    EXPECT_EQ(a.status, 200);
    EXPECT_EQ(a.body["status"], "ok");
    // Each store numbers its schema separately, so the expected version depends on the case's
    // store.
    EXPECT_EQ(a.body["schema_version"], GetParam() == StoreKind::sqlite
                                            ? SqlitePlayerStore::kSchemaVersion
                                            : PostgresPlayerStore::kSchemaVersion);
}

}  // namespace

namespace {

// A store whose every call fails, as a full disk or a lost database server would.
class FailingStore final : public PlayerStore {
  public:
    // Every operation that can report an error does so with the same text, "down", and ignores its
    // arguments. Operations that return a value use store_failure; those that return just a status
    // build it from the text.
    StoreResult<LoginOutcome> login(const LoginRequest&) override {
        return store_failure<LoginOutcome>("down");
    }
    StoreResult<std::optional<Session>> find_session(std::string_view) override {
        return store_failure<std::optional<Session>>("down");
    }
    StoreStatus set_display_name(std::string_view, std::string_view) override { return {"down"}; }
    StoreStatus set_statistics(std::string_view, const std::vector<StatisticValue>&,
                               std::int64_t) override {
        return {"down"};
    }
    StoreResult<UserDataWrite> set_user_data(std::string_view, const TextMap&, std::size_t,
                                             std::int64_t) override {
        return store_failure<UserDataWrite>("down");
    }
    StoreResult<std::int32_t> raise_statistic(std::string_view, const StatisticValue&,
                                              const TextMap&, std::size_t, std::int64_t) override {
        return store_failure<std::int32_t>("down");
    }
    StoreResult<TextMap> title_data() override { return store_failure<TextMap>("down"); }
    StoreStatus set_title_data(std::string_view, std::string_view, std::int64_t) override {
        return {"down"};
    }
    StoreResult<bool> remove_title_data(std::string_view) override {
        return store_failure<bool>("down");
    }
    StoreResult<std::vector<LeaderboardEntry>> leaderboard(std::string_view, int, int) override {
        return store_failure<std::vector<LeaderboardEntry>>("down");
    }
    StoreResult<std::optional<LeaderboardEntry>> leaderboard_entry(std::string_view,
                                                                   std::string_view) override {
        return store_failure<std::optional<LeaderboardEntry>>("down");
    }
    StoreResult<std::optional<PlayerDetails>> player(std::string_view) override {
        return store_failure<std::optional<PlayerDetails>>("down");
    }
    StoreResult<std::optional<std::string>> player_id_for_custom_id_hash(
        std::string_view) override {
        return store_failure<std::optional<std::string>>("down");
    }
    StoreResult<std::vector<PlayerProfile>> list_players(int, int) override {
        return store_failure<std::vector<PlayerProfile>>("down");
    }
    StoreResult<std::int64_t> save_backup(std::string_view, std::string_view, std::string_view,
                                          std::int64_t) override {
        return store_failure<std::int64_t>("down");
    }
    StoreResult<std::optional<Backup>> backup(std::string_view) override {
        return store_failure<std::optional<Backup>>("down");
    }
    StoreStatus set_transfer_code(std::string_view, std::string_view, std::int64_t) override {
        return {"down"};
    }
    StoreResult<std::pair<TransferResult, std::string>> redeem_transfer_code(
        const TransferRequest&) override {
        return store_failure<std::pair<TransferResult, std::string>>("down");
    }
    // The store's own check fails too, and the test below expects /health to answer 503 with this
    // store.
    StoreStatus check() override { return {"down"}; }
    int schema_version() const override { return 1; }
};

TEST(ServiceWithoutStorage, AnswersUnavailableInsteadOfFailingTheConnection) {
    FailingStore store;
    // The service must start even though the store fails, so that clients get a proper answer
    // instead of a refused connection.
    RunningService service(store, backend::testing::unlimited_settings());
    ASSERT_TRUE(service.ok()) << service.error();

    httplib::Client client("127.0.0.1", service.port());
    // A well-formed ticket, so the title-data request gets as far as looking up the session. A
    // malformed one could be refused with 401 without asking the store.
    const httplib::Headers auth{{"Authorization", "Bearer " + random_hex(32)}};
    const auto login =
        client.Post("/v1/login", json{{"custom_id", kDevice}}.dump(), "application/json");
    const auto title = client.Get("/v1/title-data", auth);
    const auto health = client.Get("/health");
    service.stop();
    // Pointers, because an httplib result can be moved but not copied into a list. First each
    // result must hold an answer at all, since a dropped connection gives none; then its status
    // must be 503 and not the 401 or 404 that would blame the client.
    for (const auto* r : {&login, &title, &health}) {
        ASSERT_TRUE(*r);
        EXPECT_EQ((*r)->status, 503);
        EXPECT_EQ(json::parse((*r)->body, nullptr, false).value("error", ""), "unavailable");
    }
}

}  // namespace
