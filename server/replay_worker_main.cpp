// dezhban-replay: the service's proof worker. Reads one daily record a line (base64url text) on
// standard input and answers each with one line: "<verdict> <replayed score>", the verdict one
// of proven, other_content, other_score, over_time, malformed. One battle at a time, headless.
//
// With --trace it writes, before each verdict, one line a replayed frame: "<frame> <state
// hash>" (daily/battle_trace.h), and at frame N (--trace=N) the state itself, each object's
// line indented. Two builds' traces of one record show the first frame where they part
// (tools/daily/compare_traces.py).
//
//     dezhban-replay [--trace[=N]] CONTENT_DIR ASSETS_DIR [CPU_SECONDS]
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <sstream>
#include <string>
#include <string_view>

#include "daily/battle_trace.h"
#include "daily/replay.h"

namespace {

const char* verdict_name(daily::Verdict v) {
    switch (v) {
        case daily::Verdict::proven:
            return "proven";
        case daily::Verdict::other_content:
            return "other_content";
        case daily::Verdict::other_score:
            return "other_score";
        case daily::Verdict::over_time:
            return "over_time";
    }
    return "other_score";
}

struct Trace {
    bool on = false;
    long long dump_frame = -1;
};

daily::FrameObserver tracer(const Trace& trace) {
    if (!trace.on) return {};
    return [trace](uint32_t frame, const platform::Scene& battle) {
        std::cout << frame << ' ' << daily::state_hash(battle) << '\n';
        if (frame != trace.dump_frame) return;
        std::istringstream lines(daily::state_lines(battle));
        for (std::string line; std::getline(lines, line);) std::cout << "  " << line << '\n';
    };
}

}  // namespace

int main(int argc, char** argv) {
    Trace trace;
    int first = 1;
    if (argc > 1 && std::string_view(argv[1]).starts_with("--trace")) {
        trace.on = true;
        const std::string_view flag = argv[1];
        if (flag.starts_with("--trace=")) trace.dump_frame = std::atoll(argv[1] + 8);
        ++first;
    }
    if (argc - first < 2) {
        std::fprintf(
            stderr,
            "usage: dezhban-replay [--trace[=N]] CONTENT_DIR ASSETS_DIR [CPU_SECONDS [DATA_DIR]]\n");
        return 2;
    }
    daily::ReplayLimits limits;
    if (argc - first > 2) limits.cpu_seconds = std::stod(argv[first + 2]);
    const std::filesystem::path data_dir = argc - first > 3 ? argv[first + 3] : "";
    daily::Replayer replayer(argv[first], argv[first + 1], data_dir);
    const daily::FrameObserver observe = tracer(trace);
    std::string line;
    while (std::getline(std::cin, line)) {
        std::string error;
        const auto record =
            line.size() <= daily::kMaxRecordText ? daily::decode(line, error) : std::nullopt;
        if (!record) {
            std::cout << "malformed -1" << std::endl;
            continue;
        }
        const daily::Proof proof = replayer.prove(*record, limits, observe);
        std::cout << verdict_name(proof.verdict) << ' ' << proof.replayed_score << std::endl;
    }
    return 0;
}
