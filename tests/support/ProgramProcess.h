#pragma once
// The real program started as a child process, the way a player starts it:
// build/bin/tovmira from its own folder, on the test's display, with the
// data folder and any extra environment the test gives.
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <utility>
#include <vector>

namespace testsupport {

class ProgramProcess {
public:
    // Starts the program with the arguments; environment entries "NAME=value"
    // are set in the child only. programName is the file in the program's
    // folder to run: a link to the program under another name holds a
    // one-copy lock of its own. beforeExec, when given, runs in the child
    // just before the program replaces it (to give up rights, say).
    // programFolder is where the program and its files lie (a copy that
    // another account can reach, say).
    ProgramProcess(const std::vector<std::string>& args, const std::vector<std::string>& environment,
                   const std::string& programName = "tovmira", const std::function<void()>& beforeExec = {},
                   const std::string& programFolder = TOV_BIN_DIR) {
        // Everything the child needs is made here: between fork and exec a
        // child of a process with many threads may only make plain system
        // calls (an allocator lock another thread held at the fork would
        // never be let go in the child).
        const std::string program = programFolder + "/" + programName;
        std::vector<std::string> variables;
        auto set = [&](const std::string& entry) {
            const std::string name = entry.substr(0, entry.find('=') + 1);
            std::erase_if(variables, [&](const std::string& v) { return v.compare(0, name.size(), name) == 0; });
            variables.push_back(entry);
        };
        for (char** e = environ; *e != nullptr; ++e)
            variables.emplace_back(*e);
        for (const std::string& entry : environment)
            set(entry);
        set("TOV_NO_DIALOGS=1");
        std::vector<char*> envp;
        for (std::string& v : variables)
            envp.push_back(v.data());
        envp.push_back(nullptr);
        std::vector<char*> argv{const_cast<char*>(program.c_str())};
        for (const std::string& a : args)
            argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        pid = fork();
        if (pid == 0) {
            // The child's own environment, which beforeExec may still take
            // variables out of (unsetenv shifts the entries in place).
            environ = envp.data();
            if (chdir(programFolder.c_str()) != 0)
                _exit(126);
            if (beforeExec)
                beforeExec();
            execv(program.c_str(), argv.data());
            _exit(127);
        }
    }
    ~ProgramProcess() {
        if (pid > 0 && !bExited) {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
        }
    }
    ProgramProcess(const ProgramProcess&) = delete;
    ProgramProcess& operator=(const ProgramProcess&) = delete;

    // Waits up to the time for the exit; true with the status in status.
    bool waitExit(std::chrono::milliseconds limit) {
        auto end = std::chrono::steady_clock::now() + limit;
        while (!bExited && std::chrono::steady_clock::now() < end) {
            int wstatus = 0;
            if (waitpid(pid, &wstatus, WNOHANG) == pid) {
                bExited = true;
                status = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : 128 + WTERMSIG(wstatus);
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return bExited;
    }
    // A killed program is gone only once it is reaped; a large one (under
    // a sanitiser, on a loaded machine) may take a while to let go of its
    // memory and files.
    void kill9() {
        kill(pid, SIGKILL);
        waitExit(std::chrono::seconds(60));
    }

    pid_t pid = -1;
    bool bExited = false;
    int status = -1;
};

// Sends this process's standard error into the file (made or emptied,
// mode 0600): run in a child before its exec (ProgramProcess's beforeExec),
// so that what the start said can be read back from there.
inline void standardErrorTo(const std::filesystem::path& file) {
    int fd = open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd >= 0)
        dup2(fd, 2);
}

inline std::string readWholeFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Waits until the file holds the text (true) or the time runs out.
inline bool waitForText(const std::filesystem::path& path, const std::string& text,
                        std::chrono::milliseconds limit) {
    auto end = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < end) {
        if (readWholeFile(path).find(text) != std::string::npos)
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
}

} // namespace testsupport
