// A battle's state summed up frame by frame, to find the first frame at which two builds (the
// desktop's and the browser's, or two compilers') play a record differently: every object's
// name, activity and transform, and the battle's iron and castle health.
//
//     replayer.prove(record, {}, [&](uint32_t frame, const platform::Scene& s) {
//         std::cout << frame << ' ' << daily::state_hash(s) << '\n';
//     });
#pragma once

#include <cstdint>
#include <string>

namespace platform {
class Scene;
}

namespace daily {

// Equal for equal states; one changed bit of any float changes it.
uint64_t state_hash(const platform::Scene& scene);
// The same state as text, one object a line, to compare two builds' frame where they part.
std::string state_lines(const platform::Scene& scene);

}  // namespace daily
