#pragma once
// A disk that fills up, for tests that cannot mount one: while the object
// lives, no file of the process grows past the given size, and a write
// that would gets a short count and then EFBIG, as a full disk gives a
// short count and ENOSPC. SIGXFSZ is ignored meanwhile, so the write fails
// instead of ending the process. Standard error is best caught in a pipe
// (StandardErrorPipe.h) meanwhile: a capture file would be cut short too.
#include <csignal>
#include <sys/resource.h>

namespace testsupport {

class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes) {
        bOk = getrlimit(RLIMIT_FSIZE, &before) == 0;
        oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit small = before;
        small.rlim_cur = bytes;
        bOk = bOk && setrlimit(RLIMIT_FSIZE, &small) == 0;
    }
    ~FileSizeLimit() {
        setrlimit(RLIMIT_FSIZE, &before);
        std::signal(SIGXFSZ, oldHandler);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

    bool bOk = false;

private:
    rlimit before{};
    void (*oldHandler)(int) = SIG_DFL;
};

} // namespace testsupport
