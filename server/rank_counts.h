// The counts that give a leaderboard rank in a few index reads whatever the number of players.
//
// The order is the highest value first, then the earliest `updated_at`, then the player id.
// Two count trees stand beside the statistics table, kept in the same transaction as each
// statistic write, so no rank is ever counted against a half-written change:
//   - per statistic, a tree over the value's key (highest value first): at level L, bucket B
//     counts the players whose key >> (4 L) is B;
//   - per statistic and value, the same tree over `updated_at` (seconds).
// The players ahead of one are the sum, level by level, of the buckets before its own in its
// parent (at most 15 each), in both trees, plus those of the same value reached in the same
// second with a smaller id. A page deep in the board finds its first entry by walking the
// trees down from the top, choosing at each level the bucket that holds the wanted rank.
#pragma once

#include <algorithm>
#include <cstdint>
#include <optional>
#include <vector>

namespace backend::rank_counts {

constexpr int kFanoutBits = 4;
constexpr int kFanout = 1 << kFanoutBits;
// A value key is 32 bits, a time key 36 bits (seconds from 1970 to the year 4147).
constexpr int kValueLevels = 8;
constexpr int kTimeLevels = 9;
constexpr std::int64_t kLatestTime = (std::int64_t{1} << (kFanoutBits * kTimeLevels)) - 1;

// Smaller for a higher value, from 0 to 2^32 - 1.
inline std::int64_t value_key(std::int64_t value) {
    return std::int64_t{2147483647} - value;
}
inline std::int64_t value_of_key(std::int64_t key) {
    return std::int64_t{2147483647} - key;
}
inline std::int64_t time_key(std::int64_t updated_at) {
    return std::clamp<std::int64_t>(updated_at, 0, kLatestTime);
}

// One bucket of a tree level, as the store reads it.
struct Bucket {
    std::int64_t bucket = 0;
    std::int64_t players = 0;
};

// The key holding 0-based rank `rank` in one tree of `levels` levels, and the rank left within
// that key; nullopt when the tree holds fewer players. `children(level, first, end)` returns
// the non-empty buckets of `level` from `first` up to `end`, in order.
template <class Children>
std::optional<std::pair<std::int64_t, std::int64_t>> locate(int levels, std::int64_t rank,
                                                            Children&& children) {
    std::int64_t parent = 0;
    for (int level = levels - 1; level >= 0; --level) {
        const std::int64_t first = parent << kFanoutBits;
        const std::vector<Bucket> buckets = children(level, first, first + kFanout);
        bool found = false;
        for (const Bucket& b : buckets) {
            if (rank < b.players) {
                parent = b.bucket;
                found = true;
                break;
            }
            rank -= b.players;
        }
        if (!found) return std::nullopt;
    }
    return std::make_pair(parent, rank);
}

}  // namespace backend::rank_counts
