// A file system without nameless files and without the program's mark,
// preloaded in front of the C library: a file opened without a name
// (O_TMPFILE) is refused as such a file system refuses it, and setting an
// extended attribute is refused (reading them goes on as the disk has
// them: the mark is simply never there).

#include <dlfcn.h>
#include <fcntl.h>

#include <cerrno>
#include <cstdarg>
#include <sys/types.h>

namespace {

template <class F>
F next(const char* name) {
    return reinterpret_cast<F>(dlsym(RTLD_NEXT, name));
}

using Open = int (*)(const char*, int, ...);
using OpenAt = int (*)(int, const char*, int, ...);

bool nameless(int flags) { return (flags & O_TMPFILE) == O_TMPFILE; }

mode_t mode_of(int flags, va_list args) { return (flags & O_CREAT) || nameless(flags) ? mode_t(va_arg(args, int)) : 0; }

int refused(int error) {
    errno = error;
    return -1;
}

template <class Real, class... Place>
int opened(Real real, Place... place, const char* path, int flags, va_list args) {
    const mode_t mode = mode_of(flags, args);
    if (nameless(flags)) return refused(EOPNOTSUPP);
    return real(place..., path, flags, mode);
}

}  // namespace

extern "C" {

int open(const char* path, int flags, ...) {
    static const Open real = next<Open>("open");
    va_list args;
    va_start(args, flags);
    const int fd = opened<Open>(real, path, flags, args);
    va_end(args);
    return fd;
}

int open64(const char* path, int flags, ...) {
    static const Open real = next<Open>("open64");
    va_list args;
    va_start(args, flags);
    const int fd = opened<Open>(real, path, flags, args);
    va_end(args);
    return fd;
}

int openat(int dir, const char* path, int flags, ...) {
    static const OpenAt real = next<OpenAt>("openat");
    va_list args;
    va_start(args, flags);
    const int fd = opened<OpenAt, int>(real, dir, path, flags, args);
    va_end(args);
    return fd;
}

int openat64(int dir, const char* path, int flags, ...) {
    static const OpenAt real = next<OpenAt>("openat64");
    va_list args;
    va_start(args, flags);
    const int fd = opened<OpenAt, int>(real, dir, path, flags, args);
    va_end(args);
    return fd;
}

int fsetxattr(int, const char*, const void*, size_t, int) { return refused(EPERM); }
int setxattr(const char*, const char*, const void*, size_t, int) { return refused(EPERM); }
int lsetxattr(const char*, const char*, const void*, size_t, int) { return refused(EPERM); }

}  // extern "C"
