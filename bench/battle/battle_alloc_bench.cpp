// Heap allocations of a steady crowded battle frame (45 soldiers, 200 enemies, half of them
// archers): every operator new of the process is counted, frame by frame, once the crowd is
// on the field, beside the objects (arrows) each frame created. Prints the figures and exits 1
// when any frame allocated: clones, routines and lookups all live on recycled memory, and sounds
// play on the engine's own headless back end, which allocates nothing once made.
//
// With "later-kinds" the crowd is of the kinds that fight in a way of their own (the shielder,
// the healer, the lane changer, the hunter) and the last chapter's boss; not the raider, which
// would end the battle at the castle.
//
//     battle_alloc_bench [FRAMES] [later-kinds]
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "../common/counted_new.h"
#include "crowded_battle.h"

int main(int argc, char** argv) {
    const int frames = argc > 1 ? std::max(1, std::atoi(argv[1])) : 600;
    const bool later_kinds = argc > 2 && std::string(argv[2]) == "later-kinds";
    // The engine's own headless sound back end.
    bench::CrowdedBattle battle =
        later_kinds ? bench::CrowdedBattle(200, {"enemy_shielder", "enemy_healer", "enemy_sidestep",
                                                 "enemy_hunter", "enemy_boss_10"})
                    : bench::CrowdedBattle(200);
    // Pools and lists reach their steady sizes; the later kinds' crowd takes longer to settle
    // (lane changers stepping across, hunters finding the archers' lanes).
    battle.engine().run_seconds(later_kinds ? 20 : 5);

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
    std::printf("crowd fingerprint: %016llx\n",
                static_cast<unsigned long long>(battle.fingerprint()));
    return total == 0 ? 0 : 1;
}
