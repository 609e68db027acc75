#pragma once
// A write past the limit fails with EFBIG where a full disk would fail with
// ENOSPC: the writer's own error path runs, on any file system, without
// mounting one. SIGXFSZ is ignored meanwhile, so the process is not ended.

#include <sys/resource.h>

#include <csignal>

namespace zk::test {

class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes) {
        ok_ = getrlimit(RLIMIT_FSIZE, &before_) == 0;
        previous_handler_ = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limited = before_;
        limited.rlim_cur = bytes;
        ok_ = ok_ && setrlimit(RLIMIT_FSIZE, &limited) == 0;
    }
    ~FileSizeLimit() {
        setrlimit(RLIMIT_FSIZE, &before_);
        std::signal(SIGXFSZ, previous_handler_);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

    bool in_force() const { return ok_; }

private:
    rlimit before_{};
    void (*previous_handler_)(int) = SIG_DFL;
    bool ok_ = false;
};

}  // namespace zk::test
