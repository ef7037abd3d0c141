#pragma once
// A program run to its end with its output captured: the executable at a
// path of the test's choosing, started from a folder of its choosing with
// exactly the environment given (nothing inherited), killed when it runs
// past its time. For the command line, the installed tree and the
// validators, where what a user sees is the output and the exit status.
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace testsupport {

struct CapturedRun {
    int status = -1;   // the exit status, 128 + signal when killed
    bool bTimedOut = false;
    std::string out;   // the output stream
    std::string err;   // the error stream
    std::chrono::milliseconds elapsed{0};
};

// Runs program with the arguments from folder (empty: the test's own) with
// the environment entries "NAME=value" only.
inline CapturedRun runCaptured(const std::string& program, const std::vector<std::string>& args,
                               const std::vector<std::string>& environment, const std::string& folder = "",
                               std::chrono::milliseconds limit = std::chrono::seconds(30)) {
    CapturedRun run;
    int outPipe[2], errPipe[2];
    if (pipe2(outPipe, O_CLOEXEC) != 0 || pipe2(errPipe, O_CLOEXEC) != 0)
        return run;
    const auto start = std::chrono::steady_clock::now();
    pid_t pid = fork();
    if (pid == 0) {
        dup2(outPipe[1], 1);
        dup2(errPipe[1], 2);
        int devNull = open("/dev/null", O_RDONLY);
        dup2(devNull, 0);
        if (!folder.empty() && chdir(folder.c_str()) != 0)
            _exit(126);
        std::vector<char*> argv{const_cast<char*>(program.c_str())};
        for (const std::string& a : args)
            argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        std::vector<char*> envp;
        for (const std::string& e : environment)
            envp.push_back(const_cast<char*>(e.c_str()));
        envp.push_back(nullptr);
        execve(program.c_str(), argv.data(), envp.data());
        _exit(127);
    }
    close(outPipe[1]);
    close(errPipe[1]);
    pollfd fds[2] = {{outPipe[0], POLLIN, 0}, {errPipe[0], POLLIN, 0}};
    std::string* sinks[2] = {&run.out, &run.err};
    int open = 2;
    while (open > 0) {
        auto left = limit - std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
        if (left.count() <= 0) {
            run.bTimedOut = true;
            kill(pid, SIGKILL);
            break;
        }
        if (poll(fds, 2, static_cast<int>(left.count())) < 0)
            break;
        for (int i = 0; i < 2; ++i) {
            if (fds[i].fd < 0 || !(fds[i].revents & (POLLIN | POLLHUP | POLLERR)))
                continue;
            char buffer[4096];
            ssize_t n = read(fds[i].fd, buffer, sizeof buffer);
            if (n > 0) {
                sinks[i]->append(buffer, static_cast<size_t>(n));
            } else {
                close(fds[i].fd);
                fds[i].fd = -1;
                --open;
            }
        }
    }
    for (pollfd& f : fds)
        if (f.fd >= 0)
            close(f.fd);
    int wstatus = 0;
    waitpid(pid, &wstatus, 0);
    run.elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
    run.status = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : 128 + WTERMSIG(wstatus);
    return run;
}

// The environment entry NAME=value of this process, to pass on; nothing
// when it is not set.
inline std::vector<std::string> inherited(const std::vector<std::string>& names) {
    std::vector<std::string> entries;
    for (const std::string& name : names)
        if (const char* value = std::getenv(name.c_str()))
            entries.push_back(name + "=" + value);
    return entries;
}

} // namespace testsupport
