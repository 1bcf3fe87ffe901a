// The dezhban-server program itself: settings from its command line or its settings file, a port
// file for scripts, a clean stop on SIGTERM, and its data file kept, owner-only, for the next
// start.
#include <gtest/gtest.h>
#include <httplib.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <chrono>
#include <fstream>
#include <nlohmann/json.hpp>
#include <thread>

#include "running_service.h"

// Launches the server binary as a child process and checks it from outside: over HTTP, by its exit
// status and by the files it leaves. ServerProcess builds an argument list from a folder or a
// settings file, spawns the program, learns its port by polling the port file, and ends it with
// SIGTERM or, failing that, with SIGKILL in the destructor. The child starts in its own time, so a
// test waits for port() before its first request. Each test's scratch folder outlives its
// processes, which lets a later process open the database an earlier one left.
extern char** environ;

using namespace std::chrono_literals;

namespace {

class ServerProcess {
  public:
    ServerProcess(const std::filesystem::path& dir, std::vector<std::string> extra = {}) {
        port_file_ = dir / "port";
        // A port file left by an earlier process in this folder would make port() return at once
        // with a dead port, so it goes before the spawn.
        std::filesystem::remove(port_file_);
        std::vector<std::string> args{DEZHBAN_SERVER_PATH,
                                      "--port",
                                      "0",
                                      "--port-file",
                                      port_file_.string(),
                                      "--db",
                                      (dir / "backend.db").string(),
                                      "--access-log",
                                      "off"};
        args.insert(args.end(), extra.begin(), extra.end());
        spawn(args);
    }
    // Only a settings file, which must name the port file `dir`/port.
    static ServerProcess from_settings_file(const std::filesystem::path& dir,
                                            const std::filesystem::path& file) {
        // The returned object is built directly in the caller's variable, so no temporary exists
        // whose destructor would kill the child.
        return ServerProcess(OnlyThese{}, dir / "port",
                             {DEZHBAN_SERVER_PATH, "--config", file.string()});
    }
    ~ServerProcess() {
        // Runs when a test leaves early on a failed assertion. A child already collected by
        // wait_exit() is left alone, as its pid may belong to another process by then; waitpid
        // after the kill leaves no zombie.
        if (pid_ > 0 && !exited_) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
    }
    // The port once the program has written it; 0 when it did not within a few seconds.
    int port() {
        // 500 tries 10 ms apart give about 5 seconds. The file is opened anew each time, and a
        // missing or still empty one just counts as a failed try.
        for (int i = 0; i < 500; ++i) {
            std::ifstream in(port_file_);
            int port = 0;
            if (in >> port && port > 0) return port;
            std::this_thread::sleep_for(10ms);
        }
        return 0;
    }
    // The exit status after SIGTERM, or -1 when it did not end within a few seconds.
    int stop() {
        kill(pid_, SIGTERM);
        return wait_exit();
    }
    int wait_exit() {
        for (int i = 0; i < 500; ++i) {
            int status = 0;
            // WNOHANG returns 0 while the child still runs, so a server that hangs ends in -1
            // rather than in a stuck test.
            if (waitpid(pid_, &status, WNOHANG) == pid_) {
                exited_ = true;
                // A child ended by a signal gives 128 plus the signal's number, as in a shell:
                // SIGKILL is 9 and yields 137, which cannot be taken for the exit statuses 0, 1
                // and 2 the tests expect.
                return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            }
            std::this_thread::sleep_for(10ms);
        }
        return -1;
    }
    bool started() const { return pid_ > 0; }

  private:
    // A tag that selects the constructor which passes the arguments as given, without the default
    // options.
    struct OnlyThese {};
    ServerProcess(OnlyThese, std::filesystem::path port_file, std::vector<std::string> args)
        : port_file_(std::move(port_file)) {
        std::filesystem::remove(port_file_);
        spawn(args);
    }
    // argv points into the strings of `args`, so these must stay unchanged until posix_spawn
    // returns. The list has to end with a null pointer.
    void spawn(std::vector<std::string>& args) {
        std::vector<char*> argv;
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        if (posix_spawn(&pid_, argv[0], nullptr, nullptr, argv.data(), environ) != 0) pid_ = -1;
    }

    std::filesystem::path port_file_;
    pid_t pid_ = -1;
    bool exited_ = false;
};

TEST(ServerProcess, ServesStopsOnSigtermAndKeepsItsData) {
    backend::testing::ScratchFolder dir;
    std::string player;
    {
        ServerProcess server(dir.path());
        ASSERT_TRUE(server.started());
        const int port = server.port();
        ASSERT_GT(port, 0);
        httplib::Client client("127.0.0.1", port);
        auto health = client.Get("/health");
        ASSERT_TRUE(health);
        EXPECT_EQ(health->status, 200);
        auto login =
            client.Post("/v1/login", R"({"custom_id":"process-test-device"})", "application/json");
        ASSERT_TRUE(login);
        ASSERT_EQ(login->status, 200);
        player = nlohmann::json::parse(login->body)["player_id"];
        // Status 0 shows that the program handled the signal: SIGTERM's default action would give
        // 128 + 15 = 143.
        EXPECT_EQ(server.stop(), 0);
    }
    ServerProcess again(dir.path());
    const int port = again.port();
    ASSERT_GT(port, 0);
    httplib::Client client("127.0.0.1", port);
    auto login =
        client.Post("/v1/login", R"({"custom_id":"process-test-device"})", "application/json");
    ASSERT_TRUE(login);
    const auto answer = nlohmann::json::parse(login->body);
    EXPECT_EQ(answer["player_id"], player);
    EXPECT_FALSE(answer["newly_created"].get<bool>());
    EXPECT_EQ(again.stop(), 0);
}

TEST(ServerProcess, RunsFromItsSettingsFileAndKeepsItsDataOwnerOnly) {
    backend::testing::ScratchFolder dir;
    const auto conf = dir.path() / "server.conf";
    std::ofstream(conf) << "# as the package's file, with a free port\nport = 0\naccess-log = off\n"
                        << "port-file = " << (dir.path() / "port").string() << "\n"
                        << "db = " << (dir.path() / "backend.db").string() << "\n";
    // An empty file is an empty SQLite database; left world-readable by an earlier version.
    std::ofstream(dir.path() / "backend.db").close();
    ASSERT_EQ(::chmod((dir.path() / "backend.db").c_str(), 0644), 0);
    // The child inherits this umask, under which a file created with the usual 0666 ends up 0644.
    // Owner-only files must therefore be the program's own doing. The old mask is restored before
    // the next assertion can leave the test.
    const mode_t old_umask = ::umask(022);
    ServerProcess server = ServerProcess::from_settings_file(dir.path(), conf);
    const int port = server.port();
    ::umask(old_umask);
    ASSERT_GT(port, 0);
    httplib::Client client("127.0.0.1", port);
    auto login =
        client.Post("/v1/login", R"({"custom_id":"settings-file-device"})", "application/json");
    ASSERT_TRUE(login);
    EXPECT_EQ(login->status, 200);
    // Checked while the server runs, because SQLite normally deletes the -wal and -shm files when
    // the last connection closes.
    for (const char* name : {"backend.db", "backend.db-wal", "backend.db-shm"}) {
        struct stat st {};
        ASSERT_EQ(::stat((dir.path() / name).c_str(), &st), 0) << name;
        EXPECT_EQ(st.st_mode & 0777, 0600u) << name << " holds the players' tickets";
    }
    EXPECT_EQ(server.stop(), 0);

    // The same file worked a moment ago, so status 2 comes from this added line.
    std::ofstream(conf, std::ios::app) << "rate-player = fast\n";
    ServerProcess bad = ServerProcess::from_settings_file(dir.path(), conf);
    EXPECT_EQ(bad.wait_exit(), 2);
}

TEST(ServerProcess, RefusesBadSettingsAndUnusableFiles) {
    backend::testing::ScratchFolder dir;
    ServerProcess bad_flag(dir.path(), {"--rate-player", "fast"});
    EXPECT_EQ(bad_flag.wait_exit(), 2);
    ServerProcess half_tls(dir.path(), {"--tls-cert", "cert.pem"});
    EXPECT_EQ(half_tls.wait_exit(), 2);
    // 4096 letters have no SQLite header, so the settings are good but the file is no database:
    // status 1 instead of 2.
    std::ofstream(dir.path() / "backend.db") << std::string(4096, 'x');
    ServerProcess garbage(dir.path());
    EXPECT_EQ(garbage.wait_exit(), 1);
}

}  // namespace
