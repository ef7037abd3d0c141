#pragma once
// How the benchmarks start and measure a program, the game and its floor
// program alike: the present counter preloaded, the processor time of every
// thread from /proc, the peak resident memory from wait4, wall time from the
// moment before exec. Header-only: each benchmark is one program.
#include "PresentLog.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <time.h>
#include <vector>

namespace measured {

inline std::int64_t nowNs() {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<std::int64_t>(t.tv_sec) * 1000000000 + t.tv_nsec;
}

// User plus system time of every thread of the process, in milliseconds.
inline double processorMs(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string stat((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The fields after the command name, which may hold spaces, in brackets.
    size_t close = stat.rfind(')');
    if (close == std::string::npos)
        return -1;
    std::istringstream fields(stat.substr(close + 2));
    std::string field;
    unsigned long long utime = 0, stime = 0;
    // Fields 3 .. 13 first, then utime (14) and stime (15).
    for (int i = 3; i <= 13 && fields >> field; ++i) {
    }
    fields >> utime >> stime;
    return static_cast<double>(utime + stime) * 1000.0 / static_cast<double>(sysconf(_SC_CLK_TCK));
}

// The folder of this benchmark program, where the floor program and the
// present counter are built.
inline std::string ownFolder() {
    char path[PATH_MAX];
    ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
    if (n <= 0)
        return ".";
    std::string s(path, static_cast<std::size_t>(n));
    return s.substr(0, s.rfind('/'));
}

// A present log in a file of its own, mapped here and by the child.
class SharedPresents {
public:
    SharedPresents() {
        char name[] = "/tmp/tovmira-presents-XXXXXX";
        int fd = mkstemp(name);
        path = name;
        if (fd < 0 || ftruncate(fd, sizeof(PresentLog)) != 0) {
            std::perror("present log");
            std::exit(1);
        }
        void* p = mmap(nullptr, sizeof(PresentLog), PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
        ::close(fd);
        if (p == MAP_FAILED) {
            std::perror("present log");
            std::exit(1);
        }
        log = static_cast<PresentLog*>(p);
    }
    ~SharedPresents() {
        munmap(log, sizeof(PresentLog));
        unlink(path.c_str());
    }
    SharedPresents(const SharedPresents&) = delete;
    SharedPresents& operator=(const SharedPresents&) = delete;

    PresentLog* log;
    std::string path;
};

struct Child {
    pid_t pid = -1;
    std::int64_t startNs = 0;
    FILE* out = nullptr; // its standard output, when asked for
    int in = -1;         // its standard input, when asked for
};

// Starts argv with the present counter preloaded into it; its standard error
// goes to /dev/null (its remarks are not benchmark output).
inline Child start(const std::vector<std::string>& argv, const SharedPresents& presents,
                   const std::vector<std::pair<std::string, std::string>>& environment, bool bPipes) {
    int out[2] = {-1, -1}, in[2] = {-1, -1};
    if (bPipes && (pipe(out) != 0 || pipe(in) != 0)) {
        std::perror("pipe");
        std::exit(1);
    }
    std::string preload = ownFolder() + "/libtovpresents.so";
    Child c;
    c.startNs = nowNs();
    c.pid = fork();
    if (c.pid == 0) {
        if (bPipes) {
            dup2(out[1], STDOUT_FILENO);
            dup2(in[0], STDIN_FILENO);
            ::close(out[0]), ::close(out[1]), ::close(in[0]), ::close(in[1]);
        }
        int quiet = open("/dev/null", O_WRONLY);
        if (quiet >= 0)
            dup2(quiet, STDERR_FILENO);
        setenv("LD_PRELOAD", preload.c_str(), 1);
        setenv("TOV_PRESENT_LOG", presents.path.c_str(), 1);
        for (const auto& [name, value] : environment)
            setenv(name.c_str(), value.c_str(), 1);
        std::vector<char*> args;
        for (const std::string& a : argv)
            args.push_back(const_cast<char*>(a.c_str()));
        args.push_back(nullptr);
        execv(args[0], args.data());
        _exit(127);
    }
    if (bPipes) {
        ::close(out[1]);
        ::close(in[0]);
        c.out = fdopen(out[0], "r");
        c.in = in[1];
    }
    return c;
}

// Waits for the child; its peak resident memory in MB, or a negative value
// when it failed.
inline double finish(Child& c) {
    if (c.in >= 0)
        ::close(c.in);
    if (c.out)
        std::fclose(c.out);
    int status = 0;
    rusage usage{};
    if (wait4(c.pid, &status, 0, &usage) != c.pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return -1;
    return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

// The floor program's file list: the files of the game's load list in its order.
inline std::string writeList(const std::vector<std::string>& textures, const std::vector<std::string>& sounds,
                             const std::vector<std::string>& music) {
    char name[] = "/tmp/tovmira-floor-list-XXXXXX";
    int fd = mkstemp(name);
    if (fd < 0) {
        std::perror("list");
        std::exit(1);
    }
    ::close(fd);
    std::ofstream out(name);
    for (const std::string& m : music)
        out << "music " << m << "\n";
    for (const std::string& t : textures)
        out << "texture " << t << "\n";
    for (const std::string& s : sounds)
        out << "sound " << s << "\n";
    return name;
}

} // namespace measured
