#pragma once
// The score server's listener and its connections, on Boost.Asio and
// Boost.Beast's parser: a few threads carry every connection's reading and
// writing, and a connection waiting for bytes costs its buffers, not a
// thread. Each of those threads runs an I/O context of its own, and the
// listener (on a thread and context of its own) hands each new connection
// to the next one, which carries it to its close: no lock or wake-up is
// shared by all the threads on every step of every connection. The handlers run on a WorkerPool. Over TLS the certificate and
// key may be read again (reloadTls) while it serves: connections made after
// that present the new ones, those open keep theirs.
//
// Use: construct; useTls if it serves HTTPS; bind (as root if the port
// needs it); serve, which blocks until stop() (from any thread) has let the
// requests in hand finish.
#include "server/http/ConnectionGate.h"
#include "server/http/HttpService.h"
#include "server/http/ServerLimits.h"
#include "server/http/WorkerPool.h"

#include <boost/asio/ip/tcp.hpp>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>

namespace boost::asio {
class io_context;
namespace ssl {
class context;
}
} // namespace boost::asio

class HttpFront {
public:
    HttpFront(HttpService& service, const ServerLimits& limits);
    ~HttpFront();
    HttpFront(const HttpFront&) = delete;
    HttpFront& operator=(const HttpFront&) = delete;

    // Reads the certificate chain and key (PEM); false with the reason.
    bool useTls(const std::string& cert, const std::string& key, std::string& error);
    // Reads them again; on failure the ones in use stay.
    bool reloadTls(std::string& error);
    bool tls() const { return !certPath.empty(); }

    bool bind(const std::string& host, int port, std::string& error);
    int port() const { return boundPort; }
    bool serve();
    void stop();

    // For the connections.
    HttpService& service;
    const ServerLimits limits;
    WorkerPool pool;
    bool stopping() const { return bStopping.load(); }
    // A connection's call to end its wait for a request when the server stops.
    std::uint64_t enrol(std::function<void()> onStop);
    void leave(std::uint64_t id, const std::string& gateKey);

private:
    struct Listener;
    struct Contexts;
    void accept();
    // Admits a connection the listener took (on its own context's thread).
    void admit(boost::asio::ip::tcp::socket socket, boost::asio::io_context& context);

    std::unique_ptr<Contexts> contexts;
    std::unique_ptr<Listener> listener;
    ConnectionGate gate;
    std::string certPath;
    std::string keyPath;
    std::mutex tlsMutex;
    std::shared_ptr<boost::asio::ssl::context> tlsContext;
    std::atomic<bool> bStopping{false};
    std::mutex liveMutex;
    std::uint64_t nextId = 0;
    std::unordered_map<std::uint64_t, std::function<void()>> live;
    int boundPort = 0;
};
