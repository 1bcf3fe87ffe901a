// The menu against a service whose name never resolves: the name server takes the question and
// never answers. No frame may wait for the lookup, neither when the request runs out of time nor
// when the player leaves the menu while the lookup still hangs.
//
// The test needs its own name server at 127.0.0.1:53 and /etc/resolv.conf pointing there, so each
// case runs in a child process with mount and network namespaces of its own (root only; skipped
// otherwise).
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <net/if.h>
#include <netinet/in.h>
#include <sched.h>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "../server/running_service.h"
#include "backend_environment.h"
#include "real_menu.h"

using namespace std::chrono_literals;
using backend::testing::ScratchFolder;
using online::testing::RealMenu;

namespace {

constexpr int kTimeoutMs = 1000;

// Reads questions on 127.0.0.1:53 and drops them.
class SilentNameServer {
  public:
    SilentNameServer() {
        fd_ = socket(AF_INET, SOCK_DGRAM, 0);
        sockaddr_in at{};
        at.sin_family = AF_INET;
        at.sin_port = htons(53);
        at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (fd_ < 0 || bind(fd_, reinterpret_cast<sockaddr*>(&at), sizeof at) != 0) return;
        timeval wait{.tv_sec = 0, .tv_usec = 100'000};
        setsockopt(fd_, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait);
        bound_ = true;
        thread_ = std::thread([this] {
            char question[512];
            while (!stop_) {
                const ssize_t n = recv(fd_, question, sizeof question, 0);
                if (n > 0) ++questions_;
            }
        });
    }
    ~SilentNameServer() {
        stop_ = true;
        if (thread_.joinable()) thread_.join();
        if (fd_ >= 0) close(fd_);
    }
    bool bound() const { return bound_; }
    int questions() const { return questions_; }

  private:
    int fd_ = -1;
    bool bound_ = false;
    std::atomic<bool> stop_{false};
    std::atomic<int> questions_{0};
    std::thread thread_;
};

bool loopback_up() {
    const int fd = socket(AF_INET, SOCK_DGRAM, 0);
    if (fd < 0) return false;
    ifreq lo{};
    std::strncpy(lo.ifr_name, "lo", IFNAMSIZ - 1);
    bool ok = ioctl(fd, SIOCGIFFLAGS, &lo) == 0;
    lo.ifr_flags |= IFF_UP;
    ok = ok && ioctl(fd, SIOCSIFFLAGS, &lo) == 0;
    close(fd);
    return ok;
}

// Points this process's name lookups at 127.0.0.1, in mount and network namespaces of its own
// (so cases running side by side each have their own port 53).
bool use_local_name_server(const std::filesystem::path& folder) {
    const auto conf = folder / "resolv.conf";
    std::ofstream(conf) << "nameserver 127.0.0.1\noptions timeout:4 attempts:1\n";
    if (unshare(CLONE_NEWNS | CLONE_NEWNET) != 0 || !loopback_up()) return false;
    if (mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) return false;
    return mount(conf.c_str(), "/etc/resolv.conf", nullptr, MS_BIND, nullptr) == 0;
}

struct Measured {
    double longest_frame_ms = 0;
    int frames = 0;
    int questions = 0;
    int errors = 0;
};

double step_ms(RealMenu& menu) {
    const auto begin = std::chrono::steady_clock::now();
    menu.engine().step();
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - begin)
        .count();
}

// Runs the menu with its login hanging in the lookup; `leave_after` frames past the login's
// start the player leaves the menu (0: stays until the request has run out of time).
Measured run_menu(const std::filesystem::path& folder, int leave_after) {
    std::ofstream(folder / "backend.conf") << "url = http://backend.dezhban.test:8080\n"
                                           << "timeout_ms = " << kTimeoutMs << "\n";
    SilentNameServer server;
    Measured m;
    if (!server.bound()) return m;
    RealMenu menu(folder);
    auto frame = [&] {
        m.longest_frame_ms = std::max(m.longest_frame_ms, step_ms(menu));
        ++m.frames;
        std::this_thread::sleep_for(5ms);
    };
    // The login starts after a second; the frames before it are not what is measured here.
    for (int i = 0; server.questions() == 0 && i < 600; ++i) {
        menu.engine().step();
        std::this_thread::sleep_for(5ms);
    }
    if (leave_after > 0) {
        for (int i = 0; i < leave_after; ++i) frame();
        menu.engine().load_scene(1);
        for (int i = 0; i < 10; ++i) frame();
    } else {
        const auto end =
            std::chrono::steady_clock::now() + std::chrono::milliseconds(kTimeoutMs) + 1500ms;
        while (menu.errors() == 0 && std::chrono::steady_clock::now() < end) frame();
        for (int i = 0; i < 10; ++i) frame();
    }
    m.questions = server.questions();
    m.errors = menu.errors();
    return m;
}

// A case's child runs this test binary again, started fresh rather than forked: a fork would
// inherit the network thread of an earlier case in this process as a pointer without its thread.
constexpr const char* kChildCase = "SilentNameServerChild.DISABLED_MeasuresForTheCaseThatStartedIt";
constexpr const char* kChildLeaveAfter = "DEZHBAN_SILENT_DNS_LEAVE_AFTER";
constexpr const char* kChildResultFd = "DEZHBAN_SILENT_DNS_RESULT_FD";

// Runs `leave_after` in a child process and reads back what it measured.
Measured in_child(int leave_after) {
    int pipe_fds[2];
    if (pipe(pipe_fds) != 0) return {};
    // Everything the child needs is made before the fork: between fork and exec it may only
    // call what needs no lock another thread could have held.
    std::vector<std::string> settings;
    for (char** e = environ; *e; ++e) settings.emplace_back(*e);
    settings.push_back(std::string(kChildLeaveAfter) + "=" + std::to_string(leave_after));
    settings.push_back(std::string(kChildResultFd) + "=" + std::to_string(pipe_fds[1]));
    std::vector<char*> envp;
    for (std::string& e : settings) envp.push_back(e.data());
    envp.push_back(nullptr);
    std::string filter = std::string("--gtest_filter=") + kChildCase;
    std::string all = "--gtest_also_run_disabled_tests";
    std::string name = "silent_dns_child";
    char* argv[] = {name.data(), filter.data(), all.data(), nullptr};
    const pid_t child = fork();
    if (child == 0) {
        close(pipe_fds[0]);
        execve("/proc/self/exe", argv, envp.data());
        _exit(127);
    }
    close(pipe_fds[1]);
    Measured m{.longest_frame_ms = -1};
    const ssize_t got = read(pipe_fds[0], &m, sizeof m);
    close(pipe_fds[0]);
    int status = 0;
    waitpid(child, &status, 0);
    if (got != sizeof m) m.longest_frame_ms = -2;
    return m;
}

// The child's side: measures in namespaces of its own and writes the figures to the parent.
TEST(SilentNameServerChild, DISABLED_MeasuresForTheCaseThatStartedIt) {
    const char* leave = std::getenv(kChildLeaveAfter);
    const char* fd = std::getenv(kChildResultFd);
    if (!leave || !fd) GTEST_SKIP() << "started only by the cases below";
    online::testing::clear_backend_environment();
    ScratchFolder folder;
    Measured m{.longest_frame_ms = -1};
    if (use_local_name_server(folder.path())) m = run_menu(folder.path(), std::atoi(leave));
    [[maybe_unused]] auto written = write(std::atoi(fd), &m, sizeof m);
}

class SilentNameServerTest : public ::testing::Test {
  protected:
    void SetUp() override {
        if (geteuid() != 0) GTEST_SKIP() << "needs root for a mount namespace and port 53";
        online::testing::clear_backend_environment();
    }
    static void expect_no_waiting_frame(const Measured& m) {
        if (m.longest_frame_ms == -1) GTEST_SKIP() << "no mount namespace or port 53 here";
        ASSERT_GE(m.longest_frame_ms, 0) << "the child process reported nothing";
        EXPECT_GT(m.questions, 0) << "the lookup went to the silent name server";
        EXPECT_LT(m.longest_frame_ms, 50.0) << "a frame waited for the lookup";
    }
};

TEST_F(SilentNameServerTest, TheRequestRunsOutOfTimeWithoutHoldingAFrame) {
    const Measured m = in_child(0);
    expect_no_waiting_frame(m);
    EXPECT_EQ(m.errors, 1) << "the login failed with its one log line";
}

TEST_F(SilentNameServerTest, LeavingTheMenuDuringTheLookupHoldsNoFrame) {
    const Measured m = in_child(20);
    expect_no_waiting_frame(m);
    EXPECT_EQ(m.errors, 0) << "a dropped request reports nothing";
}

}  // namespace
