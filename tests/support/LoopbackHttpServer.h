#pragma once
// A small HTTP server on 127.0.0.1 for the request and upload-screen tests:
// it accepts one connection at a time, records the raw bytes of each request
// (headers and body, read by its Content-Length), optionally waits, then
// sends the scripted reply bytes and closes the connection.
#include "engine/core/net/HttpRequest.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class LoopbackHttpServer {
public:
    // Reply i answers connection i; later connections get the last reply.
    explicit LoopbackHttpServer(std::vector<std::string> replies_, int replyDelayMs_ = 0)
        : replies(std::move(replies_)), replyDelayMs(replyDelayMs_) {
        // Loopback requests must not go through a proxy of the environment.
        for (const char* name : {"http_proxy", "https_proxy", "HTTPS_PROXY", "all_proxy", "ALL_PROXY"})
            unsetenv(name);
        // Not inherited by a program the test starts: the port must close
        // with the server, or a connection would wait in a child's backlog.
        listener = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        int one = 1;
        setsockopt(listener, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        a.sin_port = 0;
        bind(listener, reinterpret_cast<sockaddr*>(&a), sizeof a);
        listen(listener, 16);
        socklen_t len = sizeof a;
        getsockname(listener, reinterpret_cast<sockaddr*>(&a), &len);
        port = ntohs(a.sin_port);
        worker = std::thread([this] { serve(); });
    }

    ~LoopbackHttpServer() {
        bStop.store(true);
        worker.join();
        close(listener);
    }

    std::string host() const { return "127.0.0.1:" + std::to_string(port); }

    std::vector<std::string> requests() {
        std::lock_guard<std::mutex> lock(mutex);
        return received;
    }

    int served() const { return servedCount.load(); }

    // A 200 reply with a correct Content-Length.
    static std::string ok(const std::string& body) {
        return "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n" +
               body;
    }

    int port = 0;

private:
    void serve() {
        while (!bStop.load()) {
            pollfd p{listener, POLLIN, 0};
            if (poll(&p, 1, 20) <= 0)
                continue;
            int c = accept(listener, nullptr, nullptr);
            if (c < 0)
                continue;
            std::string request = readRequest(c);
            std::size_t index;
            {
                std::lock_guard<std::mutex> lock(mutex);
                index = received.size();
                received.push_back(request);
            }
            auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(replyDelayMs);
            while (!bStop.load() && std::chrono::steady_clock::now() < until)
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            const std::string& reply = replies.empty() ? std::string() : replies[std::min(index, replies.size() - 1)];
            std::size_t sent = 0;
            while (sent < reply.size()) {
                ssize_t n = send(c, reply.data() + sent, reply.size() - sent, MSG_NOSIGNAL);
                if (n <= 0)
                    break;
                sent += static_cast<std::size_t>(n);
            }
            close(c);
            servedCount.fetch_add(1);
        }
    }

    static std::string readRequest(int c) {
        std::string data;
        std::size_t need = std::string::npos;
        char buffer[4096];
        while (need == std::string::npos || data.size() < need) {
            pollfd p{c, POLLIN, 0};
            if (poll(&p, 1, 5000) <= 0)
                break;
            ssize_t n = recv(c, buffer, sizeof buffer, 0);
            if (n <= 0)
                break;
            data.append(buffer, static_cast<std::size_t>(n));
            if (static_cast<unsigned char>(data[0]) == 0x16)
                break;  // a TLS handshake, not plain HTTP
            std::size_t end = data.find("\r\n\r\n");
            if (need == std::string::npos && end != std::string::npos) {
                std::size_t length = 0;
                std::size_t at = data.find("Content-Length: ");
                if (at != std::string::npos && at < end)
                    length = std::strtoul(data.c_str() + at + 16, nullptr, 10);
                need = end + 4 + length;
            }
        }
        return data;
    }

    std::vector<std::string> replies;
    int replyDelayMs;
    int listener = -1;
    std::atomic<bool> bStop{false};
    std::atomic<int> servedCount{0};
    std::mutex mutex;
    std::vector<std::string> received;
    std::thread worker;
};

// Polls the state as a screen would, once per few milliseconds; returns the
// final state, or HTTP_RUNNING when the request did not finish in time.
inline int waitForResult(HttpRequest& request, double seconds = 20.0) {
    auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (std::chrono::steady_clock::now() < until) {
        int s = request.state.load(std::memory_order_acquire);
        if (s == HTTP_DONE || s == HTTP_FAILED)
            return s;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return HTTP_RUNNING;
}

// Whether this process has loaded the HTTP library (libcurl), which the
// program opens with its first request and keeps.
inline bool httpLibraryLoaded() {
    std::ifstream maps("/proc/self/maps");
    std::string line;
    while (std::getline(maps, line))
        if (line.find("libcurl") != std::string::npos)
            return true;
    return false;
}

// A loopback port with nothing listening on it.
inline int closedLoopbackPort() {
    int s = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a);
    socklen_t len = sizeof a;
    getsockname(s, reinterpret_cast<sockaddr*>(&a), &len);
    close(s);
    return ntohs(a.sin_port);
}
