// Buckets that have refilled are forgotten, so the table stays as small as the busy keys.
#include "server/rate_limiter.h"

#include <algorithm>

namespace backend {
namespace {
// Up to this many keys no sweep runs, which spares small tables the full scan.
constexpr std::size_t kPruneAbove = 4096;
}

bool RateLimiter::allow(std::string_view key, Clock::time_point now) {
    if (limit_.per_second <= 0) return true;
    std::lock_guard lock(mutex_);
    if (buckets_.size() > kPruneAbove) forget_idle(now);
    auto [it, inserted] = buckets_.try_emplace(std::string(key), Bucket{limit_.burst, now});
    Bucket& b = it->second;
    if (!inserted) {
        const double elapsed = std::chrono::duration<double>(now - b.updated).count();
        // At 2 tokens a second and a burst of 5, a bucket at 0.5 holds 2.5 after one second and 5
        // after ten. Negative time counts as none, since callers read the clock before they wait
        // for the lock.
        b.tokens = std::min(limit_.burst, b.tokens + std::max(0.0, elapsed) * limit_.per_second);
        b.updated = now;
    }
    if (b.tokens < 1) return false;
    b.tokens -= 1;
    return true;
}

// Needs mutex_ held, as allow() does. A dropped key starts again with a full bucket, so forgetting
// it changes no answer.
void RateLimiter::forget_idle(Clock::time_point now) {
    std::erase_if(buckets_, [&](const auto& entry) {
        const double elapsed = std::chrono::duration<double>(now - entry.second.updated).count();
        return entry.second.tokens + elapsed * limit_.per_second >= limit_.burst;
    });
}

std::size_t RateLimiter::tracked_keys() const {
    std::lock_guard lock(mutex_);
    return buckets_.size();
}

}  // namespace backend
