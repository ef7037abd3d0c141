#pragma once
// The score server's HTTP side: the routes (the game's paths, the pages,
// /healthz and /metrics) on the HTTP front (HttpFront: connections, framing,
// deadlines and caps), and the limits every request meets before its
// handler runs, in this order: a request past the workers' line gets 503;
// a client over its rate 429 with Retry-After (every path counts but
// /healthz and /metrics); an unknown path 404; a method the path does not
// take 405 with Allow; a body declared larger than the path's cap 413
// before a byte of it is read. Handlers then read their
// form through UploadForm (its caps bound a body of unknown length) and
// call the store. Every request leaves one line on stderr (method, path,
// status, bytes, milliseconds, the client's network, a refusal's reason)
// and its counts in Metrics. A fault of the store is answered 503, never a
// crash.
//
// Use: construct; bind (as root if the port needs it); then serve with the
// store, which blocks until stop() (from any thread) has let the requests
// in hand finish. reload (any thread, while it serves) takes a new TLS
// certificate and key, rate limit and trusted proxies.
#include "server/http/ClientAddress.h"
#include "server/http/Metrics.h"
#include "server/http/ServerLimits.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class HttpFront;
class Store;

struct ServerSettings {
    ServerLimits limits;
    std::uint32_t tagKey = 0;
    std::vector<IpAddress> trustedProxies;
    // Both set: HTTPS with this certificate chain and key (PEM files).
    std::string tlsCert;
    std::string tlsKey;
};

class ScoreServer {
public:
    explicit ScoreServer(const ServerSettings& settings);
    ~ScoreServer();
    ScoreServer(const ScoreServer&) = delete;
    ScoreServer& operator=(const ScoreServer&) = delete;

    // Binds host:port (port 0: a free one); false with the reason in error.
    bool bind(const std::string& host, int port, std::string& error);
    // The port bound.
    int port() const;
    // Serves until stop(); false when the listening socket failed.
    bool serve(Store& store);
    void stop();
    // Reads the TLS certificate and key again and takes the settings'
    // rate limit and trusted proxies. False with the reason when the
    // certificate or key cannot be read: the ones in use stay (the other
    // settings are taken all the same).
    bool reload(const ServerSettings& renewed, std::string& error);

    Metrics& metrics() { return counts; }

    class Routes;

private:
    ServerSettings settings;
    Metrics counts;
    std::unique_ptr<Routes> routes;
    std::unique_ptr<HttpFront> http;
    std::string tlsProblem;
};
