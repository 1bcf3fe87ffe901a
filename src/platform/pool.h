// Recycled memory for the engine's small objects that come and go during play: components,
// scene objects, routine frames, the physics bridge's entries. Blocks return to a free list of
// their size, so once a battle has run a while, making and removing them takes no heap
// allocation. Under AddressSanitizer every block goes straight to the heap instead, so a use
// after removal is still caught.
#pragma once

#include <cstddef>
#include <new>

namespace platform::pool {

void* allocate(std::size_t size);
void release(void* block, std::size_t size) noexcept;

// An allocator for standard containers on the pool.
template <class T>
struct Allocator {
    using value_type = T;
    Allocator() = default;
    template <class U>
    Allocator(const Allocator<U>&) noexcept {}  // NOLINT: rebinding converts implicitly
    // T may itself be a pointer: n of them is n * sizeof(T).
    // NOLINTBEGIN(bugprone-sizeof-expression)
    T* allocate(std::size_t n) { return static_cast<T*>(pool::allocate(n * sizeof(T))); }
    void deallocate(T* p, std::size_t n) noexcept { pool::release(p, n * sizeof(T)); }
    // NOLINTEND(bugprone-sizeof-expression)
    template <class U>
    bool operator==(const Allocator<U>&) const noexcept {
        return true;
    }
};

}  // namespace platform::pool
