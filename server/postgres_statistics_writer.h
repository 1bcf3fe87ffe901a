// Statistic writes on PostgreSQL (an instance's, or a share of them), written in batches by a
// thread of their own. Every write that arrives while a batch commits joins the next one, so one
// commit (one flush of the database's log) serves them all, and a count row that many of them move
// (the upper buckets shared by every player of a value) is changed once, by their sum, and held by
// one transaction instead of queueing writer after writer behind each one's flush.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "server/pg_db.h"
#include "server/player_store.h"
#include "server/rank_counts.h"

namespace backend {

// The count trees' layout on PostgreSQL: 16 children a node. A wider node would move fewer
// rows a write, but every own place and deep page sums up to a node's width of rows a level,
// and those reads are many times the writes.
constexpr rank_counts::Layout kPostgresLayout = rank_counts::kFanout16;

// Count rows of the trees (rank_counts.h), by the columns that name a bucket.
struct ValueBucket {
    std::string name;
    std::int64_t level = 0;
    std::int64_t bucket = 0;
};
struct TimeBucket {
    std::string name;
    std::int64_t value = 0;
    std::int64_t level = 0;
    std::int64_t bucket = 0;
};

// Stripes of the count rows: each writer counts into a stripe of its own, so two writers (of
// one instance or of two) never queue for one count row (the upper buckets of a value's tree,
// shared by every player of that value, are held by a writer until its commit is flushed). A
// bucket's count is the sum of its stripes; one stripe may be negative (a player counted in by
// one writer and out by another).
constexpr int kStripes = 8;

// Takes the bucket rows that players left and that now count no one: for each bucket, the
// stripes it can lock at once (never waiting for another writer's, which could close a cycle),
// when they sum to zero. Removing stripes that sum to zero leaves the bucket's count as it was;
// a bucket left behind is skipped by every read and goes with a later removal. Its own
// transaction, not flushed before it returns: a removal lost in a crash leaves the same.
void remove_emptied_buckets(pg::Connection& conn, const std::vector<ValueBucket>& by_value,
                            const std::vector<TimeBucket>& by_time);

class PostgresStatisticsWriter {
  public:
    struct Write {
        std::string player_id;
        std::vector<StatisticValue> values;
        std::int64_t now = 0;
        std::function<void(StoreStatus)> done;
    };
    // Writes one write in a transaction of its own: a write whose batch failed, or one for a
    // player the batch did not find.
    using Alone = std::function<StoreStatus(pg::Connection&, const Write&)>;
    // Told each statistic and value a committed batch moved a player from or to (the higher of
    // the two), before the writes are answered.
    using Noted = std::function<void(const std::string& name, std::int64_t value)>;

    // Counts into `stripe`.
    PostgresStatisticsWriter(std::unique_ptr<pg::Connection> conn, int stripe, Alone alone,
                             Noted noted);
    // Writes what is queued, then stops.
    ~PostgresStatisticsWriter();
    PostgresStatisticsWriter(const PostgresStatisticsWriter&) = delete;
    PostgresStatisticsWriter& operator=(const PostgresStatisticsWriter&) = delete;

    // `done` runs on the writer's thread once the write is committed, or failed.
    void submit(Write write);

    // Writes in one batch at most: enough for every request thread of several instances' worth
    // of bursts, few enough that a batch's statements stay short.
    static constexpr std::size_t kMostInBatch = 256;

  private:
    void run();
    void write(std::vector<Write>& batch);

    static constexpr std::chrono::milliseconds kRemovalEvery{100};

    std::unique_ptr<pg::Connection> conn_;
    int stripe_;
    // Buckets players left, not yet looked at for removal.
    std::vector<ValueBucket> left_values_;
    std::vector<TimeBucket> left_times_;
    std::chrono::steady_clock::time_point last_removal_;
    Alone alone_;
    Noted noted_;
    std::mutex mutex_;
    std::condition_variable queued_;
    std::deque<Write> queue_;
    bool stopping_ = false;
    std::thread thread_;
};

}  // namespace backend
