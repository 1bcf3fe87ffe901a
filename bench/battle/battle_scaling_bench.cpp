// How the battle frame grows with the crowd, and how far it is from the floor: for 50 to 3,200
// enemies (half archers) against 45 soldiers, the game's frame (CrowdedBattle) beside a plain
// loop over arrays doing the same work (PlainBattle), in one run, in processor time (the machine
// is shared). Prints a table: the cost of a frame of each, their ratio, the game's cost against
// its cost at 200 enemies, and its cost per unit on the field against that at 200.
//
//     battle_scaling_bench [FRAMES_PER_SAMPLE]
#include <time.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "crowded_battle.h"
#include "plain_battle.h"

namespace {

double cpu_microseconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e6 + static_cast<double>(t.tv_nsec) * 1e-3;
}

// The median of several samples of `frames` frames, in microseconds per frame: a shared
// machine's noise comes in bursts, and the median steps over them.
template <class Frame>
double microseconds_per_frame(Frame&& frame, int frames, int samples = 9) {
    std::vector<double> per_frame;
    for (int s = 0; s < samples; ++s) {
        const double start = cpu_microseconds();
        for (int i = 0; i < frames; ++i) frame();
        per_frame.push_back((cpu_microseconds() - start) / frames);
    }
    std::sort(per_frame.begin(), per_frame.end());
    return per_frame[per_frame.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
    const int frames = argc > 1 ? std::max(1, std::atoi(argv[1])) : 120;
    const int sizes[] = {50, 100, 200, 400, 800, 1600, 3200};
    struct Row {
        int enemies, on_field;
        double game_us, plain_us;
    };
    std::vector<Row> rows;
    std::int64_t keep = 0;
    std::uint64_t crowds = 0;  // the game's crowds after the frames measured
    for (int n : sizes) {
        bench::CrowdedBattle battle(n);
        const double game = microseconds_per_frame([&] { battle.frame(); }, frames);
        crowds = crowds * 31 + battle.fingerprint();
        bench::PlainBattle plain(n);
        for (int i = 0; i < 600; ++i) plain.frame();  // into the same crowded state
        const double floor = microseconds_per_frame([&] { plain.frame(); }, frames * 20);
        keep += plain.checksum();
        rows.push_back({n, battle.enemies(), game, floor});
    }
    double at_200 = 0, per_unit_200 = 0;
    for (const Row& r : rows)
        if (r.enemies == 200) {
            at_200 = r.game_us;
            per_unit_200 = r.game_us / r.on_field;
        }
    std::printf("%8s %9s %14s %14s %12s %12s %14s\n", "enemies", "on field", "game us/frame",
                "plain us/frame", "game/plain", "game/at 200", "per unit/200");
    for (const Row& r : rows)
        std::printf("%8d %9d %14.1f %14.2f %12.1f %12.2f %14.2f\n", r.enemies, r.on_field,
                    r.game_us, r.plain_us, r.game_us / r.plain_us, r.game_us / at_200,
                    r.game_us / r.on_field / per_unit_200);
    std::printf("targets: game/plain at most 25 at every size; per unit/200 at most 1.15\n");
    std::printf("(checksum %lld, crowds %016llx)\n", static_cast<long long>(keep),
                static_cast<unsigned long long>(crowds));
    return 0;
}
