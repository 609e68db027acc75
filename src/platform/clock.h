#pragma once
// The program's monotonic millisecond clock (the tick counter), and its
// scripted side for tests: a scripted clock reads the time it was given and
// moves on by a fixed step after every reading, so that tests of timed
// behaviour never wait and never depend on the machine's speed.

#include <cstdint>

namespace zk {

// Milliseconds of a monotonic clock.
int64_t tick_ms();

// From now on tick_ms reads `now`, then `now + step`, ... until release_clock.
void set_scripted_clock(int64_t now, int64_t step = 0);
// The scripted clock moves on by `ms` (no effect on the real clock).
void advance_scripted_clock(int64_t ms);
void release_clock();

}  // namespace zk
