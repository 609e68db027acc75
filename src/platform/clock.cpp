/*
 * Reads steady_clock, or a process-wide scripted time while that is on.
 */
#include "platform/clock.h"

#include <chrono>

namespace zk {

namespace {

struct ScriptedClock {
    bool on = false;
    int64_t now = 0;
    int64_t step = 0;
};

ScriptedClock scripted;

}  // namespace

int64_t tick_ms() {
    if (scripted.on) {
        const int64_t t = scripted.now;
        scripted.now += scripted.step;
        return t;
    }
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

void set_scripted_clock(int64_t now, int64_t step) { scripted = {true, now, step}; }

// With the script off this changes a value tick_ms does not read, and set_scripted_clock
// overwrites it.
void advance_scripted_clock(int64_t ms) { scripted.now += ms; }

void release_clock() { scripted = {}; }

}  // namespace zk
