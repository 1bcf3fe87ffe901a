/*
 * Answers leaderboard requests from pages held in memory and tracks which of them writes have made
 * doubtful. A lookup that misses also registers the board, which is how `due` learns what to have
 * read again. Noted writes mark a board stale, and either publish call swaps in a new page and
 * clears that mark. One mutex guards the map, while pages are immutable once built.
 */
#include "server/top_pages.h"

#include <algorithm>

namespace backend {

std::optional<std::vector<LeaderboardEntry>> TopPages::find(std::string_view statistic, int start,
                                                            int count) {
    std::shared_ptr<const Page> page;
    bool stale = true;
    const auto now = Clock::now();
    {
        std::lock_guard lock(mutex_);
        auto board = boards_.find(statistic);
        if (board == boards_.end()) {
            if (boards_.size() >= kBoards) {
                const auto oldest = std::min_element(
                    boards_.begin(), boards_.end(), [](const auto& a, const auto& b) {
                        return a.second.asked_at < b.second.asked_at;
                    });
                // With the map full, a new board gets in only if the one asked for longest ago has
                // been idle beyond the lifetime; otherwise this request goes unregistered.
                if (now - oldest->second.asked_at <= lifetime_) return std::nullopt;
                boards_.erase(oldest);
            }
            boards_.emplace(std::string(statistic), Board{.asked_at = now});
            return std::nullopt;
        }
        board->second.asked_at = now;
        page = board->second.page;
        stale = board->second.stale;
    }
    // The shared pointer taken under the lock keeps this page alive if another thread swaps it, so
    // entries are copied without blocking others.
    if (!page || stale || now - page->read_at > lifetime_) return std::nullopt;
    const auto held = static_cast<int>(page->entries.size());
    // A page shorter than kEntries is the whole board, so it answers any start.
    if (start + count > held && held == kEntries) return std::nullopt;
    // With 40 held, start 30 and count 20 give entries 30 to 39, and start 50 gives an empty list.
    const auto first = page->entries.begin() + std::min(start, held);
    const auto last = page->entries.begin() + std::min(start + count, held);
    return std::vector<LeaderboardEntry>(first, last);
}

void TopPages::mark(Board& board, std::int64_t value) {
    const auto& page = board.page;
    // A value below the page's last one moves nobody on it, nor onto it.
    if (board.stale || !page || static_cast<int>(page->entries.size()) < kEntries ||
        value >= page->entries.back().value) {
        board.stale = true;
        // Counted even when already stale, so a read begun before this write is rejected by
        // `publish_if_unchanged`.
        ++board.changes;
    }
}

void TopPages::note_value(std::string_view statistic, std::int64_t value) {
    std::lock_guard lock(mutex_);
    auto board = boards_.find(statistic);
    if (board != boards_.end()) mark(board->second, value);
}

void TopPages::note_names_changed() {
    std::lock_guard lock(mutex_);
    for (auto& [name, board] : boards_) {
        board.stale = true;
        ++board.changes;
    }
}

std::uint64_t TopPages::changes(std::string_view statistic) {
    std::lock_guard lock(mutex_);
    auto board = boards_.find(statistic);
    return board == boards_.end() ? 0 : board->second.changes;
}

void TopPages::publish_if_unchanged(const std::string& statistic, std::uint64_t changes_before,
                                    std::vector<LeaderboardEntry> entries) {
    auto page =
        std::make_shared<const Page>(Page{.entries = std::move(entries), .read_at = Clock::now()});
    std::lock_guard lock(mutex_);
    auto board = boards_.find(statistic);
    if (board == boards_.end() || board->second.changes != changes_before) return;
    board->second.page = std::move(page);
    board->second.stale = false;
}

std::vector<std::string> TopPages::due() {
    const auto now = Clock::now();
    std::vector<std::string> names;
    std::lock_guard lock(mutex_);
    for (const auto& [name, board] : boards_) {
        if (now - board.asked_at > lifetime_) continue;  // nobody reads it now
        // Half the lifetime renews a page before `find` rejects it: with one second, a page 0.6
        // seconds old is due yet still served.
        if (board.stale || !board.page || board.page->read_at < now - lifetime_ / 2) {
            names.push_back(name);
        }
    }
    return names;
}

// Clears the stale mark without comparing counts, so no write may be noted between reading the
// entries and this call.
void TopPages::publish(const std::string& statistic, std::vector<LeaderboardEntry> entries) {
    auto page =
        std::make_shared<const Page>(Page{.entries = std::move(entries), .read_at = Clock::now()});
    std::lock_guard lock(mutex_);
    auto board = boards_.find(statistic);
    if (board == boards_.end()) return;
    board->second.page = std::move(page);
    board->second.stale = false;
}

}  // namespace backend
