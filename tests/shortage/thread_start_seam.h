#pragma once
// The system's refusal of a thread, as pthread_create gives it (EAGAIN: no
// thread to be had): after refuse_thread_starts_after(n) the calling thread
// starts n threads, and every later start it asks for is refused, until
// refuse_thread_starts_after(-1). Only that thread's starts are counted, so
// that threads Qt starts elsewhere meanwhile do not move the refusal.
// (thread_start_seam.cpp stands in front of the C library's pthread_create
// for the whole test program.)

namespace zk::test {

void refuse_thread_starts_after(long n);
// Threads the calling thread started, and starts refused, since the last
// refuse_thread_starts_after.
long threads_started();
long thread_starts_refused();

}  // namespace zk::test
