// The first entries of each leaderboard in demand, kept in memory by the store's writing thread,
// so the page nearly every player asks for costs no database read. The writer notes each value
// a write moves a player from or to; after its commit it reads again every page such a value
// may have changed (and the pages getting old), before the writes are answered. A page older
// than `lifetime` is not used, which bounds what a write made by another process can go unseen.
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
    static constexpr int kEntries = 100;      // the longest page a request may ask for
    static constexpr std::size_t kBoards = 16;  // statistics kept at once (daily boards come and go)
    using Clock = std::chrono::steady_clock;

    explicit TopPages(Clock::duration lifetime) : lifetime_(lifetime) {}

    // Entries `start` to `start + count` of a kept, fresh page; nullopt when the page is not
    // kept (it will be from the next commit on) or does not reach that far.
    std::optional<std::vector<LeaderboardEntry>> find(std::string_view statistic, int start,
                                                      int count);

    // The writer's side, on its thread only.
    void note_value(std::string_view statistic, std::int64_t value);
    void note_names_changed();
    // The statistics whose pages are to be read again now.
    std::vector<std::string> due();
    // `entries`: the first kEntries entries (fewer: the whole board).
    void publish(const std::string& statistic, std::vector<LeaderboardEntry> entries);

  private:
    struct Page {
        std::vector<LeaderboardEntry> entries;
        Clock::time_point read_at;
    };
    struct Board {
        std::shared_ptr<const Page> page;  // null until first read
        bool stale = true;                 // writer's mark; under mutex_
    };

    Clock::duration lifetime_;
    std::mutex mutex_;  // held only to look up or swap a page, never while reading the store
    std::map<std::string, Board, std::less<>> boards_;
};

}  // namespace backend
