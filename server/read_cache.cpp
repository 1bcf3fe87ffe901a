/*
 * Keeps sessions and the title data answer in memory, and gives them back until their time has
 * passed. A lookup returns only what an earlier `remember` stored, and the clock is whatever `now`
 * the caller passes, so both calls must use the same one. A lifetime of zero or less turns either
 * cache off.
 */
#include "server/read_cache.h"

#include <functional>

namespace backend {

SessionCache::Shard& SessionCache::shard_of(std::string_view ticket_hash) {
    return shards_[std::hash<std::string_view>{}(ticket_hash) % kShards];
}

std::optional<Session> SessionCache::find(std::string_view ticket_hash, std::int64_t now) {
    if (lifetime_ <= 0) return std::nullopt;
    Shard& shard = shard_of(ticket_hash);
    std::lock_guard lock(shard.mutex);
    const auto it = shard.entries.find(std::string(ticket_hash));
    if (it == shard.entries.end()) return std::nullopt;
    // An entry still counts in its last second: remembered at 100 with a lifetime of 30, it is
    // served at 130 and erased at 131.
    if (it->second.fresh_until < now) {
        shard.entries.erase(it);
        return std::nullopt;
    }
    return it->second.session;
}

void SessionCache::remember(std::string_view ticket_hash, const Session& session,
                            std::int64_t now) {
    if (lifetime_ <= 0) return;
    Shard& shard = shard_of(ticket_hash);
    std::lock_guard lock(shard.mutex);
    if (shard.entries.size() >= kEntriesPerShard) shard.entries.clear();
    shard.entries[std::string(ticket_hash)] =
        Entry{.session = session, .fresh_until = now + lifetime_};
}

void SessionCache::forget_player(std::string_view player_id) {
    // Shards are picked by ticket hash, not by player, so one player's sessions may lie in
    // several.
    for (Shard& shard : shards_) {
        std::lock_guard lock(shard.mutex);
        std::erase_if(shard.entries, [&](const auto& entry) {
            return entry.second.session.player_id == player_id;
        });
    }
}

std::optional<std::string> TitleDataCache::find(std::int64_t now) const {
    if (lifetime_ <= 0) return std::nullopt;
    std::shared_lock lock(mutex_);
    if (!filled_ || fresh_until_ < now) return std::nullopt;
    return body_;
}

void TitleDataCache::remember(std::string body, std::int64_t now) {
    if (lifetime_ <= 0) return;
    std::unique_lock lock(mutex_);
    body_ = std::move(body);
    fresh_until_ = now + lifetime_;
    filled_ = true;
}

}  // namespace backend
