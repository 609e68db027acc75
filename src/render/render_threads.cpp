#include "render/render_threads.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>
#include <vector>

#include <QCoreApplication>
#include <QThread>

namespace zk {

ParallelRedraw parallel_redraw;

int redraw_thread_count() {
    if (parallel_redraw.threads > 0) return parallel_redraw.threads;
    return std::max(1, QThread::idealThreadCount());
}

namespace {

// The redraw's own threads, kept between redraws: each keeps the fonts it
// resolved and the glyphs it rendered in them. They end with the
// application, whose fonts they hold. Handed their work through a mutex of
// the standard library, so that race checkers see every hand-over.
class RedrawThreads {
public:
    // Runs `work` on `helpers` threads of the pool and the caller at once.
    void run(int helpers, const std::function<void()>& work) {
        {
            std::lock_guard lock(guard_);
            while (int(threads_.size()) < helpers) threads_.emplace_back([this] { serve(); });
            job_ = &work;
            open_slots_ = helpers;
            running_ = helpers;
            ++generation_;
        }
        wake_.notify_all();
        work();
        std::unique_lock lock(guard_);
        ended_.wait(lock, [&] { return running_ == 0; });
        job_ = nullptr;
    }

    void stop() {
        {
            std::lock_guard lock(guard_);
            stopping_ = true;
        }
        wake_.notify_all();
        for (std::thread& t : threads_) t.join();
        threads_.clear();
        stopping_ = false;
    }

private:
    // Each thread takes at most one slot of a generation.
    void serve() {
        uint64_t seen = 0;
        std::unique_lock lock(guard_);
        for (;;) {
            wake_.wait(lock, [&] { return stopping_ || (generation_ != seen && open_slots_ > 0); });
            if (stopping_) return;
            seen = generation_;
            --open_slots_;
            const std::function<void()>* job = job_;
            lock.unlock();
            (*job)();
            lock.lock();
            if (--running_ == 0) ended_.notify_all();
        }
    }

    std::mutex guard_;
    std::condition_variable wake_, ended_;
    std::vector<std::thread> threads_;
    const std::function<void()>* job_ = nullptr;
    uint64_t generation_ = 0;
    int open_slots_ = 0, running_ = 0;
    bool stopping_ = false;
};

RedrawThreads& pool() {
    static RedrawThreads* p = [] {
        auto* made = new RedrawThreads;
        if (QCoreApplication::instance()) qAddPostRoutine([] { pool().stop(); });
        return made;
    }();
    return *p;
}

}  // namespace

void run_redraw_tasks(int count, const std::function<void(int)>& task) {
    if (count <= 0) return;
    const int helpers = std::min(redraw_thread_count(), count) - 1;
    std::atomic<int> next{0};
    const std::function<void()> work = [&] {
        for (int i = next.fetch_add(1); i < count; i = next.fetch_add(1)) task(i);
    };
    if (helpers <= 0) {
        work();
        return;
    }
    pool().run(helpers, work);
}

}  // namespace zk
