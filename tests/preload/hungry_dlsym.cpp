// A preloaded library whose dlsym takes 80 KB of memory through malloc before
// it answers, as a heap profiler's or a debugger's may: the program's
// malloc, which looks its next allocator up with dlsym, must still get
// memory while it does.

#include <dlfcn.h>

#include <cstdlib>
#include <cstring>

namespace {

using Dlsym = void* (*)(void*, const char*);

Dlsym real_dlsym() {
    static const Dlsym real = [] {
        auto r = reinterpret_cast<Dlsym>(dlvsym(RTLD_NEXT, "dlsym", "GLIBC_2.34"));
        return r ? r : reinterpret_cast<Dlsym>(dlvsym(RTLD_NEXT, "dlsym", "GLIBC_2.2.5"));
    }();
    return real;
}

thread_local bool inside = false;

}  // namespace

extern "C" void* dlsym(void* handle, const char* name) {
    if (!inside) {
        inside = true;
        constexpr size_t taken = 80 * 1024;
        if (void* p = std::malloc(taken)) {
            std::memset(p, 1, taken);
            std::free(p);
        }
        inside = false;
    }
    return real_dlsym()(handle, name);
}
