// The first entries of each leaderboard in demand, kept in memory, so the page nearly every
// player asks for costs no database read. Each value a write moves a player from or to is
// noted; a page it may have changed is not used again until it is read anew. Two ways to read
// it anew: a store with one writing thread (SQLite) reads the pages again after its commit,
// before the writes are answered (`due`, `publish`); a store written by many threads and
// instances (PostgreSQL) lets a reader that missed read the page and keep it unless a write
// was noted meanwhile (`changes`, `publish_if_unchanged`). A page older than `lifetime` is
// not used, which bounds how long a write made by another process can go unseen.
#pragma once

#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "server/player_store.h"

namespace backend {

class TopPages {
  public:
    static constexpr int kEntries = 100;  // the longest page a request may ask for
    // Statistics kept at once: a board nobody asked for within `lifetime` is no longer read
    // again and makes room for another (daily boards come and go).
    static constexpr std::size_t kBoards = 16;
    using Clock = std::chrono::steady_clock;

    explicit TopPages(Clock::duration lifetime) : lifetime_(lifetime) {}

    // Entries `start` to `start + count` of a kept, fresh page; nullopt when the page is not
    // kept (it will be from the next commit on) or does not reach that far.
    std::optional<std::vector<LeaderboardEntry>> find(std::string_view statistic, int start,
                                                      int count);

    // A write moved a player from or to `value` (SQLite: before its commit; PostgreSQL: after).
    void note_value(std::string_view statistic, std::int64_t value);
    void note_names_changed();

    // The statistics whose pages are to be read again now.
    std::vector<std::string> due();
    // `entries`: the first kEntries entries (fewer: the whole board).
    void publish(const std::string& statistic, std::vector<LeaderboardEntry> entries);

    // Taken before reading a page, handed back with it: the page is kept only if no write was
    // noted in between.
    std::uint64_t changes(std::string_view statistic);
    void publish_if_unchanged(const std::string& statistic, std::uint64_t changes_before,
                              std::vector<LeaderboardEntry> entries);

  private:
    struct Page {
        std::vector<LeaderboardEntry> entries;
        Clock::time_point read_at;
    };
    struct Board {
        std::shared_ptr<const Page> page;  // null until first read
        bool stale = true;                 // a write was noted since the page was read
        std::uint64_t changes = 0;         // writes noted, ever
        Clock::time_point asked_at;        // the last request for it
    };
    void mark(Board& board, std::int64_t value);

    Clock::duration lifetime_;
    std::mutex mutex_;  // held only to look up or swap a page, never while reading the store
    std::map<std::string, Board, std::less<>> boards_;
};

}  // namespace backend
