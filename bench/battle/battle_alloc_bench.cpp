// Heap allocations of a steady crowded battle frame (45 soldiers, 200 enemies, half of them
// archers): every operator new of the process is counted, frame by frame, once the crowd is
// on the field, beside the objects (arrows) each frame created. Prints the figures and exits 1
// when any frame allocated: clones, routines and lookups all live on recycled memory, and sounds
// play on the engine's own headless back end, which allocates nothing once made.
//
//     battle_alloc_bench [FRAMES]
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "../common/counted_new.h"
#include "crowded_battle.h"

int main(int argc, char** argv) {
    const int frames = argc > 1 ? std::max(1, std::atoi(argv[1])) : 600;
    bench::CrowdedBattle battle(200);  // the engine's own headless sound back end
    battle.engine().run_seconds(5);    // pools and lists reach their steady sizes

    struct Frame {
        long long allocations, created;
    };
    std::vector<Frame> per_frame;
    per_frame.reserve(static_cast<size_t>(frames));
    const platform::ObjectTable& objects = battle.engine().objects();
    for (int i = 0; i < frames; ++i) {
        const long long before = bench::heap_allocations();
        const auto made_before = static_cast<long long>(objects.added_count());
        battle.frame();
        per_frame.push_back({bench::heap_allocations() - before,
                             static_cast<long long>(objects.added_count()) - made_before});
    }
    long long total = 0, created = 0, quiet_frames = 0, quiet_allocations = 0, worst = 0;
    for (const Frame& f : per_frame) {
        total += f.allocations;
        created += f.created;
        worst = std::max(worst, f.allocations);
        if (f.created == 0) {
            ++quiet_frames;
            quiet_allocations += f.allocations;
        }
    }
    std::printf("crowded battle: %d soldiers, %d enemies, %d frames\n", battle.soldiers(),
                battle.enemies(), frames);
    std::printf("heap allocations: %.2f per frame (at most %lld in one frame), %lld in all\n",
                static_cast<double>(total) / frames, worst, total);
    std::printf("objects created (arrows shot): %lld, %.2f heap allocations each\n", created,
                created ? static_cast<double>(total) / static_cast<double>(created) : 0.0);
    std::printf("frames that created nothing: %lld, with %lld heap allocations in all\n",
                quiet_frames, quiet_allocations);
    return total == 0 ? 0 : 1;
}
