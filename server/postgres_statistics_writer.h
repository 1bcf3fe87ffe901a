// One instance's statistic writes on PostgreSQL, written in batches by a thread of their own.
// Every write that arrives while a batch commits joins the next one, so one commit (one flush
// of the database's log) serves them all, and a count row that many of them move (the upper
// buckets shared by every player of a value) is changed once, by their sum, and held by one
// transaction instead of queueing writer after writer behind each one's flush.
#pragma once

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

namespace backend {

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

    PostgresStatisticsWriter(std::unique_ptr<pg::Connection> conn, Alone alone, Noted noted);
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

    std::unique_ptr<pg::Connection> conn_;
    Alone alone_;
    Noted noted_;
    std::mutex mutex_;
    std::condition_variable queued_;
    std::deque<Write> queue_;
    bool stopping_ = false;
    std::thread thread_;
};

}  // namespace backend
