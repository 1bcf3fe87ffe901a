// Counts of the program's operator new calls (bench/common/counted_new.cpp replaces the global
// operators of any program it is linked into).
#pragma once

namespace bench {

// Every operator new so far, of any thread.
long long heap_allocations();

}  // namespace bench
