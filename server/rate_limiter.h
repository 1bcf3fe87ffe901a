// Token buckets per key (a client address or a player): each request takes one token; tokens
// come back at a steady rate up to a burst. Safe to call from several request threads.
#pragma once

#include <chrono>
#include <cstddef>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>

namespace backend {

struct RateLimit {
    double per_second = 0;  // 0 turns the limit off
    double burst = 1;
};

class RateLimiter {
  public:
    using Clock = std::chrono::steady_clock;

    explicit RateLimiter(RateLimit limit) : limit_(limit) {}

    // Takes a token for `key`; false when its bucket is empty.
    bool allow(std::string_view key) { return allow(key, Clock::now()); }
    bool allow(std::string_view key, Clock::time_point now);

    std::size_t tracked_keys() const;

  private:
    struct Bucket {
        double tokens;
        Clock::time_point updated;
    };
    void forget_idle(Clock::time_point now);

    RateLimit limit_;
    mutable std::mutex mutex_;
    std::unordered_map<std::string, Bucket> buckets_;
};

}  // namespace backend
