#pragma once
// The whole program with the game's web server on loopback: the user's
// configuration points [Global] webServer at a LoopbackHttpServer the test
// starts, and the helpers click the upload screens' buttons, run frames until
// a request has been answered and read the message viewer's lines. A reply
// case may also hide the HTTP library from the program, as on a machine
// without the libcurl4 package.
#include "engine/core/net/HttpRequest.h"
#include "frontend/widgets/MessageViewer.h"
#include "platform/wininet/WinInet.h"

#include "support/FrontEndFixture.h"
#include "support/LoopbackHttpServer.h"

#include <algorithm>
#include <ostream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace networktest {

// The body's part delimiter and the headers every form post carries.
const std::string DELIMITER = "-----------------------------7d33992b80330";
const std::string FORM_HEADERS = "User-Agent: Tovmira\r\n"
                                 "Accept: */*\r\n"
                                 "Content-Type: multipart/form-data; boundary=---------------------------7d33992b80330\r\n"
                                 "Pragma: no-cache\r\n";

inline std::string textPart(const std::string& name, const std::string& value) {
    return "\r\n" + DELIMITER + "\r\nContent-Disposition: form-data; name=\"" + name + "\"\r\n\r\n" + value;
}
inline std::string filePart(const std::string& name, const std::string& file, const std::string& data) {
    return "\r\n" + DELIMITER + "\r\nContent-Disposition: form-data; name=\"" + name + "\"; filename=\"" + file +
           "\"\r\nContent-Type: application/octet-stream\r\n\r\n" + data;
}
// The raw POST of the parts, as the server reads it.
inline std::string post(const std::string& host, const std::string& path, const std::string& parts) {
    const std::string body = parts + "\r\n" + DELIMITER + "--\r\n";
    return "POST " + path + " HTTP/1.1\r\nHost: " + host + "\r\n" + FORM_HEADERS +
           "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
}

// What the web server does with one request.
struct ServerReply {
    const char* name;
    std::string bytes;    // the raw HTTP reply
    bool bClosedPort;     // nothing listens at all
    int delayMs;          // before the reply is sent
    bool bNoHttpLibrary = false; // the program cannot open libcurl: nothing is sent
};

inline void PrintTo(const ServerReply& reply, std::ostream* os) { *os << reply.name; }

// The replies every upload screen is tried against.
inline std::vector<ServerReply> replyTable() {
    using S = LoopbackHttpServer;
    return {
        {"Address", S::ok("203.0.113.7:23006"), false, 0},
        {"AddressWithCrLf", S::ok("203.0.113.7:23006\r\n"), false, 0},
        {"OctetOutOfRange", S::ok("999.1.1.1:0"), false, 0},
        {"TwoLines", S::ok("Thank you.\r\nSee you soon."), false, 0},
        {"HtmlPage", S::ok("<html>\n<body>Busy</body>\n</html>\n"), false, 0},
        {"MarkupBytes", S::ok("a\x1Ezz|b\x01" "c"), false, 0},
        {"NotFound", "HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\nConnection: close\r\n\r\n", false, 0},
        {"ClosedPort", "", true, 0},
        // An address that would count as success, had the request gone out.
        {"NoHttpLibrary", S::ok("203.0.113.7:23006"), false, 0, true},
    };
}

// What a screen shows when the HTTP library cannot be opened, in place of
// the request's error code.
const std::string NO_HTTP_LIBRARY = "The on-line features need the libcurl4 package.";


// What an upload screen shows for each reply of replyTable: the lines after
// its last own line, and whether Next then reads Finish and is enabled
// (otherwise it stays disabled).
struct UploadReplyCase {
    const char* name;
    std::vector<std::string> shown;
    bool bFinish;
};

inline const std::vector<UploadReplyCase>& uploadReplyCases() {
    static const std::vector<UploadReplyCase> CASES = {
        {"Address", {"Connected.", "203.0.113.7:23006", "Done."}, true},
        {"AddressWithCrLf", {"Connected.", "203.0.113.7:23006", "Done."}, true},
        {"OctetOutOfRange", {"Connected.", "999.1.1.1:0", "Done."}, true},
        {"TwoLines", {"Connected.", "Thank you.", "See you soon.", "Done."}, true},
        {"HtmlPage", {"Connected.", "<html>", "<body>Busy</body>", "</html>", "Done."}, true},
        {"MarkupBytes", {"Connected.", "a zz b c", "Done."}, true},
        {"NotFound",
         {"Failed with HTTP status code 404", "Please check your internet connection and try again.", "Failed."},
         false},
        {"ClosedPort", {"", "Please check your internet connection and try again.", "Failed."}, false},
        {"NoHttpLibrary", {NO_HTTP_LIBRARY, "Please check your internet connection and try again.", "Failed."},
         false},
    };
    return CASES;
}

// The case of a table with the reply's name; null when there is none.
template <typename Case>
const Case* caseFor(const std::vector<Case>& cases, const ServerReply& reply) {
    for (const Case& c : cases)
        if (std::string(c.name) == reply.name)
            return &c;
    return nullptr;
}

class NetworkScreenFixture : public testsupport::FrontEndFixture {
protected:
    void TearDown() override {
        FrontEndFixture::TearDown();
        if (bLibraryHidden) {
            wininet::setCurlLibraryFile("libcurl.so.4");
            EXPECT_TRUE(!server || server->requests().empty()) << "a request went out without the HTTP library";
        }
        server.reset();
    }

    // A server answering with reply (or a closed port), and the user's
    // configuration pointing the game at it; the library hidden when the
    // reply says so.
    void serve(const ServerReply& reply, int language = 0) {
        if (reply.bNoHttpLibrary) {
            wininet::setCurlLibraryFile("libcurl-not-installed.so.4");
            bLibraryHidden = true;
        }
        if (reply.bClosedPort) {
            host = "127.0.0.1:" + std::to_string(closedLoopbackPort());
        } else {
            server = std::make_unique<LoopbackHttpServer>(std::vector<std::string>{reply.bytes}, reply.delayMs);
            host = server->host();
        }
        writeUserConfig("[QelGraphics]\nbFullScreen=No\nscreenWidth=640\nscreenHeight=480\n"
                        "[Qel]\ndefaultLanguage=" + std::to_string(language) + "\n"
                        "[Global]\nwebServer=http://" + host + "\n");
    }

    // The shared wait with the patience of a round trip to the server.
    bool framesUntil(const std::function<bool()>& condition, int limit = 2000) {
        return FrontEndFixture::framesUntil(condition, limit);
    }
    // Frames until the request has been answered and its screen has taken
    // the result (the screen sets it back to idle).
    bool untilHandled(const std::unique_ptr<HttpRequest>& request) {
        return framesUntil([&] { return request && request->state.load() == HTTP_IDLE; }) && (frame(), true);
    }

    // Button places of the upload screens on the 640 x 480 screen.
    void clickNext() { clickAt(220, -190); }
    void clickCancel() { clickAt(-220, -190); }
    void clickMiddle() { clickAt(0, -190); }

    // The viewer's lines from the first one equal to from (the whole list
    // when from is empty or not there).
    static std::vector<std::string> linesFrom(const MessageViewer* viewer, const std::string& from) {
        const auto& lines = viewer->lines;
        auto at = std::find(lines.begin(), lines.end(), from);
        if (from.empty() || at == lines.end())
            at = lines.begin();
        return {at, lines.end()};
    }

    // Into shown, the viewer's lines after the first one equal to from. A
    // closed port's error names the system's own reason, so only its start
    // is checked and the line is then blanked.
    static void linesAfter(const MessageViewer* viewer, const std::string& from, const ServerReply& reply,
                           std::vector<std::string>& shown) {
        shown = linesFrom(viewer, from);
        ASSERT_FALSE(shown.empty());
        shown.erase(shown.begin());
        if (std::string(reply.name) == "ClosedPort") {
            ASSERT_EQ(shown.size(), 3u);
            EXPECT_EQ(shown[0].rfind("Could not ", 0), 0u) << shown[0];
            shown[0].clear();
        }
    }

    std::filesystem::path crashFile(const char* extension) const {
        return dataFolder() / (std::string("crash.Tovmira.") + extension);
    }

    std::unique_ptr<LoopbackHttpServer> server;
    std::string host;
    bool bLibraryHidden = false;
};

// The fixture of a screen's test over every reply of replyTable. The case
// without the HTTP library is skipped in a process that has opened it
// already: the library stays loaded, so its absence shows only in a process
// that has made no request yet (ctest runs each case in a process of its own).
template <typename ScreenFixture>
class RepliesFixture : public ScreenFixture, public ::testing::WithParamInterface<ServerReply> {
protected:
    void SetUp() override {
        if (this->GetParam().bNoHttpLibrary && httpLibraryLoaded())
            GTEST_SKIP() << "an earlier test in this process opened the HTTP library; run this case on its own";
        ScreenFixture::SetUp();
    }
};

} // namespace networktest
