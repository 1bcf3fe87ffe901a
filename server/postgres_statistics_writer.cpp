// A batch is one transaction of three statements in two round trips whatever its size: lock
// the players' rows (in id order, so two instances' batches never wait for each other in a
// cycle) and read their values, then write the statistics and both count trees in one
// statement, each tree's rows in key order as every other writer changes them, and commit. The
// moves are worked out here, in arrival order, so a batch ends exactly where the same writes
// one after another would have.
#include "server/postgres_statistics_writer.h"

#include <algorithm>
#include <map>
#include <set>
#include <tuple>
#include <utility>

#include "server/rank_counts.h"

namespace backend {
namespace {

struct Held {
    bool had = false;
    std::int64_t value = 0;
    std::int64_t time = 0;
    bool changed = false;
};

using StatKey = std::pair<std::string, std::string>;                   // player, statistic
using ValueKey = std::tuple<std::string, std::int64_t, std::int64_t>;  // name, level, bucket
using TimeKey = std::tuple<std::string, std::int64_t, std::int64_t, std::int64_t>;

// What a batch changes: each statistic's last value, and the net change of every count row.
struct Plan {
    std::map<StatKey, Held> held;
    std::map<ValueKey, std::int64_t> by_value;
    std::map<TimeKey, std::int64_t> by_time;
    std::vector<std::pair<std::string, std::int64_t>> noted;

    void count(const std::string& name, std::int64_t value, std::int64_t time, int delta) {
        constexpr rank_counts::Layout layout = kPostgresLayout;
        const std::int64_t vkey = rank_counts::value_key(value);
        const std::int64_t tkey = rank_counts::time_key(time);
        for (int l = 0; l < layout.value_levels; ++l)
            by_value[{name, l, layout.bucket(vkey, l)}] += delta;
        for (int l = 0; l < layout.time_levels; ++l)
            by_time[{name, value, l, layout.bucket(tkey, l)}] += delta;
    }
    void apply(const std::string& player, const StatisticValue& v, std::int64_t now) {
        Held& h = held[{player, v.name}];
        // An unchanged value keeps the time it was first reached, and its place.
        if (h.had && h.value == v.value) return;
        if (h.had) count(v.name, h.value, h.time, -1);
        count(v.name, v.value, now, +1);
        noted.emplace_back(v.name, h.had ? std::max<std::int64_t>(h.value, v.value) : v.value);
        h = Held{.had = true, .value = v.value, .time = now, .changed = true};
    }
};

constexpr const char* kLockPlayers =
    "SELECT player_id FROM players WHERE player_id = ANY($1::text[]) "
    "ORDER BY player_id COLLATE \"C\" FOR UPDATE";
// Read after the lock, in a statement of its own: one taken before the lock waited would not
// see what the writer it waited for committed.
constexpr const char* kReadHeld =
    "SELECT player_id, name, value, updated_at FROM statistics "
    "WHERE player_id = ANY($1::text[]) AND name = ANY($2::text[])";
constexpr const char* kWrite =
    "WITH stat AS (INSERT INTO statistics (player_id, name, value, updated_at) "
    "SELECT * FROM unnest($1::text[], $2::text[], $3::integer[], $4::bigint[]) "
    "ON CONFLICT (player_id, name) DO UPDATE SET "
    "value = EXCLUDED.value, updated_at = EXCLUDED.updated_at RETURNING 1), "
    "by_value AS (INSERT INTO rank_by_value (name, level, bucket, stripe, players) "
    "SELECT d.name, d.level, d.bucket, $14::smallint, d.players "
    "FROM unnest($5::text[], $6::integer[], $7::bigint[], $8::bigint[]) "
    "AS d(name, level, bucket, players) ORDER BY d.name COLLATE \"C\", d.level, d.bucket "
    "ON CONFLICT (name, level, bucket, stripe) DO UPDATE SET "
    "players = rank_by_value.players + EXCLUDED.players RETURNING 1), "
    "by_time AS (INSERT INTO rank_by_time (name, value, level, bucket, stripe, players) "
    "SELECT d.name, d.value, d.level, d.bucket, $14::smallint, d.players "
    "FROM unnest($9::text[], $10::integer[], $11::integer[], $12::bigint[], $13::bigint[]) "
    "AS d(name, value, level, bucket, players) "
    "ORDER BY d.name COLLATE \"C\", d.value, d.level, d.bucket "
    "ON CONFLICT (name, value, level, bucket, stripe) DO UPDATE SET "
    "players = rank_by_time.players + EXCLUDED.players RETURNING 1) "
    "SELECT (SELECT COUNT(*) FROM stat) + (SELECT COUNT(*) FROM by_value) + "
    "(SELECT COUNT(*) FROM by_time)";
// The stripes of the buckets named, locked, as they are now (each is read at its newest once
// locked, so the removal below, a statement of its own, sees every row this one locked).
constexpr const char* kLockEmptied =
    "WITH v AS (SELECT name, 0::integer AS value, level, bucket, stripe, players "
    "FROM rank_by_value WHERE (name, level, bucket) IN "
    "(SELECT * FROM unnest($1::text[], $2::integer[], $3::bigint[])) FOR UPDATE SKIP LOCKED), "
    "t AS (SELECT name, value, level, bucket, stripe, players FROM rank_by_time "
    "WHERE (name, value, level, bucket) IN "
    "(SELECT * FROM unnest($4::text[], $5::integer[], $6::integer[], $7::bigint[])) "
    "FOR UPDATE SKIP LOCKED) "
    "SELECT false, * FROM v UNION ALL SELECT true, * FROM t";
constexpr const char* kRemoveEmptied =
    "WITH v AS (DELETE FROM rank_by_value WHERE (name, level, bucket, stripe) IN "
    "(SELECT * FROM unnest($1::text[], $2::integer[], $3::bigint[], $4::smallint[])) "
    "RETURNING 1), "
    "t AS (DELETE FROM rank_by_time WHERE (name, value, level, bucket, stripe) IN "
    "(SELECT * FROM unnest($5::text[], $6::integer[], $7::integer[], $8::bigint[], "
    "$9::smallint[])) RETURNING 1) "
    "SELECT (SELECT COUNT(*) FROM v) + (SELECT COUNT(*) FROM t)";

// The write statement's thirteen arrays.
std::vector<pg::Param> write_params(const Plan& plan, int stripe) {
    std::vector<std::string> players, names, vnames, tnames;
    std::vector<std::int64_t> values, times, vlevels, vbuckets, vdeltas, tvalues, tlevels, tbuckets,
        tdeltas;
    for (const auto& [key, h] : plan.held) {
        if (!h.changed) continue;
        players.push_back(key.first);
        names.push_back(key.second);
        values.push_back(h.value);
        times.push_back(h.time);
    }
    for (const auto& [b, delta] : plan.by_value) {
        if (delta == 0) continue;
        vnames.push_back(std::get<0>(b));
        vlevels.push_back(std::get<1>(b));
        vbuckets.push_back(std::get<2>(b));
        vdeltas.push_back(delta);
    }
    for (const auto& [b, delta] : plan.by_time) {
        if (delta == 0) continue;
        tnames.push_back(std::get<0>(b));
        tvalues.push_back(std::get<1>(b));
        tlevels.push_back(std::get<2>(b));
        tbuckets.push_back(std::get<3>(b));
        tdeltas.push_back(delta);
    }
    return {pg::text_array(players),     pg::text_array(names),      pg::integer_array(values),
            pg::integer_array(times),    pg::text_array(vnames),     pg::integer_array(vlevels),
            pg::integer_array(vbuckets), pg::integer_array(vdeltas), pg::text_array(tnames),
            pg::integer_array(tvalues),  pg::integer_array(tlevels), pg::integer_array(tbuckets),
            pg::integer_array(tdeltas),  std::int64_t{stripe}};
}

// The buckets the batch took players out of, which may now count no one.
std::pair<std::vector<ValueBucket>, std::vector<TimeBucket>> left_buckets(const Plan& plan) {
    std::pair<std::vector<ValueBucket>, std::vector<TimeBucket>> left;
    for (const auto& [b, delta] : plan.by_value) {
        if (delta < 0) left.first.push_back({std::get<0>(b), std::get<1>(b), std::get<2>(b)});
    }
    for (const auto& [b, delta] : plan.by_time) {
        if (delta < 0)
            left.second.push_back({std::get<0>(b), std::get<1>(b), std::get<2>(b), std::get<3>(b)});
    }
    return left;
}

}  // namespace

void remove_emptied_buckets(pg::Connection& conn, const std::vector<ValueBucket>& by_value,
                            const std::vector<TimeBucket>& by_time) {
    if (by_value.empty() && by_time.empty()) return;
    std::vector<std::string> vnames, tnames;
    std::vector<std::int64_t> vlevels, vbuckets, tvalues, tlevels, tbuckets;
    for (const ValueBucket& b : by_value) {
        vnames.push_back(b.name);
        vlevels.push_back(b.level);
        vbuckets.push_back(b.bucket);
    }
    for (const TimeBucket& b : by_time) {
        tnames.push_back(b.name);
        tvalues.push_back(b.value);
        tlevels.push_back(b.level);
        tbuckets.push_back(b.bucket);
    }
    pg::Transaction tx(conn);
    if (!tx.ok() || !conn.execute("SET LOCAL synchronous_commit = off").empty()) return;
    const auto locked =
        conn.run(kLockEmptied,
                 {pg::text_array(vnames), pg::integer_array(vlevels), pg::integer_array(vbuckets),
                  pg::text_array(tnames), pg::integer_array(tvalues), pg::integer_array(tlevels),
                  pg::integer_array(tbuckets)});
    if (!locked.ok()) return;
    // Per bucket (tree, name, value, level, bucket): the sum of its locked stripes.
    using Key = std::tuple<bool, std::string, std::int64_t, std::int64_t, std::int64_t>;
    std::map<Key, std::int64_t> sums;
    for (int i = 0; i < locked.rows(); ++i) {
        sums[{locked.boolean(i, 0), locked.text(i, 1), locked.integer(i, 2), locked.integer(i, 3),
              locked.integer(i, 4)}] += locked.integer(i, 6);
    }
    std::vector<std::string> dvnames, dtnames;
    std::vector<std::int64_t> dvlevels, dvbuckets, dvstripes, dtvalues, dtlevels, dtbuckets,
        dtstripes;
    for (int i = 0; i < locked.rows(); ++i) {
        const bool time = locked.boolean(i, 0);
        const Key key{time, locked.text(i, 1), locked.integer(i, 2), locked.integer(i, 3),
                      locked.integer(i, 4)};
        if (sums[key] != 0) continue;
        if (time) {
            dtnames.push_back(std::get<1>(key));
            dtvalues.push_back(std::get<2>(key));
            dtlevels.push_back(std::get<3>(key));
            dtbuckets.push_back(std::get<4>(key));
            dtstripes.push_back(locked.integer(i, 5));
        } else {
            dvnames.push_back(std::get<1>(key));
            dvlevels.push_back(std::get<3>(key));
            dvbuckets.push_back(std::get<4>(key));
            dvstripes.push_back(locked.integer(i, 5));
        }
    }
    if (!dvnames.empty() || !dtnames.empty()) {
        const auto removed =
            conn.run(kRemoveEmptied, {pg::text_array(dvnames), pg::integer_array(dvlevels),
                                      pg::integer_array(dvbuckets), pg::integer_array(dvstripes),
                                      pg::text_array(dtnames), pg::integer_array(dtvalues),
                                      pg::integer_array(dtlevels), pg::integer_array(dtbuckets),
                                      pg::integer_array(dtstripes)});
        if (!removed.ok()) return;
    }
    (void)tx.commit();
}

PostgresStatisticsWriter::PostgresStatisticsWriter(std::unique_ptr<pg::Connection> conn, int stripe,
                                                   Alone alone, Noted noted)
    : conn_(std::move(conn)), stripe_(stripe), alone_(std::move(alone)), noted_(std::move(noted)) {
    thread_ = std::thread([this] { run(); });
}

PostgresStatisticsWriter::~PostgresStatisticsWriter() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    queued_.notify_one();
    thread_.join();
}

void PostgresStatisticsWriter::submit(Write write) {
    {
        std::lock_guard lock(mutex_);
        queue_.push_back(std::move(write));
    }
    queued_.notify_one();
}

void PostgresStatisticsWriter::run() {
    std::vector<Write> batch;
    for (;;) {
        {
            std::unique_lock lock(mutex_);
            queued_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
            if (queue_.empty()) break;  // stopping, and all written
            while (!queue_.empty() && batch.size() < kMostInBatch) {
                batch.push_back(std::move(queue_.front()));
                queue_.pop_front();
            }
        }
        write(batch);
        batch.clear();
    }
    remove_emptied_buckets(*conn_, left_values_, left_times_);
}

void PostgresStatisticsWriter::write(std::vector<Write>& batch) {
    conn_->usable();  // a dropped connection is reopened; a failed one fails the batch below
    std::vector<std::string> ids, names;
    for (const Write& w : batch) {
        ids.push_back(w.player_id);
        for (const StatisticValue& v : w.values) names.push_back(v.name);
    }
    std::sort(ids.begin(), ids.end());
    ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
    std::sort(names.begin(), names.end());
    names.erase(std::unique(names.begin(), names.end()), names.end());

    Plan plan;
    std::set<std::string> found;
    // Two round trips: the lock and the read, then the write and the commit.
    const std::string error = [&]() -> std::string {
        auto first = conn_->run_together(
            {{.sql = "BEGIN", .params = {}},
             {.sql = kLockPlayers, .params = {pg::text_array(ids)}},
             {.sql = kReadHeld, .params = {pg::text_array(ids), pg::text_array(names)}}});
        const bool begun = !first.empty() && first[0].ok();
        const auto fail = [&](const std::string& why) {
            if (begun) (void)conn_->execute("ROLLBACK");
            return why.empty() ? std::string("the database did not answer") : why;
        };
        if (first.size() < 3) return fail(first.empty() ? "" : first.back().error());
        for (const auto& r : first)
            if (!r.ok()) return fail(r.error());
        const pg::Result& locked = first[1];
        const pg::Result& held = first[2];
        for (int i = 0; i < locked.rows(); ++i) found.insert(locked.text(i, 0));
        for (int i = 0; i < held.rows(); ++i) {
            plan.held[{held.text(i, 0), held.text(i, 1)}] =
                Held{.had = true, .value = held.integer(i, 2), .time = held.integer(i, 3)};
        }
        for (const Write& w : batch) {
            if (!found.contains(w.player_id)) continue;
            for (const StatisticValue& v : w.values) plan.apply(w.player_id, v, w.now);
        }
        std::vector<pg::Connection::Statement> second;
        if (!plan.noted.empty())
            second.push_back({.sql = kWrite, .params = write_params(plan, stripe_)});
        second.push_back({.sql = "COMMIT", .params = {}});
        auto done = conn_->run_together(second);
        if (done.size() < second.size()) return fail(done.empty() ? "" : done.back().error());
        if (second.size() == 2 && !done.front().ok())
            return fail(done.front().error());              // so the COMMIT did not run
        if (!done.back().ok()) return done.back().error();  // it ran, and ended it
        // A COMMIT of a transaction that failed answers ROLLBACK, not an error.
        if (done.back().command() != "COMMIT") return fail("the batch was rolled back");
        return {};
    }();
    if (!error.empty()) {
        // Each on its own, so one that cannot be written fails alone.
        for (Write& w : batch) w.done(alone_(*conn_, w));
        return;
    }
    // Emptied buckets wait while writes keep coming, so a busy writer removes them a few times
    // a second rather than after every batch; an idle one removes them before it answers, so a
    // caller that reads the trees next finds only what players hold.
    const auto [left_values, left_times] = left_buckets(plan);
    left_values_.insert(left_values_.end(), left_values.begin(), left_values.end());
    left_times_.insert(left_times_.end(), left_times.begin(), left_times.end());
    const bool idle = [this] {
        std::lock_guard lock(mutex_);
        return queue_.empty();
    }();
    const auto now = std::chrono::steady_clock::now();
    if (idle || now - last_removal_ > kRemovalEvery || left_times_.size() > 4096) {
        remove_emptied_buckets(*conn_, left_values_, left_times_);
        left_values_.clear();
        left_times_.clear();
        last_removal_ = now;
    }
    for (const auto& [name, value] : plan.noted) noted_(name, value);
    for (Write& w : batch) {
        if (found.contains(w.player_id)) w.done(StoreStatus{});
    }
    // Players the batch did not find get the answer a write of their own gets.
    for (Write& w : batch) {
        if (!found.contains(w.player_id)) w.done(alone_(*conn_, w));
    }
}

}  // namespace backend
