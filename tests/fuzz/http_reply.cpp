// A web server's reply over arbitrary bytes, fetched by a real request from
// a server on the loopback interface, and the reply text and lines that the
// request assembles from it. The first byte picks how the bytes are served:
// as the whole reply (status line and headers included), or as the body of
// a 200 reply with or without a Content-Length. Whatever arrives, the text
// holds no NUL byte and no more than the longest reply allowed, and its
// lines hold no line break; a body that is plain text comes out as it went.
#include "engine/core/net/HttpRequest.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>

namespace {

std::mutex replyMutex;
std::string reply;
int port = 0;

// One connection at a time: reads the request's head, sends the reply,
// closes.
void serve(int listener) {
    for (;;) {
        int connection = accept(listener, nullptr, nullptr);
        if (connection < 0)
            continue;
        std::string request;
        char piece[1024];
        while (request.find("\r\n\r\n") == std::string::npos) {
            ssize_t got = recv(connection, piece, sizeof piece, 0);
            if (got <= 0)
                break;
            request.append(piece, static_cast<std::size_t>(got));
        }
        std::string bytes;
        {
            std::lock_guard<std::mutex> lock(replyMutex);
            bytes = reply;
        }
        for (std::size_t sent = 0; sent < bytes.size();) {
            ssize_t put = send(connection, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
            if (put <= 0)
                break;
            sent += static_cast<std::size_t>(put);
        }
        shutdown(connection, SHUT_WR);
        close(connection);
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    int listener = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (listener < 0 || bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        listen(listener, 8) != 0 ||
        getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length) != 0)
        std::abort();
    port = ntohs(address.sin_port);
    std::thread(serve, listener).detach();
    HttpRequest::connectTimeout = 2.0;
    HttpRequest::transferTimeout = 5.0;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1 || size > (80u << 10))
        return 0;
    const std::string body(reinterpret_cast<const char*>(data + 1), size - 1);
    const int framing = data[0] % 3;
    {
        std::lock_guard<std::mutex> lock(replyMutex);
        if (framing == 0)
            reply = body;
        else if (framing == 1)
            reply = "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
        else
            reply = "HTTP/1.0 200 OK\r\nConnection: close\r\n\r\n" + body;
    }

    HttpRequest request("127.0.0.1:" + std::to_string(port), "/qzr/nettest.php");
    request.start();
    while (request.state.load() == HTTP_RUNNING)
        std::this_thread::sleep_for(std::chrono::microseconds(50));
    if (request.state.load() != HTTP_DONE) {
        if (request.error.empty())
            __builtin_trap(); // a failure always says why
        return 0;
    }

    const std::string& text = request.response;
    if (text.find('\0') != std::string::npos ||
        text.size() > static_cast<std::size_t>(HttpRequest::MAX_REPLY))
        __builtin_trap();
    std::size_t breaks = 0;
    for (char c : text)
        breaks += c == '\n';
    const std::size_t expectedLines = breaks + (!text.empty() && text.back() != '\n' ? 1 : 0);
    if (request.lines.size() != expectedLines)
        __builtin_trap();
    for (const std::string& line : request.lines)
        if (line.find('\n') != std::string::npos || line.size() > text.size())
            __builtin_trap();
    if (framing != 0 && body.find('\0') == std::string::npos && text != body)
        __builtin_trap();
    return 0;
}
