// The installed game as the distribution's tools and a user's desktop see
// it: the exact tree `make install` makes (every file, link and mode), links
// that reach the programs and their files, icons of the size their folder
// names, the desktop entry, AppStream data and manual pages passing their
// validators, one version everywhere, and an uninstall that removes exactly
// what was installed.
#include "frontend/global/Global.h"

#include "support/CapturedRun.h"
#include "support/InstallTree.h"
#include "support/ProgramProcess.h"
#include "support/ScratchFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <arpa/inet.h>
#include <chrono>
#include <cstdint>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <grp.h>
#include <netinet/in.h>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;
using testsupport::CapturedRun;
using testsupport::InstallTree;
using testsupport::runCaptured;

namespace {

enum Kind { FOLDER, FILE_, LINK };

struct Entry {
    const char* path;
    Kind kind;
    unsigned mode;      // for files and folders
    const char* target; // for links
};

// The whole tree of an installation with the prefix /usr, whose settings
// go to /etc.
constexpr Entry TREE[] = {
    {"etc", FOLDER, 0755, nullptr},
    {"etc/tovmira-server.conf", FILE_, 0644, nullptr},
    {"usr", FOLDER, 0755, nullptr},
    {"usr/games", FOLDER, 0755, nullptr},
    {"usr/games/tovmira", LINK, 0, "../lib/games/tovmira/tovmira"},
    {"usr/games/tovmira-autoplay", LINK, 0, "../lib/games/tovmira/tovmira-autoplay"},
    {"usr/games/tovmira-server", FILE_, 0755, nullptr},
    {"usr/lib", FOLDER, 0755, nullptr},
    {"usr/lib/systemd", FOLDER, 0755, nullptr},
    {"usr/lib/systemd/system", FOLDER, 0755, nullptr},
    {"usr/lib/systemd/system/tovmira-server.service", FILE_, 0644, nullptr},
    {"usr/lib/games", FOLDER, 0755, nullptr},
    {"usr/lib/games/tovmira", FOLDER, 0755, nullptr},
    {"usr/lib/games/tovmira/tovmira", FILE_, 0755, nullptr},
    {"usr/lib/games/tovmira/tovmira-autoplay", FILE_, 0755, nullptr},
    {"usr/lib/games/tovmira/Tovmira.dat", LINK, 0, "../../../share/games/tovmira/Tovmira.dat"},
    {"usr/lib/games/tovmira/Tovmira.cfg.static", LINK, 0, "../../../share/games/tovmira/Tovmira.cfg.static"},
    {"usr/lib/games/tovmira/Tovmira-icon.bmp", LINK, 0, "../../../share/games/tovmira/Tovmira-icon.bmp"},
    {"usr/lib/games/tovmira/readme.htm", LINK, 0, "../../../share/games/tovmira/readme.htm"},
    {"usr/share", FOLDER, 0755, nullptr},
    {"usr/share/games", FOLDER, 0755, nullptr},
    {"usr/share/games/tovmira", FOLDER, 0755, nullptr},
    {"usr/share/games/tovmira/Tovmira.dat", FILE_, 0644, nullptr},
    {"usr/share/games/tovmira/Tovmira.cfg.static", FILE_, 0644, nullptr},
    {"usr/share/games/tovmira/Tovmira-icon.bmp", FILE_, 0644, nullptr},
    {"usr/share/games/tovmira/readme.htm", FILE_, 0644, nullptr},
    {"usr/share/applications", FOLDER, 0755, nullptr},
    {"usr/share/applications/tovmira.desktop", FILE_, 0644, nullptr},
    {"usr/share/metainfo", FOLDER, 0755, nullptr},
    {"usr/share/metainfo/com.drovane.tovmira.metainfo.xml", FILE_, 0644, nullptr},
    {"usr/share/man", FOLDER, 0755, nullptr},
    {"usr/share/man/man6", FOLDER, 0755, nullptr},
    {"usr/share/man/man6/tovmira.6", FILE_, 0644, nullptr},
    {"usr/share/man/man6/tovmira-autoplay.6", FILE_, 0644, nullptr},
    {"usr/share/doc", FOLDER, 0755, nullptr},
    {"usr/share/doc/tovmira", FOLDER, 0755, nullptr},
    {"usr/share/doc/tovmira/README.md", FILE_, 0644, nullptr},
    {"usr/share/man/man6/tovmira-server.6", FILE_, 0644, nullptr},
    {"usr/share/icons", FOLDER, 0755, nullptr},
    {"usr/share/icons/hicolor", FOLDER, 0755, nullptr},
    {"usr/share/icons/hicolor/scalable", FOLDER, 0755, nullptr},
    {"usr/share/icons/hicolor/scalable/apps", FOLDER, 0755, nullptr},
    {"usr/share/icons/hicolor/scalable/apps/tovmira.svg", FILE_, 0644, nullptr},
    {"usr/share/icons/hicolor/16x16", FOLDER, 0755, nullptr},
    {"usr/share/icons/hicolor/16x16/apps", FOLDER, 0755, nullptr},
    {"usr/share/icons/hicolor/16x16/apps/tovmira.png", FILE_, 0644, nullptr},
    {"usr/share/icons/hicolor/32x32", FOLDER, 0755, nullptr},
    {"usr/share/icons/hicolor/32x32/apps", FOLDER, 0755, nullptr},
    {"usr/share/icons/hicolor/32x32/apps/tovmira.png", FILE_, 0644, nullptr},
    {"usr/share/icons/hicolor/48x48", FOLDER, 0755, nullptr},
    {"usr/share/icons/hicolor/48x48/apps", FOLDER, 0755, nullptr},
    {"usr/share/icons/hicolor/48x48/apps/tovmira.png", FILE_, 0644, nullptr},
    {"usr/share/icons/hicolor/64x64", FOLDER, 0755, nullptr},
    {"usr/share/icons/hicolor/64x64/apps", FOLDER, 0755, nullptr},
    {"usr/share/icons/hicolor/64x64/apps/tovmira.png", FILE_, 0644, nullptr},
    {"usr/share/icons/hicolor/128x128", FOLDER, 0755, nullptr},
    {"usr/share/icons/hicolor/128x128/apps", FOLDER, 0755, nullptr},
    {"usr/share/icons/hicolor/128x128/apps/tovmira.png", FILE_, 0644, nullptr},
    {"usr/share/icons/hicolor/256x256", FOLDER, 0755, nullptr},
    {"usr/share/icons/hicolor/256x256/apps", FOLDER, 0755, nullptr},
    {"usr/share/icons/hicolor/256x256/apps/tovmira.png", FILE_, 0644, nullptr},
    {"usr/share/icons/hicolor/512x512", FOLDER, 0755, nullptr},
    {"usr/share/icons/hicolor/512x512/apps", FOLDER, 0755, nullptr},
    {"usr/share/icons/hicolor/512x512/apps/tovmira.png", FILE_, 0644, nullptr},
};

constexpr const char* MANUAL_PAGES[] = {"tovmira.6", "tovmira-autoplay.6", "tovmira-server.6"};

const std::vector<std::string> TOOL_ENVIRONMENT = {"PATH=/usr/bin:/bin", "LC_ALL=C.UTF-8", "HOME=/nonexistent"};

std::string lines(const CapturedRun& run) { return "\n--- output ---\n" + run.out + "--- errors ---\n" + run.err; }

bool haveTool(const std::string& tool) {
    return runCaptured("/bin/sh", {"-c", "command -v " + tool}, TOOL_ENVIRONMENT).status == 0;
}

// The width and height of a PNG from its header; false when it is none.
bool pngSize(const fs::path& file, std::uint32_t& width, std::uint32_t& height) {
    std::ifstream in(file, std::ios::binary);
    unsigned char header[24] = {};
    if (!in.read(reinterpret_cast<char*>(header), sizeof header))
        return false;
    static constexpr unsigned char SIGNATURE[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    if (!std::equal(std::begin(SIGNATURE), std::end(SIGNATURE), header) || std::string(header + 12, header + 16) != "IHDR")
        return false;
    auto word = [&](int at) {
        return std::uint32_t(header[at]) << 24 | std::uint32_t(header[at + 1]) << 16 |
               std::uint32_t(header[at + 2]) << 8 | header[at + 3];
    };
    width = word(16);
    height = word(20);
    return true;
}

// One installation shared by the tests of the tree: installing is slow
// next to what each test reads.
class InstalledTree : public testing::Test {
protected:
    static void SetUpTestSuite() {
        if (!InstallTree::buildHasData())
            return;
        fs::path staging = fs::path(TOV_TEST_DATA) / ("installed-tree-" + std::to_string(getpid()));
        fs::remove_all(staging);
        fs::create_directories(staging);
        tree = new InstallTree(staging);
        installRun = new CapturedRun(tree->install());
    }
    static void TearDownTestSuite() {
        if (tree) {
            tree->uninstall();
            fs::remove_all(tree->staging);
        }
        delete tree;
        delete installRun;
        tree = nullptr;
        installRun = nullptr;
    }
    void SetUp() override {
        if (!tree)
            GTEST_SKIP() << "this build has no data, and no install rules";
        ASSERT_EQ(installRun->status, 0) << lines(*installRun);
    }

    static InstallTree* tree;
    static CapturedRun* installRun;
};

InstallTree* InstalledTree::tree = nullptr;
CapturedRun* InstalledTree::installRun = nullptr;

TEST_F(InstalledTree, HoldsEveryFileLinkAndFolderWithItsModeAndNothingElse) {
    std::set<std::string> expected;
    for (const Entry& e : TREE) {
        expected.insert(e.path);
        const fs::path path = tree->at(e.path);
        struct stat info;
        ASSERT_EQ(lstat(path.c_str(), &info), 0) << e.path << " is missing";
        switch (e.kind) {
        case FOLDER:
            EXPECT_TRUE(S_ISDIR(info.st_mode)) << e.path << " is no folder";
            break;
        case FILE_:
            EXPECT_TRUE(S_ISREG(info.st_mode)) << e.path << " is no plain file";
            EXPECT_GT(info.st_size, 0) << e.path << " is empty";
            break;
        case LINK:
            ASSERT_TRUE(S_ISLNK(info.st_mode)) << e.path << " is no link";
            EXPECT_EQ(fs::read_symlink(path).string(), e.target) << e.path;
            // Relative links reach their files in the staging folder too.
            EXPECT_TRUE(fs::is_regular_file(path)) << e.path << " points at nothing";
            break;
        }
        if (e.kind != LINK) {
            EXPECT_EQ(info.st_mode & 07777, e.mode) << e.path << " has mode " << std::oct << (info.st_mode & 07777);
        }
    }
    for (const auto& entry : fs::recursive_directory_iterator(tree->staging))
        EXPECT_TRUE(expected.count(fs::relative(entry.path(), tree->staging).string()))
            << "not expected: " << entry.path();
}

// The link on the path and the files beside the program are the installed
// files themselves, the same bytes as the build's.
TEST_F(InstalledTree, LinksReachTheBuiltProgramsAndData) {
    EXPECT_EQ(fs::canonical(tree->at("usr/games/tovmira")), fs::canonical(tree->at("usr/lib/games/tovmira/tovmira")));
    for (const char* name : {"Tovmira.dat", "Tovmira.cfg.static", "Tovmira-icon.bmp", "readme.htm"}) {
        const fs::path installed = tree->at(std::string("usr/lib/games/tovmira/") + name);
        EXPECT_EQ(fs::canonical(installed), fs::canonical(tree->at(std::string("usr/share/games/tovmira/") + name)));
        EXPECT_EQ(testsupport::readWholeFile(installed), testsupport::readWholeFile(fs::path(TOV_BIN_DIR) / name))
            << name;
    }
}

TEST_F(InstalledTree, IconsAreTheSizeTheirFolderSays) {
    int found = 0;
    for (const auto& entry : fs::directory_iterator(tree->at("usr/share/icons/hicolor"))) {
        const std::string folder = entry.path().filename().string();
        if (folder == "scalable")
            continue;
        std::smatch size;
        ASSERT_TRUE(std::regex_match(folder, size, std::regex(R"((\d+)x(\d+))"))) << folder;
        std::uint32_t width = 0, height = 0;
        ASSERT_TRUE(pngSize(entry.path() / "apps" / "tovmira.png", width, height)) << folder << ": no PNG";
        EXPECT_EQ(std::to_string(width), size[1].str()) << folder;
        EXPECT_EQ(std::to_string(height), size[2].str()) << folder;
        ++found;
    }
    EXPECT_EQ(found, 7);
    const std::string svg = testsupport::readWholeFile(tree->at("usr/share/icons/hicolor/scalable/apps/tovmira.svg"));
    EXPECT_TRUE(std::regex_search(svg, std::regex(R"(<svg [^>]*viewBox="0 0 64 64")"))) << svg.substr(0, 300);
    EXPECT_EQ(svg.find("<image"), std::string::npos) << "the scalable icon holds a bitmap";
}

// The validators the distribution runs on these files, as its users would;
// each reports nothing (AppStream's pedantic notes and infos excepted).
TEST_F(InstalledTree, DesktopEntryAppStreamDataAndManualPagesPassTheirValidators) {
    for (const char* tool : {"desktop-file-validate", "appstreamcli", "groff", "man"})
        ASSERT_TRUE(haveTool(tool)) << tool << " is needed (scripts/install-deps.sh)";

    CapturedRun desktop = runCaptured("/usr/bin/desktop-file-validate",
                                      {tree->at("usr/share/applications/tovmira.desktop").string()}, TOOL_ENVIRONMENT);
    EXPECT_EQ(desktop.status, 0) << lines(desktop);
    EXPECT_EQ(desktop.out + desktop.err, "") << lines(desktop);

    const std::regex complaint("(^|\n)[EW]: ");
    CapturedRun metainfo = runCaptured(
        "/usr/bin/appstreamcli",
        {"validate", "--no-net", "--pedantic", tree->at("usr/share/metainfo/com.drovane.tovmira.metainfo.xml").string()},
        TOOL_ENVIRONMENT);
    EXPECT_EQ(metainfo.status, 0) << lines(metainfo);
    EXPECT_FALSE(std::regex_search(metainfo.out + metainfo.err, complaint)) << lines(metainfo);
    // The whole tree: the metainfo with the desktop entry it launches.
    CapturedRun appTree = runCaptured("/usr/bin/appstreamcli",
                                      {"validate-tree", "--no-net", "--pedantic", tree->staging.string()},
                                      TOOL_ENVIRONMENT);
    EXPECT_EQ(appTree.status, 0) << lines(appTree);
    EXPECT_FALSE(std::regex_search(appTree.out + appTree.err, complaint)) << lines(appTree);

    for (const char* page : MANUAL_PAGES) {
        const std::string path = tree->at(std::string("usr/share/man/man6/") + page).string();
        CapturedRun groff = runCaptured("/usr/bin/groff", {"-ww", "-z", "-t", "-man", path}, TOOL_ENVIRONMENT);
        EXPECT_EQ(groff.status, 0) << page << lines(groff);
        EXPECT_EQ(groff.out + groff.err, "") << page << lines(groff);
        // As lintian reads a page: through man, at 80 columns.
        std::vector<std::string> environment = TOOL_ENVIRONMENT;
        environment.push_back("MANWIDTH=80");
        CapturedRun man =
            runCaptured("/usr/bin/man", {"--warnings", "-E", "UTF-8", "-l", "-Tutf8", "-Z", path}, environment);
        EXPECT_EQ(man.status, 0) << page << lines(man);
        EXPECT_EQ(man.err, "") << page << lines(man);
    }
}

// The installed README is the player's part of the checkout's: how to play
// with the keys, the files and the score server, whole and in that order,
// without the builder's sections or the markers that cut it out.
TEST_F(InstalledTree, ReadmeHoldsThePlayersPartOfTheReadme) {
    const std::string readme = testsupport::readWholeFile(tree->at("usr/share/doc/tovmira/README.md"));
    EXPECT_EQ(readme.rfind("# Tovmira " + std::string(Global::GAME_VERSION) + "\n", 0), 0u) << readme.substr(0, 80);
    std::size_t at = 0;
    for (const char* part : {"## How to play\n", "| missile | Enter | Left Ctrl |\n", "## Files\n",
                             "## The score server\n", "    webServer=https://tovmira.drovane.example\n"}) {
        const std::size_t found = readme.find(part, at);
        ASSERT_NE(found, std::string::npos) << "missing, or out of order: " << part << "\n" << readme;
        at = found;
    }
    for (const char* builders : {"## Install", "## The autopilot", "make test", "docs/screenshot.png", "<!--", "-->"})
        EXPECT_EQ(readme.find(builders), std::string::npos) << builders << "\n" << readme;
}

// The words of the unit's ExecStart line.
std::vector<std::string> execStartWords(const std::string& unit) {
    std::smatch line;
    if (!std::regex_search(unit, line, std::regex(R"((^|\n)ExecStart=([^\n]*))")))
        return {};
    std::vector<std::string> words;
    std::istringstream in(line[2].str());
    for (std::string word; in >> word;)
        words.push_back(word);
    return words;
}

// The score server's unit as systemd reads it: it starts the installed
// program with the installed settings file, `systemd-analyze verify` finds
// nothing wrong with it (its directives, its program, its manual page), and
// its hardening keeps the exposure `systemd-analyze security` gives it at
// 2.0 or less.
TEST_F(InstalledTree, ServiceUnitPassesSystemdsChecks) {
    ASSERT_TRUE(haveTool("systemd-analyze")) << "systemd-analyze is needed (scripts/install-deps.sh)";
    const fs::path unit = tree->at("usr/lib/systemd/system/tovmira-server.service");
    const std::string text = testsupport::readWholeFile(unit);
    EXPECT_EQ(execStartWords(text), (std::vector<std::string>{"/usr/games/tovmira-server", "--config",
                                                              "/etc/tovmira-server.conf"}));

    // verify looks for the program at the path the unit names; a copy of
    // the unit names the staged program instead, and man finds the staged
    // page that its Documentation= line names.
    const fs::path scratch = testsupport::scratchFolder("unit");
    const std::string staged = std::regex_replace(text, std::regex(R"((^|\n)ExecStart=/)"),
                                                  "$1ExecStart=" + tree->staging.string() + "/");
    std::ofstream(scratch / "tovmira-server.service") << staged;
    std::vector<std::string> environment = TOOL_ENVIRONMENT;
    environment.push_back("MANPATH=" + tree->at("usr/share/man").string());
    CapturedRun verify = runCaptured("/usr/bin/systemd-analyze",
                                     {"verify", (scratch / "tovmira-server.service").string()}, environment);
    EXPECT_EQ(verify.status, 0) << lines(verify);
    EXPECT_EQ(verify.out + verify.err, "") << lines(verify);

    // --threshold is the exposure in tenths: the run fails above 2.0.
    CapturedRun security =
        runCaptured("/usr/bin/systemd-analyze",
                    {"security", "--offline=yes", "--threshold=20", unit.string()}, TOOL_ENVIRONMENT);
    EXPECT_EQ(security.status, 0) << lines(security);
    std::smatch level;
    ASSERT_TRUE(std::regex_search(
        security.out, level, std::regex(R"(Overall exposure level for tovmira-server\.service: (\d+\.\d))")))
        << lines(security);
    EXPECT_LE(std::stod(level[1].str()), 2.0) << lines(security);
}

// The whole reply to GET path from 127.0.0.1:port; empty when nothing answers.
std::string httpGet(int port, const std::string& path) {
    const int connection = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    timeval timeout{5, 0};
    setsockopt(connection, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
    std::string reply;
    if (connect(connection, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) {
        const std::string request = "GET " + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n";
        if (send(connection, request.data(), request.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(request.size())) {
            char buffer[4096];
            for (ssize_t n; (n = recv(connection, buffer, sizeof buffer, 0)) > 0;)
                reply.append(buffer, static_cast<std::size_t>(n));
        }
    }
    close(connection);
    return reply;
}

// Whether a user other than the owner may pass through every folder down
// to path.
bool othersMayReach(const fs::path& path) {
    for (fs::path folder = path; !folder.empty(); folder = folder.parent_path()) {
        if ((fs::status(folder).permissions() & fs::perms::others_exec) == fs::perms::none)
            return false;
        if (folder == folder.root_path())
            break;
    }
    return true;
}

// The service's own command line run by hand, as systemd would run it: the
// installed program with the installed settings file, by a user that is not
// root (nobody, when the test runs as root), with STATE_DIRECTORY naming a
// state folder that user owns. The settings file holds nothing the program
// refuses; the server answers /healthz, keeps its store in the state folder,
// and ends at SIGTERM with status 0, as systemd stops it.
// The drop-in of the README's recipe for port 443: the indented block after
// the words that tell the operator to open `systemctl edit`.
std::string readmeDropIn() {
    const std::string readme = testsupport::readWholeFile(fs::path(TOV_SOURCE_ROOT) / "README.md");
    const std::size_t edit = readme.find("`sudo systemctl edit tovmira-server` opens");
    const std::size_t from = readme.find("\n    [Service]\n", edit);
    if (edit == std::string::npos || from == std::string::npos)
        return "";
    std::string block;
    std::istringstream lines(readme.substr(from + 1));
    for (std::string line; std::getline(lines, line) && line.rfind("    ", 0) == 0;)
        block += line.substr(4) + "\n";
    return block;
}

// A privileged port no one holds now.
int freePrivilegedPort() {
    for (int port = 443; port < 1024; port = port == 443 ? 900 : port + 1) {
        const int probe = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = htons(static_cast<std::uint16_t>(port));
        const bool bFree = bind(probe, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
        close(probe);
        if (bFree)
            return port;
    }
    return 0;
}

// The README's drop-in for port 443 is one systemd takes with the unit, and
// the privilege it grants binds the port as systemd hands it over: as an
// ambient capability of the service's user. Without its PrivateUsers=no,
// the capability would be one of a user namespace of the service's own,
// which binds nothing below 1024 (tried here with unshare, as the unit's
// PrivateUsers=yes runs it).
TEST_F(InstalledTree, ThePort443RecipeOfTheReadmeBindsThePort) {
    ASSERT_TRUE(haveTool("systemd-analyze")) << "systemd-analyze is needed (scripts/install-deps.sh)";
    const std::string dropIn = readmeDropIn();
    ASSERT_NE(dropIn, "") << "no drop-in in the README";
    for (const char* line : {"AmbientCapabilities=CAP_NET_BIND_SERVICE\n", "CapabilityBoundingSet=CAP_NET_BIND_SERVICE\n",
                             "PrivateUsers=no\n"})
        EXPECT_NE(dropIn.find(line), std::string::npos) << line << dropIn;

    const fs::path unit = tree->at("usr/lib/systemd/system/tovmira-server.service");
    const std::string text = testsupport::readWholeFile(unit);
    const fs::path scratch = testsupport::scratchFolder("drop-in");
    std::ofstream(scratch / "tovmira-server.service")
        << std::regex_replace(text, std::regex(R"((^|\n)ExecStart=/)"), "$1ExecStart=" + tree->staging.string() + "/");
    fs::create_directory(scratch / "tovmira-server.service.d");
    // What `systemctl edit` writes.
    std::ofstream(scratch / "tovmira-server.service.d" / "override.conf") << dropIn;
    std::vector<std::string> environment = TOOL_ENVIRONMENT;
    environment.push_back("MANPATH=" + tree->at("usr/share/man").string());
    CapturedRun verify = runCaptured("/usr/bin/systemd-analyze",
                                     {"verify", (scratch / "tovmira-server.service").string()}, environment);
    EXPECT_EQ(verify.status, 0) << lines(verify);
    EXPECT_EQ(verify.out + verify.err, "") << lines(verify);

    if (geteuid() != 0)
        GTEST_SKIP() << "the bind is tried as root, which hands the privilege to another user";
    for (const char* tool : {"unshare", "setpriv"})
        ASSERT_TRUE(haveTool(tool)) << tool << " is needed (util-linux)";
    if (!othersMayReach(tree->at("usr/games")))
        GTEST_SKIP() << tree->staging << " cannot be reached by another user";
    const int port = freePrivilegedPort();
    if (port == 0)
        GTEST_SKIP() << "every port below 1024 is taken";
    testsupport::SharedScratchFolder shared;
    ASSERT_TRUE(shared.whyNot.empty()) << shared.whyNot;
    const fs::path state = shared.path / "state";
    fs::create_directory(state);
    ASSERT_EQ(chown(state.c_str(), 65534, 65534), 0);
    const std::vector<std::string> server{tree->at("usr/games/tovmira-server").string(), "--listen",
                                          "127.0.0.1:" + std::to_string(port), "--data", state.string()};
    auto with = [&](std::vector<std::string> words) {
        words.insert(words.end(), server.begin(), server.end());
        return words;
    };
    const std::string serving = "serving on 127.0.0.1:" + std::to_string(port);

    // As the drop-in runs it: the service's user with the ambient capability.
    CapturedRun ambient = runCaptured("/usr/bin/setpriv",
                                      with({"--reuid=65534", "--regid=65534", "--clear-groups",
                                            "--inh-caps=+net_bind_service", "--ambient-caps=+net_bind_service"}),
                                      TOOL_ENVIRONMENT, "", std::chrono::seconds(2));
    EXPECT_NE(ambient.err.find(serving), std::string::npos) << lines(ambient);

    // As the unit alone would: every capability, in a namespace of its own.
    CapturedRun inside = runCaptured("/usr/bin/unshare",
                                     {"--user", "--map-user=65534", "--map-group=65534", "--keep-caps", "/bin/grep",
                                      "^CapEff", "/proc/self/status"},
                                     TOOL_ENVIRONMENT);
    // CAP_NET_BIND_SERVICE is capability 10.
    std::smatch effective;
    ASSERT_TRUE(std::regex_search(inside.out, effective, std::regex("CapEff:\\t([0-9a-f]+)"))) << lines(inside);
    EXPECT_NE(std::stoull(effective[1].str(), nullptr, 16) & (1ull << 10), 0u)
        << "the namespace holds the capability: " << lines(inside);
    CapturedRun namespaced = runCaptured(
        "/usr/bin/unshare", with({"--user", "--map-user=65534", "--map-group=65534", "--keep-caps"}),
        TOOL_ENVIRONMENT, "", std::chrono::seconds(2));
    EXPECT_EQ(namespaced.status, 1) << lines(namespaced);
    EXPECT_NE(namespaced.err.find("cannot listen on 127.0.0.1:" + std::to_string(port)), std::string::npos)
        << lines(namespaced);
}

TEST_F(InstalledTree, ServerStartedAsItsUnitStartsItAnswersAndKeepsItsStoreInTheStateFolder) {
    const bool bRoot = geteuid() == 0;
    if (bRoot && !othersMayReach(tree->at("usr/games")))
        GTEST_SKIP() << tree->staging
                     << " cannot be reached by another user, and the server does not run as root";
    testsupport::SharedScratchFolder shared;
    if (!shared.whyNot.empty() || shared.path.empty())
        GTEST_SKIP() << shared.whyNot;

    std::vector<std::string> words =
        execStartWords(testsupport::readWholeFile(tree->at("usr/lib/systemd/system/tovmira-server.service")));
    ASSERT_GE(words.size(), 1u);
    // Its absolute paths are the installation's, here in the staging folder.
    for (std::string& word : words)
        if (!word.empty() && word[0] == '/')
            word = tree->at(word.substr(1)).string();
    ASSERT_EQ(fs::path(words[0]).filename(), "tovmira-server");
    std::vector<std::string> args(words.begin() + 1, words.end());
    // The settings file's port, 8080, may be another server's on this
    // machine: a free one, which the server names in its first line.
    args.push_back("--listen");
    args.push_back("127.0.0.1:0");

    // As systemd makes a StateDirectory: the service's user's, 0700.
    const fs::path state = shared.path / "state";
    fs::create_directory(state);
    fs::permissions(state, fs::perms::owner_all);
    if (bRoot) {
        ASSERT_EQ(chown(state.c_str(), 65534, 65534), 0);
    }
    const fs::path log = shared.path / "server.log";
    const int logFile = open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    ASSERT_GE(logFile, 0);

    testsupport::ProgramProcess server(
        args, {"STATE_DIRECTORY=" + state.string()}, "tovmira-server",
        [&] {
            dup2(logFile, 2);
            if (bRoot && (setgroups(0, nullptr) != 0 || setgid(65534) != 0 || setuid(65534) != 0))
                _exit(125);
        },
        fs::path(words[0]).parent_path().string());
    close(logFile);

    int port = 0;
    const std::regex serving(R"(serving on 127\.0\.0\.1:([0-9]+))");
    for (const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
         port == 0 && !server.waitExit(std::chrono::milliseconds(50)) && std::chrono::steady_clock::now() < end;) {
        std::smatch line;
        const std::string text = testsupport::readWholeFile(log);
        if (std::regex_search(text, line, serving))
            port = std::stoi(line[1].str());
    }
    ASSERT_GT(port, 0) << "it did not start:\n" << testsupport::readWholeFile(log);
    const std::string reply = httpGet(port, "/healthz");
    EXPECT_EQ(reply.rfind("HTTP/1.1 200 ", 0), 0u) << reply << "\n--- log ---\n"
                                                   << testsupport::readWholeFile(log);
    struct stat store {};
    ASSERT_EQ(stat((state / "scores.sqlite").c_str(), &store), 0) << testsupport::readWholeFile(log);
    EXPECT_EQ(store.st_uid, bRoot ? 65534u : getuid());

    if (!server.bExited)
        kill(server.pid, SIGTERM);
    ASSERT_TRUE(server.waitExit(std::chrono::seconds(15))) << "no exit after SIGTERM";
    EXPECT_EQ(server.status, 0) << testsupport::readWholeFile(log);
}

// The version the programs print is the one the AppStream data, the manual
// pages and the package's changelog carry.
TEST_F(InstalledTree, CarriesOneVersionEverywhere) {
    const std::string version = Global::GAME_VERSION;
    CapturedRun game = runCaptured(tree->at("usr/games/tovmira").string(), {"--version"}, TOOL_ENVIRONMENT);
    EXPECT_EQ(game.out.rfind("tovmira " + version + " (built ", 0), 0u) << lines(game);
    CapturedRun autoplay =
        runCaptured(tree->at("usr/games/tovmira-autoplay").string(), {"--version"}, TOOL_ENVIRONMENT);
    EXPECT_EQ(autoplay.status, 0) << lines(autoplay);
    EXPECT_EQ(autoplay.out.rfind("tovmira-autoplay " + version + " (built ", 0), 0u) << lines(autoplay);
    CapturedRun server = runCaptured(tree->at("usr/games/tovmira-server").string(), {"--version"}, TOOL_ENVIRONMENT);
    EXPECT_EQ(server.status, 0) << lines(server);
    EXPECT_EQ(server.out.rfind("tovmira-server " + version + " (built ", 0), 0u) << lines(server);
    // The programs of one build were built on one day.
    EXPECT_EQ(game.out.substr(game.out.find("(built")), autoplay.out.substr(autoplay.out.find("(built")));
    EXPECT_EQ(game.out.substr(game.out.find("(built")), server.out.substr(server.out.find("(built")));

    const std::string metainfo =
        testsupport::readWholeFile(tree->at("usr/share/metainfo/com.drovane.tovmira.metainfo.xml"));
    EXPECT_NE(metainfo.find("<release version=\"" + version + "\""), std::string::npos);
    for (const char* page : MANUAL_PAGES) {
        const std::string text = testsupport::readWholeFile(tree->at(std::string("usr/share/man/man6/") + page));
        EXPECT_NE(text.find("\"tovmira " + version + "\""), std::string::npos) << page;
    }
    const std::string changelog = testsupport::readWholeFile(fs::path(TOV_SOURCE_ROOT) / "debian" / "changelog");
    EXPECT_EQ(changelog.rfind("tovmira (" + version + ") ", 0), 0u) << changelog.substr(0, 80);
}

// A package build on a clean machine needs nothing that the project's
// install script does not install: every package the build depends on is
// in its list.
TEST(PackageBuild, DependsOnlyOnWhatTheInstallScriptInstalls) {
    const std::string control = testsupport::readWholeFile(fs::path(TOV_SOURCE_ROOT) / "debian" / "control");
    const std::string script = testsupport::readWholeFile(fs::path(TOV_SOURCE_ROOT) / "scripts" / "install-deps.sh");
    std::smatch field;
    ASSERT_TRUE(std::regex_search(control, field, std::regex(R"(\nBuild-Depends:((\n [^\n]*)+))")));
    const std::string list = field[1].str();
    const std::regex package(R"(([a-z0-9][a-z0-9+.-]*)[^,]*,)");
    int count = 0;
    for (std::sregex_iterator it(list.begin(), list.end(), package), end; it != end; ++it, ++count) {
        std::string name = (*it)[1].str();
        if (name == "debhelper-compat")
            name = "debhelper";
        const std::string word = std::regex_replace(name, std::regex(R"([+.])"), R"(\$&)");
        EXPECT_TRUE(std::regex_search(script, std::regex("[ (\n]" + word + "[ )\n]")))
            << name << " is a build dependency that scripts/install-deps.sh does not install";
    }
    EXPECT_GT(count, 10) << list;
}

// Whether a DEP-5 file pattern matches a path: '*' matches any run of
// characters, slashes too, and '?' any one.
bool patternMatches(const char* pattern, const char* path) {
    if (*pattern == 0)
        return *path == 0;
    if (*pattern == '*')
        return patternMatches(pattern + 1, path) || (*path != 0 && patternMatches(pattern, path + 1));
    return *path != 0 && (*pattern == '?' || *pattern == *path) && patternMatches(pattern + 1, path + 1);
}

// A file a text editor cannot show: a NUL byte, or bytes that are no UTF-8.
bool isBinary(const std::string& bytes) {
    for (std::size_t i = 0; i < bytes.size();) {
        const unsigned char c = static_cast<unsigned char>(bytes[i]);
        if (c == 0)
            return true;
        const std::size_t extra = c < 0x80 ? 0 : (c >> 5) == 6 ? 1 : (c >> 4) == 14 ? 2 : (c >> 3) == 30 ? 3 : 9;
        if (extra == 9 || (extra > 0 && i + extra >= bytes.size()))
            return true;
        for (std::size_t k = 1; k <= extra; ++k)
            if ((static_cast<unsigned char>(bytes[i + k]) >> 6) != 2)
                return true;
        i += extra + 1;
    }
    return false;
}

// A distribution's reviewer asks of every file that is not text how it was
// made: each binary file below tests/ lies under a paragraph of
// debian/copyright of its own (not the catch-all "*") that says so.
TEST(PackageCopyright, SaysHowEveryBinaryTestFileWasMade) {
    const fs::path root = TOV_SOURCE_ROOT;
    const std::string copyright = testsupport::readWholeFile(root / "debian" / "copyright");
    std::vector<std::string> patterns;
    const std::regex filesField(R"((^|\n)Files:([^\n]*(\n [^\n]*)*))");
    for (std::sregex_iterator it(copyright.begin(), copyright.end(), filesField), end; it != end; ++it) {
        std::string field = (*it)[2].str();
        const std::regex word(R"([^\s]+)");
        for (std::sregex_iterator w(field.begin(), field.end(), word), wend; w != wend; ++w)
            if (w->str() != "*")
                patterns.push_back(w->str());
    }
    ASSERT_FALSE(patterns.empty()) << copyright.substr(0, 400);
    int binaries = 0;
    for (const auto& entry : fs::recursive_directory_iterator(root / "tests")) {
        if (!entry.is_regular_file() || !isBinary(testsupport::readWholeFile(entry.path())))
            continue;
        ++binaries;
        const std::string path = fs::relative(entry.path(), root).string();
        const bool bCovered = std::any_of(patterns.begin(), patterns.end(), [&](const std::string& pattern) {
            return patternMatches(pattern.c_str(), path.c_str());
        });
        EXPECT_TRUE(bCovered) << path << " is not text, and debian/copyright does not say how it was made";
    }
    EXPECT_GT(binaries, 10);
}

// Uninstalling removes exactly what the installation made: into an empty
// staging folder, installed twice, nothing is left; where the folders
// existed with files of others, those stay and only the game's go.
TEST(Uninstall, RemovesExactlyWhatTheInstallationMade) {
    if (!InstallTree::buildHasData())
        GTEST_SKIP() << "this build has no data, and no install rules";
    const fs::path scratch = testsupport::scratchFolder("uninstall");

    InstallTree fresh(scratch / "fresh");
    fs::create_directories(fresh.staging);
    for (int i = 0; i < 2; ++i) {
        CapturedRun run = fresh.install();
        ASSERT_EQ(run.status, 0) << lines(run);
    }
    CapturedRun removed = fresh.uninstall();
    ASSERT_EQ(removed.status, 0) << lines(removed);
    EXPECT_TRUE(fs::is_empty(fresh.staging))
        << "left behind:" << testsupport::snapshotChanges({}, testsupport::treeSnapshot(fresh.staging));
    CapturedRun again = fresh.uninstall();
    EXPECT_NE(again.status, 0) << "a second uninstall found something to remove" << lines(again);

    InstallTree shared(scratch / "shared");
    const fs::path foreign = shared.at("usr/share/applications/other.desktop");
    fs::create_directories(foreign.parent_path());
    fs::create_directories(shared.at("usr/games"));
    std::ofstream(foreign) << "[Desktop Entry]\n";
    const auto before = testsupport::treeSnapshot(shared.staging, false);
    ASSERT_EQ(shared.install().status, 0);
    CapturedRun sharedRemoved = shared.uninstall();
    ASSERT_EQ(sharedRemoved.status, 0) << lines(sharedRemoved);
    EXPECT_EQ(testsupport::snapshotChanges(before, testsupport::treeSnapshot(shared.staging, false)), "");
}

} // namespace
