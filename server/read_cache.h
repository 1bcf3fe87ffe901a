// Short-lived copies of what nearly every request reads: sessions by ticket hash and the title
// data's answer. They spare the store a read per request and are split into shards, so request
// threads never queue on one lock. Nothing here is needed by another instance: an entry only
// repeats what the store said within the last `lifetime_seconds`, which bounds how long a
// change made elsewhere (a dropped session, new title data) can go unseen here.
#pragma once

#include <array>
#include <cstdint>
#include <mutex>
#include <optional>
#include <shared_mutex>
#include <string>
#include <string_view>
#include <unordered_map>

#include "server/player_store.h"

namespace backend {

class SessionCache {
  public:
    explicit SessionCache(std::int64_t lifetime_seconds) : lifetime_(lifetime_seconds) {}

    std::optional<Session> find(std::string_view ticket_hash, std::int64_t now);
    void remember(std::string_view ticket_hash, const Session& session, std::int64_t now);
    // Drops every session of the player kept here (its account moved to another device).
    void forget_player(std::string_view player_id);

  private:
    static constexpr std::size_t kShards = 32;
    static constexpr std::size_t kEntriesPerShard = 4096;  // a full shard starts over
    struct Entry {
        Session session;
        std::int64_t fresh_until = 0;
    };
    struct Shard {
        std::mutex mutex;
        std::unordered_map<std::string, Entry> entries;
    };
    Shard& shard_of(std::string_view ticket_hash);

    std::int64_t lifetime_;
    std::array<Shard, kShards> shards_;
};

// The title data's JSON answer, read by many threads at once and rebuilt by one.
class TitleDataCache {
  public:
    explicit TitleDataCache(std::int64_t lifetime_seconds) : lifetime_(lifetime_seconds) {}

    std::optional<std::string> find(std::int64_t now) const;
    void remember(std::string body, std::int64_t now);

  private:
    std::int64_t lifetime_;
    mutable std::shared_mutex mutex_;
    std::string body_;
    std::int64_t fresh_until_ = 0;
    bool filled_ = false;
};

}  // namespace backend
