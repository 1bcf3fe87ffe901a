// How the heap treats large blocks while the first screen is made, and after it.
#pragma once

namespace app {

// Rasters are megabytes each and short-lived while they are made (the rasteriser's image, the
// texture it is converted into). Left to the default, glibc maps each one afresh and unmaps it
// when freed, so every raster of a start pays the kernel's page faults and zeroing again; kept in
// the heap until the first frame is drawn, a freed raster's pages serve the next one.
void keep_large_blocks_in_heap();
// Once the first frame is drawn: the free pages go back to the system and large blocks are
// mapped on their own again, so pictures made at ever new sizes later (a zoom) do not leave a
// fragmented heap behind. Does something the first time only.
void settle_heap_after_first_frame();

}  // namespace app
