#pragma once
// A system account of the test's own, for the cases that need a second user
// with a home the test chooses (the password database's home of a start
// without HOME): made with useradd when the tests run as root, removed with
// userdel, its group too, when the object goes. uid is -1 and whyNot says why
// when there is none. A test that needs two gives the second a suffix of its
// own; its group is the account's private group (named as it, no other
// member).
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <pwd.h>
#include <string>
#include <sys/types.h>
#include <thread>
#include <unistd.h>

namespace testsupport {

class ThrowawayAccount {
public:
    explicit ThrowawayAccount(const std::filesystem::path& home, const std::string& suffix = "")
        : name("tov37-" + std::to_string(getpid()) + suffix) {
        if (geteuid() != 0) {
            whyNot = "only root can make an account";
            return;
        }
        const std::string command = "useradd -M -r -s /usr/sbin/nologin -U -d '" + home.string() + "' " + name +
                                    " >/dev/null 2>&1";
        // Other test processes may hold the password files' lock a moment.
        for (int attempt = 0; attempt < 50 && !bMade; ++attempt) {
            bMade = std::system(command.c_str()) == 0;
            if (!bMade)
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        const passwd* entry = bMade ? getpwnam(name.c_str()) : nullptr;
        if (!entry) {
            whyNot = "useradd could not make the account " + name;
            return;
        }
        uid = static_cast<int>(entry->pw_uid);
        gid = static_cast<int>(entry->pw_gid);
    }
    ThrowawayAccount(const ThrowawayAccount&) = delete;
    ThrowawayAccount& operator=(const ThrowawayAccount&) = delete;
    ~ThrowawayAccount() {
        if (!bMade)
            return;
        const std::string command = "userdel " + name + " >/dev/null 2>&1";
        for (int attempt = 0; attempt < 50 && std::system(command.c_str()) != 0; ++attempt)
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }

    std::string name;
    int uid = -1;
    int gid = -1;
    std::string whyNot;

private:
    bool bMade = false;
};

} // namespace testsupport
