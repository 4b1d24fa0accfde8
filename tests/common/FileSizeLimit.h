// Files may grow to only `limit` bytes while a FileSizeLimit lives: writes beyond fail with EFBIG (the
// signal that would kill the process is ignored meanwhile), the same for every user including root.
#pragma once

#include <csignal>
#include <sys/resource.h>

namespace tv::test {

class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t limit) {
        getrlimit(RLIMIT_FSIZE, &Saved_);
        OldHandler_ = std::signal(SIGXFSZ, SIG_IGN);
        rlimit l = Saved_;
        l.rlim_cur = limit;
        setrlimit(RLIMIT_FSIZE, &l);
    }
    ~FileSizeLimit() {
        setrlimit(RLIMIT_FSIZE, &Saved_);
        std::signal(SIGXFSZ, OldHandler_);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    rlimit Saved_{};
    void (*OldHandler_)(int) = nullptr;
};

} // namespace tv::test
