// Which data folder is chosen from the command line and the environment, and its creation.
#include "platform/store/data_dir.h"

#include <gtest/gtest.h>

#include <map>
#include <vector>

#include "temp_folder.h"

namespace platform {
namespace {

using testing::TempFolder;

// Checks how the data folder is chosen from arguments and environment, and that it is created.
// Each case describes its arguments and variables in an Inputs, where "@" stands for a temporary
// folder. resolve fills in that folder, builds argv and a lookup over the map, and calls
// resolve_data_dir. The tests then compare both the returned path and what exists on disk.
struct Inputs {
    std::vector<std::string> args;           // after the program name
    std::map<std::string, std::string> env;  // values may name "@" for the temp folder
};

// Runs resolution with "@" in arguments and values replaced by the test's own folder, so
// nothing outside it is ever touched.
DataDirResult resolve(const TempFolder& root, const Inputs& in) {
    // Replaces the first "@" only, so "--data-dir=@/cli" gets the folder after the equals sign.
    // Text without one, such as "rel/xdg", stays as it is.
    auto expand = [&](std::string text) {
        if (const auto at = text.find('@'); at != std::string::npos) {
            text.replace(at, 1, root.path().string());
        }
        return text;
    };
    std::vector<std::string> args = {"dezhban"};
    for (const auto& a : in.args) args.push_back(expand(a));
    // Pointers are taken only once args is complete, because growing that vector could move its
    // strings and leave them dangling.
    std::vector<const char*> argv;
    for (const auto& a : args) argv.push_back(a.c_str());
    const EnvLookup env = [&](std::string_view name) -> std::optional<std::string> {
        const auto it = in.env.find(std::string(name));
        // A missing variable gives nullopt, while one set to "" gives an empty string, so the
        // cases can test the two apart.
        if (it == in.env.end()) return std::nullopt;
        return expand(it->second);
    };
    return resolve_data_dir(static_cast<int>(argv.size()), argv.data(), env);
}

// Each source leads to a different subfolder, so the path that comes back tells which one won.
const std::map<std::string, std::string> kAllEnv = {
    {"DEZHBAN_DATA_DIR", "@/from-env"}, {"XDG_DATA_HOME", "@/xdg"}, {"HOME", "@/home"}};

TEST(DataDir, FirstAvailableSourceWinsAndItsFolderIsMade) {
    struct Case {
        const char* name;
        Inputs in;
        const char* expected;  // under the temp folder
    };
    const Case cases[] = {
        {"option with separate value", {{"--data-dir", "@/cli"}, kAllEnv}, "cli"},
        {"option with equals sign", {{"--data-dir=@/cli"}, kAllEnv}, "cli"},
        {"last option wins",
         {{"--data-dir=@/one", "--fullscreen", "--data-dir", "@/two"}, kAllEnv},
         "two"},
        {"other arguments ignored",
         {{"--fullscreen", "--data-directory=@/no"}, kAllEnv},
         "from-env"},
        {"game variable before XDG", {{}, kAllEnv}, "from-env"},
        {"empty game variable is unset",
         {{}, {{"DEZHBAN_DATA_DIR", ""}, {"XDG_DATA_HOME", "@/xdg"}, {"HOME", "@/home"}}},
         "xdg/dezhban"},
        {"XDG before HOME", {{}, {{"XDG_DATA_HOME", "@/xdg"}, {"HOME", "@/home"}}}, "xdg/dezhban"},
        {"relative XDG ignored",
         {{}, {{"XDG_DATA_HOME", "rel/xdg"}, {"HOME", "@/home"}}},
         "home/.local/share/dezhban"},
        {"empty XDG ignored",
         {{}, {{"XDG_DATA_HOME", ""}, {"HOME", "@/home"}}},
         "home/.local/share/dezhban"},
        {"HOME last", {{}, {{"HOME", "@/home"}}}, "home/.local/share/dezhban"},
    };
    for (const Case& c : cases) {
        // A new folder for each case, so a directory made by an earlier one cannot satisfy the
        // check that this one was created.
        TempFolder root;
        const DataDirResult result = resolve(root, c.in);
        EXPECT_TRUE(result.ok()) << c.name << ": " << result.error;
        EXPECT_EQ(result.value, root.path() / c.expected) << c.name;
        EXPECT_TRUE(std::filesystem::is_directory(root.path() / c.expected)) << c.name;
    }
}

TEST(DataDir, ExistingFolderIsKept) {
    TempFolder root;
    std::filesystem::create_directories(root / "cli");
    testing::write_bytes(root / "cli" / "progress.db", "kept");
    const DataDirResult result = resolve(root, {{"--data-dir", "@/cli"}, {}});
    EXPECT_TRUE(result.ok()) << result.error;
    EXPECT_EQ(testing::read_bytes(root / "cli" / "progress.db"), "kept");
}

TEST(DataDir, UnusableChoicesAreErrorsNotFallbacks) {
    struct Case {
        const char* name;
        Inputs in;
    };
    // Most cases keep the full environment, so a usable folder is on offer and the error shows
    // that a bad option is not passed over in silence.
    const Case cases[] = {
        {"option without value", {{"--data-dir"}, kAllEnv}},
        {"option with empty value", {{"--data-dir="}, kAllEnv}},
        {"nothing set", {{}, {}}},
        {"only empty values",
         {{}, {{"DEZHBAN_DATA_DIR", ""}, {"XDG_DATA_HOME", ""}, {"HOME", ""}}}},
        {"path is a file", {{"--data-dir", "@/a-file"}, kAllEnv}},
        {"path below a file", {{"--data-dir", "@/a-file/inside"}, kAllEnv}},
    };
    for (const Case& c : cases) {
        TempFolder root;
        // Serves as the target of the last two cases: a file cannot be used as the folder, nor can
        // a folder be made below it.
        testing::write_bytes(root / "a-file", "x");
        const DataDirResult result = resolve(root, c.in);
        EXPECT_FALSE(result.ok()) << c.name;
        EXPECT_FALSE(result.error.empty()) << c.name;
        // This is where DEZHBAN_DATA_DIR points, so its absence shows that the next source was not
        // tried.
        EXPECT_FALSE(std::filesystem::exists(root / "from-env")) << c.name << ": fell back";
        EXPECT_EQ(testing::read_bytes(root / "a-file"), "x") << c.name;
    }
}

}  // namespace
}  // namespace platform
