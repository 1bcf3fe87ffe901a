// dezhban-replay: the service's proof worker. Reads one daily record a line (base64url text) on
// standard input and answers each with one line: "<verdict> <replayed score>", the verdict one
// of proven, other_content, other_score, over_time, malformed. One battle at a time, headless.
//
//     dezhban-replay CONTENT_DIR ASSETS_DIR [CPU_SECONDS]
#include <cstdio>
#include <iostream>
#include <string>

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

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: dezhban-replay CONTENT_DIR ASSETS_DIR [CPU_SECONDS]\n");
        return 2;
    }
    daily::ReplayLimits limits;
    if (argc > 3) limits.cpu_seconds = std::stod(argv[3]);
    daily::Replayer replayer(argv[1], argv[2]);
    std::string line;
    while (std::getline(std::cin, line)) {
        std::string error;
        const auto record =
            line.size() <= daily::kMaxRecordText ? daily::decode(line, error) : std::nullopt;
        if (!record) {
            std::cout << "malformed -1" << std::endl;
            continue;
        }
        const daily::Proof proof = replayer.prove(*record, limits);
        std::cout << verdict_name(proof.verdict) << ' ' << proof.replayed_score << std::endl;
    }
    return 0;
}
