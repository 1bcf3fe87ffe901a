// A bounded pool of proof workers: each is a dezhban-replay process fed one record at a time by
// a thread of its own. At most `queue_limit` records wait; more are refused at once, so a flood
// of submissions costs the service a fixed number of cores and never its request threads. A
// worker that overruns its time is killed and started again.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace backend {

struct ReplayPoolSettings {
    std::filesystem::path worker;  // the dezhban-replay executable
    std::filesystem::path content_dir;
    std::filesystem::path assets_dir;
    int workers = 2;
    std::size_t queue_limit = 64;
    double cpu_seconds = 2.0;    // one proof's processor time, checked by the worker
    double wall_seconds = 10.0;  // past it the worker is killed
};

struct ReplayAnswer {
    std::string verdict;  // proven, other_content, other_score, over_time, malformed, failed
    std::int32_t replayed_score = -1;
};

class ReplayPool {
  public:
    explicit ReplayPool(ReplayPoolSettings settings);
    ~ReplayPool();
    ReplayPool(const ReplayPool&) = delete;
    ReplayPool& operator=(const ReplayPool&) = delete;

    // Queues one record's text; `done` runs later on a worker's thread. False (and `done` is
    // not called) when the queue is full.
    bool submit(std::string record_text, std::function<void(ReplayAnswer)> done);

  private:
    struct Job {
        std::string text;
        std::function<void(ReplayAnswer)> done;
    };
    struct Worker {
        int pid = -1;
        int to_worker = -1;
        int from_worker = -1;
        std::string buffered;
        std::string scratch;  // the worker's data folder, made and removed here
    };
    void run(int index);
    bool start(Worker& w);
    void stop(Worker& w);
    ReplayAnswer ask(Worker& w, const std::string& text);

    ReplayPoolSettings settings_;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<Job> queue_;
    bool stopping_ = false;
    std::vector<std::thread> threads_;
};

}  // namespace backend
