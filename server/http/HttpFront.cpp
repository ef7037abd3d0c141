/*
 * Takes TCP connections on one thread and deals them in turn to the carrier threads, where admit
 * refuses each or starts it as an HttpConnection. serve lends its calling thread to the listener's
 * context and gives each carrier context a thread of its own; accept re-arms itself after a
 * connection is taken. bind must have succeeded before serve. stop drops the guards, has the
 * acceptor closed and runs the calls stored by enrol, so that the contexts run out of work and
 * serve returns.
 */
#include "server/http/HttpFront.h"

#include "server/http/HttpConnection.h"

#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/ssl/context.hpp>
#include <boost/asio/post.hpp>

#include <algorithm>
#include <sys/socket.h>
#include <thread>
#include <vector>

namespace asio = boost::asio;
using asio::ip::tcp;

struct HttpFront::Listener {
    explicit Listener(asio::io_context& io) : acceptor(io) {}
    tcp::acceptor acceptor;
};

// The I/O contexts, one a thread. The first is the listener's alone, so
// that a new connection is taken at once however busy the others are; the
// others carry the connections. Each is kept running while the front
// serves, even with no connection on it.
struct HttpFront::Contexts {
    using Guard = asio::executor_work_guard<asio::io_context::executor_type>;
    Contexts() {
        // One context more than there are carriers, hence the <= below: 16 hardware threads give 8
        // carriers and 9 contexts. hardware_concurrency may return 0 when it cannot tell, which
        // the clamp turns into 2.
        const unsigned carriers = std::clamp(std::thread::hardware_concurrency(), 2u, 8u);
        for (unsigned i = 0; i <= carriers; ++i)
            each.push_back(std::make_unique<asio::io_context>(1));
    }
    asio::io_context& first() { return *each.front(); }
    // Cycles over indexes 1 to size - 1 and leaves out 0, the listener's: with 9 contexts, next at
    // 0, 7 and 8 gives 1, 8 and 1. next needs no lock, since only accept calls this, on the
    // listener's thread.
    asio::io_context& nextCarrier() { return *each[1 + next++ % (each.size() - 1)]; }
    std::vector<std::unique_ptr<asio::io_context>> each;
    std::size_t next = 0; // the context the next connection goes to
    std::mutex mutex;
    std::vector<Guard> running;
};

namespace {

std::shared_ptr<asio::ssl::context> loadTls(const std::string& cert, const std::string& key, std::string& error) {
    auto context = std::make_shared<asio::ssl::context>(asio::ssl::context::tls_server);
    boost::system::error_code failure;
    context->set_options(asio::ssl::context::default_workarounds | asio::ssl::context::no_sslv2 |
                             asio::ssl::context::no_sslv3 | asio::ssl::context::no_tlsv1 |
                             asio::ssl::context::no_tlsv1_1,
                         failure);
    if (!failure)
        context->use_certificate_chain_file(cert, failure);
    if (failure) {
        error = "cannot load the TLS certificate " + cert + ": " + failure.message();
        return nullptr;
    }
    context->use_private_key_file(key, asio::ssl::context::pem, failure);
    if (failure) {
        error = "cannot load the TLS key " + key + ": " + failure.message();
        return nullptr;
    }
    if (SSL_CTX_check_private_key(context->native_handle()) != 1) {
        error = "the TLS key " + key + " is not the certificate's";
        return nullptr;
    }
    return context;
}

} // namespace

// The acceptor is built on the first context, so contexts must stay declared before listener in
// the class; destruction runs in reverse, so the acceptor also goes before its context.
HttpFront::HttpFront(HttpService& given, const ServerLimits& limits_)
    : service(given), limits(limits_), pool(limits_.workerThreads, limits_.waitingRequests),
      contexts(std::make_unique<Contexts>()), listener(std::make_unique<Listener>(contexts->first())),
      gate(limits_.maxConnections, limits_.maxConnectionsPerClient) {}

HttpFront::~HttpFront() { pool.shutdown(); }

bool HttpFront::useTls(const std::string& cert, const std::string& key, std::string& error) {
    std::shared_ptr<asio::ssl::context> context = loadTls(cert, key, error);
    if (!context)
        return false;
    std::lock_guard<std::mutex> lock(tlsMutex);
    certPath = cert;
    keyPath = key;
    tlsContext = std::move(context);
    return true;
}

bool HttpFront::reloadTls(std::string& error) {
    std::string cert;
    std::string key;
    {
        // The lock covers just the copying of the paths. The files are read without it, so that
        // admit, which takes the same lock, does not wait on the disk.
        std::lock_guard<std::mutex> lock(tlsMutex);
        cert = certPath;
        key = keyPath;
    }
    if (cert.empty())
        return true;
    std::shared_ptr<asio::ssl::context> context = loadTls(cert, key, error);
    if (!context)
        return false;
    std::lock_guard<std::mutex> lock(tlsMutex);
    tlsContext = std::move(context);
    return true;
}

bool HttpFront::bind(const std::string& host, int port, std::string& error) {
    boost::system::error_code failure;
    const asio::ip::address address = asio::ip::make_address(host, failure);
    if (failure) {
        error = "cannot listen on " + host + ": not an IP address";
        return false;
    }
    tcp::acceptor& acceptor = listener->acceptor;
    const tcp::endpoint endpoint(address, static_cast<unsigned short>(port));
    acceptor.open(endpoint.protocol(), failure);
    // One server on a port: SO_REUSEADDR for a quick restart, never
    // SO_REUSEPORT, which would let a second one share it unseen.
    if (!failure)
        acceptor.set_option(tcp::acceptor::reuse_address(true), failure);
    if (!failure)
        acceptor.bind(endpoint, failure);
    if (!failure)
        acceptor.listen(SOMAXCONN, failure);
    if (failure) {
        error = "cannot listen on " + host + ":" + std::to_string(port) + ": " + failure.message();
        return false;
    }
    // Read back from the socket, because port 0 lets the system choose one.
    boundPort = acceptor.local_endpoint().port();
    return true;
}

std::uint64_t HttpFront::enrol(std::function<void()> onStop) {
    std::lock_guard<std::mutex> lock(liveMutex);
    const std::uint64_t id = ++nextId;
    live.emplace(id, std::move(onStop));
    return id;
}

void HttpFront::leave(std::uint64_t id, const std::string& gateKey) {
    {
        std::lock_guard<std::mutex> lock(liveMutex);
        // Only the call that removes the entry gives back the place at the gate; a repeated leave
        // ends here and cannot lower the count twice.
        if (live.erase(id) == 0)
            return;
    }
    gate.leave(gateKey);
}

void HttpFront::accept() {
    asio::io_context& target = contexts->nextCarrier();
    listener->acceptor.async_accept(target, [this, &target](boost::system::error_code error, tcp::socket socket) {
        // Either test ends the chain of accepts, so that the listener's context can run out of
        // work. is_open catches a connection taken just before the close whose handler runs after
        // it.
        if (error == asio::error::operation_aborted || !listener->acceptor.is_open())
            return;
        if (!error) {
            // The rest of the set-up on the connection's own thread, so
            // that this one is back at the listener at once.
            asio::post(target, [this, &target, socket = std::move(socket)]() mutable {
                admit(std::move(socket), target);
            });
        } else if (error == asio::error::no_descriptors) {
            // Out of descriptors: wait for connections to close.
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        accept();
    });
}

void HttpFront::admit(tcp::socket socket, asio::io_context& context) {
    boost::system::error_code ignored;
    const tcp::endpoint peer = socket.remote_endpoint(ignored);
    std::string address = peer.address().to_string();
    std::string key = service.connectionKey(address);
    if (!gate.enter(key)) {
        IncomingRequest request;
        request.peerAddress = address;
        request.peerPort = peer.port();
        request.start = std::chrono::steady_clock::now();
        // A TLS client expects a handshake and could not read plain bytes, so it is just closed.
        // MSG_DONTWAIT keeps a full send buffer from holding up the carrier, MSG_NOSIGNAL gives an
        // error instead of SIGPIPE, and the - 1 leaves out the string's final NUL.
        if (!tls()) {
            static const char BUSY[] = "HTTP/1.1 503 Service Unavailable\r\nContent-Length: 0\r\n"
                                       "Retry-After: 5\r\nConnection: close\r\n\r\n";
            [[maybe_unused]] const ssize_t sent =
                ::send(socket.native_handle(), BUSY, sizeof BUSY - 1, MSG_DONTWAIT | MSG_NOSIGNAL);
        }
        socket.close(ignored);
        service.answered(request, 503, 0, "too-many-connections");
        return;
    }
    socket.set_option(tcp::no_delay(true), ignored);
    std::shared_ptr<asio::ssl::context> chosen;
    if (tls()) {
        std::lock_guard<std::mutex> lock(tlsMutex);
        // A reference of its own keeps this context alive if reloadTls swaps tlsContext meanwhile.
        chosen = tlsContext;
    }
    HttpConnection::start(*this, context, std::move(socket), std::move(chosen), std::move(key),
                          std::move(address), peer.port());
}

bool HttpFront::serve() {
    if (!listener->acceptor.is_open())
        return false;
    {
        std::lock_guard<std::mutex> lock(contexts->mutex);
        // Tested under the mutex that stop sets it under: either stop came first and nothing
        // starts, or the guards exist and stop will clear them. Guards added after that clearing
        // would keep run from ever returning.
        if (bStopping)
            return true;
        for (const auto& context : contexts->each)
            contexts->running.emplace_back(context->get_executor());
    }
    asio::post(contexts->first(), [this] { accept(); });
    std::vector<std::thread> threads;
    for (std::size_t i = 1; i < contexts->each.size(); ++i)
        threads.emplace_back([this, i] { contexts->each[i]->run(); });
    contexts->first().run();
    for (std::thread& thread : threads)
        thread.join();
    pool.shutdown();
    return true;
}

void HttpFront::stop() {
    {
        std::lock_guard<std::mutex> lock(contexts->mutex);
        bStopping = true;
        // Each context runs on until its connections have closed.
        contexts->running.clear();
    }
    // The acceptor is worked on the listener's thread, so its close is posted there rather than
    // done on the caller's.
    asio::post(contexts->first(), [this] {
        boost::system::error_code ignored;
        listener->acceptor.close(ignored);
    });
    // Copied so that the calls run without liveMutex: one that led to leave would otherwise
    // deadlock on it. A connection may leave between the copy and its call, so onStop must bear
    // running after leave.
    std::vector<std::function<void()>> calls;
    {
        std::lock_guard<std::mutex> lock(liveMutex);
        for (const auto& entry : live)
            calls.push_back(entry.second);
    }
    for (const auto& call : calls)
        call();
}
