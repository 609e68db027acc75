#include "render/render_threads.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <mutex>

#include <QCoreApplication>
#include <QThread>
#include <QThreadPool>

namespace zk {

ParallelRedraw parallel_redraw;

int redraw_thread_count() {
    if (parallel_redraw.threads > 0) return parallel_redraw.threads;
    return std::max(1, QThread::idealThreadCount());
}

namespace {

// The redraw's own pool, so that waiting for it waits for nothing else.
// Its threads stay between redraws: each keeps the fonts it resolved and the
// glyphs it rendered in them. They end with the application, whose fonts
// they hold.
QThreadPool& pool() {
    static QThreadPool* p = [] {
        auto* made = new QThreadPool;
        if (QCoreApplication::instance()) qAddPostRoutine([] { pool().waitForDone(); });
        return made;
    }();
    return *p;
}

}  // namespace

void run_redraw_tasks(int count, const std::function<void(int)>& task) {
    if (count <= 0) return;
    const int helpers = std::min(redraw_thread_count(), count) - 1;
    std::atomic<int> next{0};
    const auto work = [&] {
        for (int i = next.fetch_add(1); i < count; i = next.fetch_add(1)) task(i);
    };
    if (helpers <= 0) {
        work();
        return;
    }
    QThreadPool& p = pool();
    if (p.maxThreadCount() < helpers) p.setMaxThreadCount(helpers);
    // Counted here rather than by QThreadPool::waitForDone, which ends the
    // pool's threads and so would make every redraw resolve its fonts anew.
    std::mutex guard;
    std::condition_variable ended;
    int running = helpers;
    for (int i = 0; i < helpers; ++i)
        p.start([&] {
            work();
            // Told under the lock: the waiting caller cannot return, and take
            // the condition with it, before it has been told.
            std::lock_guard lock(guard);
            if (--running == 0) ended.notify_one();
        });
    work();
    std::unique_lock lock(guard);
    ended.wait(lock, [&] { return running == 0; });
}

}  // namespace zk
