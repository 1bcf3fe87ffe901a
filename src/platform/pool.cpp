// Recycled memory blocks for the engine's small, short-lived objects.
#include "platform/pool.h"

#include <array>
#include <cstdint>

#if defined(__SANITIZE_ADDRESS__)
#define PLATFORM_POOL_PASS_THROUGH 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define PLATFORM_POOL_PASS_THROUGH 1
#endif
#endif
#ifndef PLATFORM_POOL_PASS_THROUGH
#define PLATFORM_POOL_PASS_THROUGH 0
#endif

namespace platform::pool {
namespace {

// Under AddressSanitizer the heap's own checks are worth more than the recycling.
constexpr bool kPassThrough = PLATFORM_POOL_PASS_THROUGH != 0;
constexpr std::size_t kGrain = 16;      // every block is a multiple of this, and aligned to it
constexpr std::size_t kLargest = 2048;  // larger requests go to the heap
constexpr std::size_t kSlabBytes = 64 * 1024;
constexpr std::size_t kClasses = kLargest / kGrain;

struct FreeBlock {
    FreeBlock* next;
};

// Per thread, so the pool needs no lock; a block freed on another thread simply joins that
// thread's list. Slabs are kept for the life of the thread.
struct Lists {
    std::array<FreeBlock*, kClasses> free{};
};
thread_local Lists t_lists;

std::size_t class_of(std::size_t size) {
    return (size + kGrain - 1) / kGrain - 1;
}

void refill(std::size_t cls) {
    const std::size_t block = (cls + 1) * kGrain;
    const std::size_t count = kSlabBytes / block > 0 ? kSlabBytes / block : 1;
    auto* slab = static_cast<std::uint8_t*>(::operator new(block* count));
    for (std::size_t i = 0; i < count; ++i) {
        auto* b = reinterpret_cast<FreeBlock*>(slab + i * block);
        b->next = t_lists.free[cls];
        t_lists.free[cls] = b;
    }
}

}  // namespace

void* allocate(std::size_t size) {
    if (size == 0) size = 1;
    if (kPassThrough || size > kLargest) return ::operator new(size);
    const std::size_t cls = class_of(size);
    if (!t_lists.free[cls]) refill(cls);
    FreeBlock* b = t_lists.free[cls];
    t_lists.free[cls] = b->next;
    return b;
}

void release(void* block, std::size_t size) noexcept {
    if (!block) return;
    if (size == 0) size = 1;
    if (kPassThrough || size > kLargest) {
        ::operator delete(block);
        return;
    }
    const std::size_t cls = class_of(size);
    auto* b = static_cast<FreeBlock*>(block);
    b->next = t_lists.free[cls];
    t_lists.free[cls] = b;
}

}  // namespace platform::pool
