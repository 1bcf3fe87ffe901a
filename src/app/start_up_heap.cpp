// Heap settings for the start, where most large blocks are rasters made once.
#include "app/start_up_heap.h"

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace app {

namespace {
bool settled = false;
}

void keep_large_blocks_in_heap() {
#if defined(__GLIBC__)
    mallopt(M_MMAP_THRESHOLD, 64 << 20);
    mallopt(M_TRIM_THRESHOLD, 16 << 20);
#endif
}

void settle_heap_after_first_frame() {
    if (settled) return;
    settled = true;
#if defined(__GLIBC__)
    malloc_trim(0);
    // glibc's starting values (which it would have raised as mapped blocks were freed).
    mallopt(M_MMAP_THRESHOLD, 128 << 10);
    mallopt(M_TRIM_THRESHOLD, 128 << 10);
#endif
}

}  // namespace app
