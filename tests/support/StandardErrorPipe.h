#pragma once
// Standard error caught in a pipe while the object lives; take() ends the
// catch and gives what was said. A pipe is no file, so what a test says
// under a FileSizeLimit is caught whole. Holds up to a pipe's buffer (64 KB
// on Linux): for a few lines.
#include <string>
#include <unistd.h>

namespace testsupport {

class StandardErrorPipe {
public:
    StandardErrorPipe() {
        if (pipe(ends) != 0)
            return;
        saved = dup(2);
        dup2(ends[1], 2);
    }
    ~StandardErrorPipe() { take(); }
    StandardErrorPipe(const StandardErrorPipe&) = delete;
    StandardErrorPipe& operator=(const StandardErrorPipe&) = delete;

    std::string take() {
        if (saved < 0)
            return said;
        dup2(saved, 2);
        close(saved);
        saved = -1;
        close(ends[1]);
        char buffer[512];
        for (ssize_t got; (got = ::read(ends[0], buffer, sizeof buffer)) > 0;)
            said.append(buffer, static_cast<std::size_t>(got));
        close(ends[0]);
        return said;
    }

private:
    int ends[2] = {-1, -1};
    int saved = -1;
    std::string said;
};

} // namespace testsupport
