#include "render/render_threads.h"

#include <algorithm>
#include <atomic>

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
QThreadPool& pool() {
    static QThreadPool p;
    return p;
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
    for (int i = 0; i < helpers; ++i) p.start(work);
    work();
    p.waitForDone();
}

}  // namespace zk
