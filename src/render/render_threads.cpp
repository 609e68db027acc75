#include "render/render_threads.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <exception>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include <QCoreApplication>
#include <QThread>

#include "platform/threads.h"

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
    // Runs `work` on up to `helpers` threads of the pool and the caller at
    // once: on as many as the system gives (none at all, the caller alone).
    // `work` must not throw.
    void run(int helpers, const std::function<void()>& work) {
        {
            std::lock_guard lock(guard_);
            while (int(threads_.size()) < helpers && threads_.size() < threads_.capacity()) {
                std::thread started;
                if (!start_thread(started, [this] { serve(); })) break;
                threads_.push_back(std::move(started));
            }
            helpers = std::min(helpers, int(threads_.size()));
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
    // Room made at once for as many as a redraw may ask, so that keeping a
    // thread started never needs memory.
    std::vector<std::thread> threads_ = [] {
        std::vector<std::thread> room;
        room.reserve(size_t(std::max(redraw_thread_count(), 64)));
        return room;
    }();
    const std::function<void()>* job_ = nullptr;
    uint64_t generation_ = 0;
    int open_slots_ = 0, running_ = 0;
    bool stopping_ = false;
};

RedrawThreads& pool() {
    static RedrawThreads* p = [] {
        auto made = std::make_unique<RedrawThreads>();
        if (QCoreApplication::instance()) qAddPostRoutine([] { stop_redraw_threads(); });
        return made.release();
    }();
    return *p;
}

}  // namespace

void stop_redraw_threads() { pool().stop(); }

void run_redraw_tasks(int count, const std::function<void(int)>& task) {
    if (count <= 0) return;
    const int helpers = std::min(redraw_thread_count(), count) - 1;
    if (helpers <= 0) {
        for (int i = 0; i < count; ++i) task(i);
        return;
    }
    // A task that fails (memory short) on any thread stops the tasks not yet
    // begun, and its failure goes on from the calling thread, as if all had
    // run there: no exception leaves a thread of the pool.
    std::atomic<int> next{0};
    std::mutex fault_guard;
    std::exception_ptr fault;
    const std::function<void()> work = [&] {
        for (int i = next.fetch_add(1); i < count; i = next.fetch_add(1)) {
            try {
                task(i);
            } catch (...) {
                next.store(count);
                const std::lock_guard one(fault_guard);
                if (!fault) fault = std::current_exception();
            }
        }
    };
    pool().run(helpers, work);
    if (fault) std::rethrow_exception(fault);
}

}  // namespace zk
