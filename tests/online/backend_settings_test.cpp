// Where the game looks for the service: the environment over backend.conf, nothing built in.
#include "online/backend_settings.h"

#include <gtest/gtest.h>

#include <fstream>
#include <map>

#include "../server/running_service.h"

using backend::testing::ScratchFolder;

namespace {

// The returned lookup owns the map, so it stays usable after the argument is gone. Tests pass it
// in place of the real environment, which keeps the machine's own variables out of the results.
platform::EnvLookup env_of(std::map<std::string, std::string> values) {
    return [values = std::move(values)](std::string_view name) -> std::optional<std::string> {
        auto it = values.find(std::string(name));
        if (it == values.end()) return std::nullopt;
        return it->second;
    };
}

// Having no service is a normal state, not a problem to report.
TEST(BackendSettings, NothingSetMeansNoService) {
    ScratchFolder dir;
    const auto loaded = online::load_backend_settings(dir.path(), env_of({}));
    EXPECT_FALSE(loaded.settings.configured());
    EXPECT_TRUE(loaded.problems.empty());
}

TEST(BackendSettings, TheEnvironmentOverridesTheFile) {
    ScratchFolder dir;
    // The temporary stream is closed at the end of this statement, so the file is complete before
    // it is loaded. The blanks around the timeout line must be trimmed.
    std::ofstream(dir.path() / "backend.conf")
        << "url = http://10.0.0.1:1\n  timeout_ms = 2500 \n# note\n";
    auto loaded = online::load_backend_settings(dir.path(), env_of({}));
    EXPECT_EQ(loaded.settings.url, "http://10.0.0.1:1");
    EXPECT_EQ(loaded.settings.timeout_ms, 2500);

    // Only the URL is set here and the timeout of 2500 still comes from the file: the override
    // works key by key.
    loaded = online::load_backend_settings(
        dir.path(), env_of({{"DEZHBAN_BACKEND_URL", "https://backend.test:8470/"}}));
    EXPECT_EQ(loaded.settings.url, "https://backend.test:8470") << "the trailing slash goes";
    EXPECT_EQ(loaded.settings.timeout_ms, 2500);
}

TEST(BackendSettings, RefusedValuesAreReportedAndLeftOut) {
    struct Case {
        const char* what;
        std::map<std::string, std::string> env;
        bool configured;
        long timeout_ms;
    };
    // 8000 is the timeout used when none is accepted. A refused URL leaves the game without a
    // service, while a refused timeout leaves the URL in force.
    const Case cases[] = {
        {"another scheme", {{"DEZHBAN_BACKEND_URL", "file:///etc/passwd"}}, false, 8000},
        {"no host", {{"DEZHBAN_BACKEND_URL", "http://"}}, false, 8000},
        {"a space", {{"DEZHBAN_BACKEND_URL", "http://a b"}}, false, 8000},
        {"timeout too short",
         {{"DEZHBAN_BACKEND_URL", "http://h"}, {"DEZHBAN_BACKEND_TIMEOUT_MS", "5"}},
         true,
         8000},
        {"timeout not a number",
         {{"DEZHBAN_BACKEND_URL", "http://h"}, {"DEZHBAN_BACKEND_TIMEOUT_MS", "1s"}},
         true,
         8000},
    };
    // No backend.conf exists here during the loop, so each case's one problem can only come from
    // its environment.
    ScratchFolder dir;
    for (const auto& c : cases) {
        const auto loaded = online::load_backend_settings(dir.path(), env_of(c.env));
        EXPECT_EQ(loaded.settings.configured(), c.configured) << c.what;
        EXPECT_EQ(loaded.settings.timeout_ms, c.timeout_ms) << c.what;
        EXPECT_EQ(loaded.problems.size(), 1u) << c.what;
    }
    // One problem per line: the first has no "=", the second has an unknown key.
    std::ofstream(dir.path() / "backend.conf") << "url http://h\nproxy = x\n";
    EXPECT_EQ(online::load_backend_settings(dir.path(), env_of({})).problems.size(), 2u);
}

}  // namespace
