#pragma once
// The threads the whole-view redraw draws its tiles on.
//
//   ParallelRedraw, parallel_redraw   how many threads, and from how many objects on
//   redraw_thread_count               the threads a redraw uses now
//   run_redraw_tasks                  tasks 0..n-1 on the threads, the caller helping
//   stop_redraw_threads               the threads kept between redraws ended

#include <cstdint>
#include <functional>

namespace zk {

// Owner: the renderer; tests and benchmarks set it to compare the two ways.
struct ParallelRedraw {
    // 0: one thread per core; 1: everything on the calling thread.
    int threads = 0;
    // With fewer objects to draw than this the calling thread draws alone:
    // starting the tiles would cost more than it saves.
    int32_t min_objects = 2000;
    // What the last pass over a range did: the number of bands it drew, 0
    // when it drew on the calling thread alone. For tests and measurements.
    int32_t last_band_count = 0;
    // Of that pass, the objects whose rows their drawing on an extent canvas
    // told before the bands started.
    int32_t last_narrowed = 0;
};
extern ParallelRedraw parallel_redraw;

int redraw_thread_count();

// Runs task(0) .. task(count - 1), each once, on up to redraw_thread_count()
// threads (the calling thread one of them; fewer where the system refuses
// one); returns when all have ended. Where a task throws, the tasks not yet
// begun are left out and the exception goes on from here once all ended.
void run_redraw_tasks(int count, const std::function<void(int)>& task);

// Ends the threads the redraws keep (at the application's end); the next
// redraw starts what it needs again.
void stop_redraw_threads();

}  // namespace zk
