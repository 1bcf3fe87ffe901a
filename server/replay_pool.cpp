/*
 * Checks replay records in separate worker processes, so a crash or a hang there costs one answer
 * and not the service. `submit` queues a record, and a pool thread takes it, sends it down its
 * worker's pipe as one line and reads one line back. Each thread owns one process, kept from job
 * to job until an answer fails. The queue and the stop flag are shared under the mutex.
 */
#include "server/replay_pool.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <sstream>

extern char** environ;

namespace backend {

namespace {

// A data folder for one worker, made by the service so that the service can remove it even when
// the worker is killed at its time limit and cleans up nothing. Empty when none could be made:
// the worker then makes its own.
std::string make_scratch_folder() {
    std::error_code ec;
    // mkdtemp writes the chosen name over the X's in place, so on success `pattern` is the
    // folder's real path.
    std::string pattern = (std::filesystem::temp_directory_path(ec) / "dezhban-replay-XXXXXX");
    if (ec) return {};
    return mkdtemp(pattern.data()) ? pattern : std::string();
}

}  // namespace

ReplayPool::ReplayPool(ReplayPoolSettings settings) : settings_(std::move(settings)) {
    // A worker that dies mid-write must fail that proof, not end the service.
    signal(SIGPIPE, SIG_IGN);
    for (int i = 0; i < settings_.workers; ++i) threads_.emplace_back([this, i] { run(i); });
}

ReplayPool::~ReplayPool() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    // A thread busy in `ask` finishes and answers that record before it sees the flag, so this
    // join can take as long.
    for (std::thread& t : threads_) t.join();
    // Records still waiting are dropped unanswered: their connections are closing.
}

bool ReplayPool::submit(std::string record_text, std::function<void(ReplayAnswer)> done) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // On false, `done` is never called, so the caller must answer the request itself.
        if (stopping_ || queue_.size() >= settings_.queue_limit || threads_.empty()) return false;
        queue_.push_back({std::move(record_text), std::move(done)});
    }
    wake_.notify_one();
    return true;
}

void ReplayPool::run(int) {
    Worker worker;
    for (;;) {
        Job job;
        {
            std::unique_lock<std::mutex> lock(mutex_);
            wake_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
            if (stopping_) break;
            job = std::move(queue_.front());
            queue_.pop_front();
        }
        // The process starts with the first job, and again with the next job after a failure.
        if (worker.pid < 0 && !start(worker)) {
            job.done({.verdict = "failed"});
            continue;
        }
        ReplayAnswer answer = ask(worker, job.text);
        // A worker that timed out may still write its answer later, which would be read as the
        // next record's. Stopping it throws away the pipes and the buffered text too.
        if (answer.verdict == "failed") stop(worker);
        job.done(std::move(answer));
    }
    stop(worker);
}

bool ReplayPool::start(Worker& w) {
    int in[2];
    int out[2];
    // Close-on-exec keeps these ends out of workers that other threads spawn at the same moment.
    // The copies made by dup2 below lose the flag, so the worker keeps its descriptors 0 and 1.
    if (pipe2(in, O_CLOEXEC) != 0) return false;
    if (pipe2(out, O_CLOEXEC) != 0) {
        close(in[0]);
        close(in[1]);
        return false;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, in[0], 0);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    // Nothing else of the service's: not its clients' sockets, which would stay open while the
    // worker lives, nor its listening socket, nor any descriptor opened without close-on-exec.
    posix_spawn_file_actions_addclosefrom_np(&actions, 3);
    const std::string worker = settings_.worker.string();
    const std::string content = settings_.content_dir.string();
    const std::string assets = settings_.assets_dir.string();
    std::ostringstream cpu;
    cpu << settings_.cpu_seconds;
    const std::string cpu_text = cpu.str();
    std::string scratch = make_scratch_folder();
    // With no scratch folder the null in its place ends the list early, and the worker gets one
    // argument fewer.
    char* argv[] = {const_cast<char*>(worker.c_str()),          const_cast<char*>(content.c_str()),
                    const_cast<char*>(assets.c_str()),          const_cast<char*>(cpu_text.c_str()),
                    scratch.empty() ? nullptr : scratch.data(), nullptr};
    pid_t pid = -1;
    const int failed = posix_spawn(&pid, worker.c_str(), &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    // The worker's ends must be closed here: while the service held `out[1]` itself, a read would
    // never report the end of a dead worker's output.
    close(in[0]);
    close(out[1]);
    if (failed != 0) {
        close(in[1]);
        close(out[0]);
        std::error_code ignored;
        if (!scratch.empty()) std::filesystem::remove_all(scratch, ignored);
        return false;
    }
    w = {.pid = pid,
         .to_worker = in[1],
         .from_worker = out[0],
         .buffered = {},
         .scratch = std::move(scratch)};
    return true;
}

void ReplayPool::stop(Worker& w) {
    if (w.pid < 0) return;
    close(w.to_worker);
    close(w.from_worker);
    kill(w.pid, SIGKILL);
    // Reaps the killed process so that it doesn't stay as a zombie. The folder goes only
    // afterwards, when the worker can no longer write into it.
    waitpid(w.pid, nullptr, 0);
    if (!w.scratch.empty()) {
        std::error_code ignored;  // a folder left behind is only litter in the temporary folder
        std::filesystem::remove_all(w.scratch, ignored);
    }
    w = {};
}

ReplayAnswer ReplayPool::ask(Worker& w, const std::string& text) {
    const std::string line = text + "\n";
    // A write may take only part of a long line, so the loop sends the rest. The time limit below
    // starts once all of it is sent.
    for (size_t sent = 0; sent < line.size();) {
        const ssize_t n = write(w.to_worker, line.data() + sent, line.size() - sent);
        if (n <= 0) return {.verdict = "failed"};
        sent += static_cast<size_t>(n);
    }
    using Clock = std::chrono::steady_clock;
    const auto deadline = Clock::now() + std::chrono::milliseconds(
                                             static_cast<int64_t>(settings_.wall_seconds * 1000));
    for (;;) {
        const size_t end = w.buffered.find('\n');
        if (end != std::string::npos) {
            std::istringstream answer(w.buffered.substr(0, end));
            w.buffered.erase(0, end + 1);
            ReplayAnswer a;
            if (!(answer >> a.verdict >> a.replayed_score)) return {.verdict = "failed"};
            return a;
        }
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (left <= 0) return {.verdict = "failed"};
        pollfd p{.fd = w.from_worker, .events = POLLIN, .revents = 0};
        // A timeout or an interrupted poll goes round again, and the check of `left` decides
        // whether time is up.
        if (poll(&p, 1, static_cast<int>(left)) <= 0) continue;
        char chunk[256];
        const ssize_t n = read(w.from_worker, chunk, sizeof chunk);
        if (n <= 0) return {.verdict = "failed"};
        w.buffered.append(chunk, static_cast<size_t>(n));
        // Bounds the memory spent on a worker that keeps writing without ending its line.
        if (w.buffered.size() > 4096) return {.verdict = "failed"};
    }
}

}  // namespace backend
