// The counts that give a leaderboard rank in a few index reads whatever the number of players.
//
// The order is the highest value first, then the earliest `updated_at`, then the player id.
// Two count trees stand beside the statistics table, kept in the same transaction as each
// statistic write, so no rank is ever counted against a half-written change:
//   - per statistic, a tree over the value's key (highest value first): at level L, bucket B
//     counts the players whose key >> (bits L) is B;
//   - per statistic and value, the same tree over `updated_at` (seconds).
// The players ahead of one are the sum, level by level, of the buckets before its own in its
// parent, in both trees, plus those of the same value reached in the same second with a
// smaller id. A page deep in the board finds its first entry by walking the trees down from
// the top, choosing at each level the bucket that holds the wanted rank.
//
// The keys are the same for every store; how many bits a level takes (and so how many levels
// a tree has) is each store's `Layout`, fixed by its schema.
#pragma once

#include <algorithm>
#include <cstdint>
#include <optional>
#include <utility>

namespace backend::rank_counts {

// A value key is 32 bits, a time key 36 bits (seconds from 1970 to the year 4147).
constexpr int kValueKeyBits = 32;
constexpr int kTimeKeyBits = 36;
constexpr std::int64_t kLatestTime = (std::int64_t{1} << kTimeKeyBits) - 1;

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

enum class Tree { value, time };

// Each level below the top takes `fanout_bits` bits of the key; the top level takes what is
// left, so it may hold more buckets than a node has children.
struct Layout {
    int fanout_bits = 4;
    int value_levels = 8;
    int time_levels = 9;

    constexpr std::int64_t fanout() const { return std::int64_t{1} << fanout_bits; }
    constexpr int levels(Tree tree) const {
        return tree == Tree::value ? value_levels : time_levels;
    }
    constexpr int top(Tree tree) const { return levels(tree) - 1; }
    constexpr std::int64_t bucket(std::int64_t key, int level) const {
        return key >> (fanout_bits * level);
    }
    // The first bucket of the node holding `bucket` at `level`: the buckets from there up to
    // `bucket` are the ones before it under the same parent.
    constexpr std::int64_t node_start(Tree tree, std::int64_t bucket, int level) const {
        return level == top(tree) ? 0 : bucket & ~(fanout() - 1);
    }
    // How many buckets the top level can hold.
    constexpr std::int64_t top_buckets(Tree tree) const {
        const int key_bits = tree == Tree::value ? kValueKeyBits : kTimeKeyBits;
        return std::int64_t{1} << (key_bits - fanout_bits * top(tree));
    }
};

// 16 children a node: 8 levels over values, 9 over seconds, whose top two levels hold one
// bucket each until the year 2106. PostgreSQL's layout.
constexpr Layout kFanout16{.fanout_bits = 4, .value_levels = 8, .time_levels = 9};
// 256 children a node: a value change moves about half the rows the layout above moves. The
// time tree's top level holds a bucket per 2^24 s (194 days), so a handful in any real board
// (4096 at most). SQLite's layout.
constexpr Layout kFanout256{.fanout_bits = 8, .value_levels = 4, .time_levels = 4};

static_assert(kFanout16.top_buckets(Tree::value) == 16 && kFanout16.top_buckets(Tree::time) == 16);
static_assert(kFanout256.top_buckets(Tree::value) == 256);
static_assert(kFanout256.top_buckets(Tree::time) == 4096);

// One bucket of a tree level, as the store reads it.
struct Bucket {
    std::int64_t bucket = 0;
    std::int64_t players = 0;
};

// The key holding 0-based rank `rank` in one tree, and the rank left within that key; nullopt
// when the tree holds fewer players (or `children` failed and said so to its caller).
// `children(level, first, end, visit)` hands the non-empty buckets of `level` from `first` up
// to `end` to `visit` in order, and stops as soon as `visit` returns false.
template <class Children>
std::optional<std::pair<std::int64_t, std::int64_t>> locate(const Layout& layout, Tree tree,
                                                            std::int64_t rank,
                                                            Children&& children) {
    std::int64_t parent = 0;
    for (int level = layout.top(tree); level >= 0; --level) {
        const bool top = level == layout.top(tree);
        const std::int64_t first = top ? 0 : parent << layout.fanout_bits;
        const std::int64_t end = top ? layout.top_buckets(tree) : first + layout.fanout();
        bool found = false;
        children(level, first, end, [&](const Bucket& b) {
            if (rank < b.players) {
                parent = b.bucket;
                found = true;
                return false;
            }
            rank -= b.players;
            return true;
        });
        if (!found) return std::nullopt;
    }
    return std::make_pair(parent, rank);
}

}  // namespace backend::rank_counts
