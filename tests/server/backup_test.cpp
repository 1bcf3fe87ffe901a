// Backups and transfer codes over real HTTP on loopback, on the SQLite file and on PostgreSQL:
// a backup comes back whole and never mixed with another; a transfer code moves the account,
// its backup and its leaderboard place to a new device once, then stops working; guessing is
// limited.
#include <gtest/gtest.h>
#include <httplib.h>

#include <nlohmann/json.hpp>

#include "server/backup_record.h"
#include "service_on_both_stores.h"

using nlohmann::json;
using namespace backend;
using backend::testing::Answer;
using backend::testing::ServiceOnBothStores;
using backend::testing::store_name;
using backend::testing::StoreKind;

namespace {

// Runs the backup and transfer tests once per store, so both have to give the same answers. A
// device logs in with its custom_id and gets a ticket and a player; the ticket opens the backup
// and transfer-code routes, while the transfer route is called with a code and a custom_id
// instead. A successful transfer ties the new device to the old player and ends the old ticket, so
// the test logs in again before it reads the backup. Expiry is tested by moving clock_ forward,
// without waiting.
constexpr const char* kOldPhone = "old-phone-0123456789abcdef";
constexpr const char* kNewPhone = "new-phone-fedcba9876543210";

// Holds awkward values on purpose: a 0, which must not be taken for absent, and the lowest 32-bit
// number, written as -2147483647 - 1 because 2147483648 does not fit an int before the minus
// applies.
ProgressValues campaign() {
    ProgressValues v{{"Coin", 48210}, {"Gem", 312},          {"levelG", 12},
                     {"castel", 9},   {"levelcastel", 5},    {"PowerUp_Fire", 7},
                     {"Music", 0},    {"Level_Darvenor", 3}, {"power_Arrowman", -2147483647 - 1}};
    return v;
}

// The checksum is made from the same values, so a test that wants a mismatch has to change the
// body afterwards.
json backup_body(const ProgressValues& values) {
    return json{{"values", values}, {"checksum", backup_checksum(values)}};
}

class BackupTest : public ServiceOnBothStores {
  protected:
    // A request with a JSON body ("{}" when none is given).
    Answer call(const std::string& method, const std::string& path, const json& body = {},
                const std::string& ticket = "") {
        // An omitted body, or {} passed to get at the ticket argument, is a null json, which
        // dump() would send as the text null.
        return ServiceOnBothStores::call(method, path, body.is_null() ? "{}" : body.dump(), ticket);
    }
    // The ticket and player of a device's login.
    std::pair<std::string, std::string> login(const std::string& device) {
        const Answer a = call("POST", "/v1/login", json{{"custom_id", device}});
        // EXPECT, since ASSERT cannot be used in a function that returns a value. A missing field
        // comes back as an empty string.
        EXPECT_EQ(a.status, 200);
        return {a.body.value("session_ticket", ""), a.body.value("player_id", "")};
    }
};

INSTANTIATE_TEST_SUITE_P(Stores, BackupTest,
                         ::testing::Values(StoreKind::sqlite, StoreKind::postgres), store_name);

TEST_P(BackupTest, ABackupComesBackWholeAndTheNextReplacesItWhole) {
    const auto [ticket, player] = login(kOldPhone);
    const Answer none = call("GET", "/v1/backup", {}, ticket);
    EXPECT_EQ(none.status, 200);
    // The key has to be present with a null value: [] on a const json must not be given a missing
    // key.
    EXPECT_TRUE(none.body["values"].is_null()) << "nothing saved yet";

    const Answer first = call("POST", "/v1/backup", backup_body(campaign()), ticket);
    ASSERT_EQ(first.status, 200) << first.body;
    EXPECT_EQ(first.body["version"], 1);
    const Answer read = call("GET", "/v1/backup", {}, ticket);
    ASSERT_EQ(read.status, 200);
    EXPECT_EQ(read.body["values"].get<ProgressValues>(), campaign());
    EXPECT_EQ(read.body["checksum"], backup_checksum(campaign()));

    // A later save with other keys: none of the first one's keys survive beside it.
    const ProgressValues later{{"Coin", 5}, {"levelG", 13}};
    ASSERT_EQ(call("POST", "/v1/backup", backup_body(later), ticket).status, 200);
    const Answer again = call("GET", "/v1/backup", {}, ticket);
    // The version counts the saves: 1 after the first, 2 after this one.
    EXPECT_EQ(again.body["version"], 2);
    EXPECT_EQ(again.body["values"].get<ProgressValues>(), later);
}

TEST_P(BackupTest, ABackupThatIsNotWholeProgressIsRefusedAndNothingIsStored) {
    const auto [ticket, player] = login(kOldPhone);
    json changed = backup_body(campaign());
    changed["values"]["Coin"] = 99;  // changed on its way: the checksum no longer matches
    json too_many = json::object();
    // The <= is deliberate: with a limit of N, the keys k0 to kN are one more than allowed.
    for (std::size_t i = 0; i <= backend::kMaxBackupKeys; ++i)
        too_many["k" + std::to_string(i)] = i;
    // 422 is for the body that is well formed but disagrees with its checksum; the others are
    // malformed and get 400. 4294967296 is 2^32, which would become 0 in 32 bits. The empty set of
    // values is refused although its checksum is right.
    const std::pair<json, int> cases[] = {
        {changed, 422},
        {json{{"values", {{"Coin", 4294967296}}}, {"checksum", "0"}}, 400},
        {json{{"values", {{"Coin", "lots"}}}, {"checksum", "0"}}, 400},
        {json{{"values", {{"Coin", 1.5}}}, {"checksum", "0"}}, 400},
        {json{{"values", json::object()}, {"checksum", backup_checksum({})}}, 400},
        {json{{"values", too_many}, {"checksum", "0"}}, 400},
        {json{{"values", {{"", 1}}}, {"checksum", "0"}}, 400},
        {json{{"values", {{"Coin", 1}}}}, 400},
    };
    for (const auto& [body, status] : cases) {
        EXPECT_EQ(call("POST", "/v1/backup", body, ticket).status, status) << body.dump();
    }
    // One look after the whole run is enough: had a refused body been stored, values would not be
    // null.
    EXPECT_TRUE(call("GET", "/v1/backup", {}, ticket).body["values"].is_null());
    EXPECT_EQ(call("POST", "/v1/backup", backup_body(campaign())).status, 401) << "no ticket";
}

TEST_P(BackupTest, ATransferCodeMovesTheAccountAndItsBackupOnceAndEndsTheOldTicket) {
    const auto [old_ticket, player] = login(kOldPhone);
    ASSERT_EQ(call("POST", "/v1/backup", backup_body(campaign()), old_ticket).status, 200);
    const Answer code = call("POST", "/v1/transfer-code", {}, old_ticket);
    ASSERT_EQ(code.status, 200);
    const std::string shown = code.body["code"];
    ASSERT_EQ(shown.size(), 11u) << shown;
    EXPECT_EQ(shown[5], '-');

    // The new phone made an account of its own at its first start; it gives it up.
    const auto [new_ticket, fresh_player] = login(kNewPhone);
    ASSERT_NE(fresh_player, player);
    std::string typed = shown;
    // Lower case must work too, as a player may type it that way.
    for (char& c : typed) c = static_cast<char>(std::tolower(c));
    const Answer moved = call("POST", "/v1/transfer", {{"code", typed}, {"custom_id", kNewPhone}});
    ASSERT_EQ(moved.status, 200) << moved.body;
    EXPECT_EQ(moved.body["player_id"], player);

    EXPECT_EQ(call("GET", "/v1/backup", {}, old_ticket).status, 401) << "the old ticket ends";
    const auto [ticket_now, player_now] = login(kNewPhone);
    EXPECT_EQ(player_now, player);
    const Answer restored = call("GET", "/v1/backup", {}, ticket_now);
    ASSERT_EQ(restored.status, 200);
    EXPECT_EQ(restored.body["values"].get<ProgressValues>(), campaign());

    // Used once: the same code again, from anyone, is refused.
    EXPECT_EQ(call("POST", "/v1/transfer", {{"code", shown}, {"custom_id", kOldPhone}}).status,
              404);
    // The old phone is no key to the account any more: it starts a new one.
    EXPECT_NE(login(kOldPhone).second, player);
}

TEST_P(BackupTest, AnExpiredOrReplacedCodeIsRefused) {
    const auto [ticket, player] = login(kOldPhone);
    const std::string first = call("POST", "/v1/transfer-code", {}, ticket).body["code"];
    const std::string second = call("POST", "/v1/transfer-code", {}, ticket).body["code"];
    // The first code is tried before the clock moves, so its refusal comes from the second code
    // and not from age.
    EXPECT_EQ(call("POST", "/v1/transfer", {{"code", first}, {"custom_id", kNewPhone}}).status, 404)
        << "a new code replaces the one before";
    // 900 seconds: a code has run out by the time it is exactly 15 minutes old.
    clock_.now += 15 * 60;
    EXPECT_EQ(call("POST", "/v1/transfer", {{"code", second}, {"custom_id", kNewPhone}}).status,
              404)
        << "expired";
    EXPECT_EQ(login(kNewPhone).second == player, false);
}

TEST_P(BackupTest, GuessingCodesIsLimitedPerAddressBeforeAnyCodeIsLookedUp) {
    ServiceSettings settings = backend::testing::unlimited_settings();
    start(settings);  // the transfer limits stay as shipped
    const auto [ticket, player] = login(kOldPhone);
    const std::string code = call("POST", "/v1/transfer-code", {}, ticket).body["code"];
    const int burst = static_cast<int>(settings.transfer_tries_per_address.burst);
    // Well-formed guesses, each answered 404, use up the allowance. The last letter runs from B to
    // H and starts again after seven tries.
    for (int i = 0; i < burst; ++i) {
        EXPECT_EQ(call("POST", "/v1/transfer",
                       {{"code", "AAAAA-AAAA" + std::string(1, "BCDEFGH"[i % 7])},
                        {"custom_id", kNewPhone}})
                      .status,
                  404);
    }
    const Answer limited = call("POST", "/v1/transfer", {{"code", code}, {"custom_id", kNewPhone}});
    EXPECT_EQ(limited.status, 429) << "even the right code waits once the tries are spent";
    // Besides the 429, the account must not have moved.
    EXPECT_NE(login(kNewPhone).second, player);
}

// Spaces and the dash are dropped on reading, so " ABCDE - FGHJK" gives ABCDEFGHJK. The refused
// texts are an empty one, 5 symbols, 11 symbols, and two of the right length with a character
// outside the set.
TEST(TransferCode, IsTenSymbolsOfThirtyTwoAndReadsBackFromWhatAPlayerTypes) {
    const std::string code = new_transfer_code();
    ASSERT_EQ(code.size(), kTransferCodeSymbols);
    EXPECT_EQ(normalise_transfer_code(code), code);
    EXPECT_EQ(normalise_transfer_code(" " + code.substr(0, 5) + " - " + code.substr(5)), code);
    for (const char* bad : {"", "ABCDE", "ABCDE-FGHJKL", "ABCDE-FGHI0", "ABCDE-FGH!K"})
        EXPECT_FALSE(normalise_transfer_code(bad)) << bad;
    EXPECT_NE(new_transfer_code(), code);
}

}  // namespace
