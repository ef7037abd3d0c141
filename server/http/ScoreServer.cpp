#include "server/http/ScoreServer.h"

#include "server/http/BodyDeadline.h"
#include "server/http/ConnectionPool.h"
#include "server/endpoints/CrashReportHandler.h"
#include "server/endpoints/HandlerContext.h"
#include "server/endpoints/NetTestHandler.h"
#include "server/pages/PageCache.h"
#include "server/http/RateLimiter.h"
#include "server/endpoints/ReplyCatalogue.h"
#include "server/http/RequestLog.h"
#include "server/store/Store.h"
#include "server/http/UploadForm.h"
#include "server/endpoints/UploadHandler.h"
#include "server/pages/OnlineHelpPage.h"
#include "server/pages/ScoreTablePage.h"
#include "server/pages/ScoresApi.h"
#include "server/pages/StartPage.h"
#include "server/pages/StaticFiles.h"

#include <httplib.h>

#include <chrono>
#include <cstdio>
#include <ctime>
#include <iterator>
#include <netinet/in.h>
#include <sys/socket.h>

namespace {

enum class RouteKind {
    Upload, NetTest, CrashReport, Start, Table, Help, Static, ApiScores, ApiCountries, ApiDescription, Health,
    MetricsText
};

// Every path the server answers, its method and its body's cap; HEAD goes
// with GET. Rate-limited paths count toward a client's requests a minute.
struct Route {
    const char* path;
    const char* method;
    std::size_t ServerLimits::*bodyMax;
    bool bRateLimited;
    RouteKind kind;
};
constexpr Route ROUTES[] = {
    {"/qzr/highscoreupload.php", "POST", &ServerLimits::uploadBodyMax, true, RouteKind::Upload},
    {"/qzr/nettest.php", "POST", &ServerLimits::netTestBodyMax, true, RouteKind::NetTest},
    {"/qzr/crashreport.php", "POST", &ServerLimits::crashReportBodyMax, true, RouteKind::CrashReport},
    {"/qzr/highscoretable.php", "GET", &ServerLimits::pageBodyMax, true, RouteKind::Table},
    {"/qzr/onlinehelp.php", "GET", &ServerLimits::pageBodyMax, true, RouteKind::Help},
    {"/", "GET", &ServerLimits::pageBodyMax, true, RouteKind::Start},
    {"/api/v1/scores", "GET", &ServerLimits::pageBodyMax, true, RouteKind::ApiScores},
    {"/api/v1/countries", "GET", &ServerLimits::pageBodyMax, true, RouteKind::ApiCountries},
    {"/api/v1/openapi.json", "GET", &ServerLimits::pageBodyMax, true, RouteKind::ApiDescription},
    // The pages' files come from memory and are fetched with every page.
    {"/static/site.css", "GET", &ServerLimits::pageBodyMax, false, RouteKind::Static},
    {"/static/logo.png", "GET", &ServerLimits::pageBodyMax, false, RouteKind::Static},
    {"/static/screenshot.jpg", "GET", &ServerLimits::pageBodyMax, false, RouteKind::Static},
    {"/static/icon.png", "GET", &ServerLimits::pageBodyMax, false, RouteKind::Static},
    {"/healthz", "GET", &ServerLimits::pageBodyMax, false, RouteKind::Health},
    {"/metrics", "GET", &ServerLimits::pageBodyMax, false, RouteKind::MetricsText},
};

// Seconds a client is asked to wait when the server cannot take it now.
constexpr int BUSY_RETRY_SECONDS = 5;

const Route* findRoute(const std::string& path) {
    for (const Route& route : ROUTES)
        if (path == route.path)
            return &route;
    return nullptr;
}

std::vector<std::string> routePaths() {
    std::vector<std::string> paths;
    for (const Route& route : ROUTES)
        paths.emplace_back(route.path);
    return paths;
}

// The library takes a route's path as a regular expression.
std::string exactPattern(const char* path) {
    std::string pattern;
    for (const char* c = path; *c; ++c) {
        if (*c == '.')
            pattern += '\\';
        pattern += *c;
    }
    return pattern;
}

// What the request log and the metrics need of the request this thread
// serves: set when its headers have been read, taken when it is answered.
struct RequestState {
    bool bStarted = false;
    std::chrono::steady_clock::time_point start;
    std::string refusal;
};
thread_local RequestState tRequest;

// What a page depends on besides the store and the hour: the path and its
// query, and the headers that choose its language, its encoding and
// whether it is asked for only if changed.
std::string pageKey(const httplib::Request& request) {
    std::string key = request.method + " " + request.target;
    for (const char* header : {"Accept-Language", "Accept-Encoding", "If-None-Match", "If-Modified-Since"})
        key += "\n" + request.get_header_value(header);
    return key;
}

std::vector<std::string> forwardedFor(const httplib::Request& request) {
    std::vector<std::string> values;
    const std::size_t count = request.get_header_value_count("X-Forwarded-For");
    for (std::size_t i = 0; i < count; ++i)
        values.push_back(request.get_header_value("X-Forwarded-For", i));
    return values;
}

// What the pages read of a GET request.
PageRequest pageRequest(const httplib::Request& request) {
    return PageRequest{request.params, request.get_header_value("Accept-Language"),
                       request.get_header_value("If-None-Match"), request.get_header_value("If-Modified-Since")};
}

void write(httplib::Response& response, const HttpReply& reply) {
    response.status = reply.status;
    for (const auto& [name, value] : reply.headers)
        response.set_header(name, value);
    response.set_content(reply.body, reply.contentType);
    if (!reply.refusal.empty())
        tRequest.refusal = reply.refusal;
}

HttpReply plain(int status, const char* reason, const std::string& text) {
    HttpReply reply = HttpReply::refused(status, reason, text + "\n");
    reply.contentType = "text/plain; charset=utf-8";
    return reply;
}

std::int64_t unixNow() { return static_cast<std::int64_t>(std::time(nullptr)); }

} // namespace

// The handlers and the checks before them, with what they share.
class ScoreServer::Routes {
public:
    explicit Routes(ScoreServer& owner)
        : owner(owner), limiter(owner.settings.limits.rateLimitPerMinute),
          bodyDeadline(std::chrono::seconds(owner.settings.limits.readTimeoutSeconds)) {}

    IpAddress clientOf(const httplib::Request& request) const {
        std::optional<IpAddress> client =
            ClientAddress::resolve(request.remote_addr, forwardedFor(request), owner.settings.trustedProxies);
        return client.value_or(*IpAddress::parse("0.0.0.0"));
    }

    httplib::Server::HandlerResponse beforeRouting(const httplib::Request& request, httplib::Response& response) {
        tRequest = RequestState{true, std::chrono::steady_clock::now(), ""};
        const ServerLimits& limits = owner.settings.limits;
        auto refuse = [&](const HttpReply& reply) {
            write(response, reply);
            // The body, if any, is left unread: the connection cannot carry another request.
            response.set_header("Connection", "close");
            return httplib::Server::HandlerResponse::Handled;
        };
        if (ConnectionPool::isRefusing()) {
            HttpReply reply = plain(503, "overloaded", "The server is busy; please try again shortly.");
            reply.headers.emplace_back("Retry-After", std::to_string(BUSY_RETRY_SECONDS));
            return refuse(reply);
        }
        // Every request counts toward its client's rate, a path that is not
        // served too; the health check and the metrics do not.
        const Route* route = findRoute(request.path);
        if ((route == nullptr || route->bRateLimited) && limits.rateLimitPerMinute > 0) {
            if (const int wait = limiter.admit(clientOf(request).rateKey()); wait > 0) {
                HttpReply reply = plain(429, "rate-limited", "Too many requests; please wait a moment.");
                reply.headers.emplace_back("Retry-After", std::to_string(wait));
                return refuse(reply);
            }
        }
        if (route == nullptr)
            return refuse(plain(404, "not-found", "Nothing is served at this path."));
        const bool bGet = std::string_view(route->method) == "GET";
        if (request.method != route->method && !(bGet && request.method == "HEAD")) {
            HttpReply reply = plain(405, "wrong-method", std::string("This path takes ") + route->method + " only.");
            reply.headers.emplace_back("Allow", bGet ? "GET, HEAD" : route->method);
            return refuse(reply);
        }
        const std::size_t cap = limits.*(route->bodyMax);
        const bool bChunked = request.get_header_value("Transfer-Encoding") == "chunked";
        if (request.has_header("Content-Length")) {
            const std::string length = request.get_header_value("Content-Length");
            char* end = nullptr;
            const unsigned long long declared = std::strtoull(length.c_str(), &end, 10);
            if (length.empty() || *end != 0 || length[0] == '-')
                return refuse(plain(400, "bad-length", "The body's length cannot be read."));
            if (declared > cap)
                return refuse(plain(413, "too-large", "The body is larger than this path takes."));
        } else if (bChunked && cap == 0) {
            return refuse(plain(413, "too-large", "This path takes no body."));
        }
        return httplib::Server::HandlerResponse::Unhandled;
    }

    void onForm(const Route& route, const httplib::Request& request, httplib::Response& response,
                const httplib::ContentReader& reader) {
        std::span<const FormField> fields;
        switch (route.kind) {
        case RouteKind::Upload: fields = UploadHandler::fields(); break;
        case RouteKind::NetTest: fields = NetTestHandler::fields(); break;
        case RouteKind::CrashReport: fields = CrashReportHandler::fields(); break;
        default: break;
        }
        response.set_header("Cache-Control", "no-store");
        if (!request.is_multipart_form_data()) {
            write(response, plain(400, "not-a-form", "The body is not a multipart form."));
            response.set_header("Connection", "close");
            return;
        }
        UploadForm form(fields);
        bodyDeadline.begin(request.remote_addr, request.remote_port);
        const bool bRead = reader([&](const httplib::MultipartFormData& part) { return form.beginPart(part.name); },
                                  [&](const char* data, std::size_t length) { return form.addData(data, length); });
        if (bodyDeadline.end()) {
            write(response, plain(408, "too-slow", "The body did not arrive within the read time-out."));
            response.set_header("Connection", "close");
            return;
        }
        const FormFault fault = form.finish(bRead);
        if (fault != FormFault::None) {
            // The library says 413 itself for a body of undeclared length past its cap.
            const bool bTooLarge = fault == FormFault::FieldTooLarge || response.status == 413;
            const int status = bTooLarge ? 413 : 400;
            HttpReply reply = HttpReply::refused(status, UploadForm::faultWord(fault), "");
            reply.body =
                ReplyCatalogue::line(
                    ReplyCatalogue::languageOf(request.get_param_value("lang"), LANGUAGE_ENGLISH),
                    route.kind == RouteKind::CrashReport ? ReplyId::CrashReportBadForm : ReplyId::BadForm) +
                "\n";
            write(response, reply);
            response.set_header("Connection", "close");
            return;
        }
        guarded(response, [&](HandlerContext& context) {
            switch (route.kind) {
            case RouteKind::Upload: return UploadHandler::answer(form, context);
            case RouteKind::NetTest: return NetTestHandler::answer(form, context);
            default: return CrashReportHandler::answer(form, context);
            }
        }, request);
    }

    void onGet(const Route& route, const httplib::Request& request, httplib::Response& response) {
        guarded(response, [&](HandlerContext& context) {
            switch (route.kind) {
            case RouteKind::Start: return StartPage::answer(pageRequest(request));
            case RouteKind::Table:
                return pageCache.answer(pageKey(request), context.store, [&] {
                    return ScoreTablePage::answer(pageRequest(request), context.store, context.now);
                });
            case RouteKind::Help: return OnlineHelpPage::answer(pageRequest(request));
            case RouteKind::Static: return StaticFiles::answer(request.path, pageRequest(request));
            case RouteKind::ApiScores:
                return pageCache.answer(pageKey(request), context.store, [&] {
                    return ScoresApi::scores(pageRequest(request), context.store, context.now);
                });
            case RouteKind::ApiCountries: return ScoresApi::countries(pageRequest(request));
            case RouteKind::ApiDescription: return ScoresApi::description();
            case RouteKind::Health: {
                if (context.store.ping())
                    return HttpReply{200, "text/plain; charset=utf-8", "ok\n", {}, ""};
                return plain(503, "store-down", "The store does not answer.");
            }
            default: {
                HttpReply reply;
                reply.contentType = "text/plain; version=0.0.4; charset=utf-8";
                reply.body = owner.counts.render();
                return reply;
            }
            }
        }, request);
    }

    // Runs a handler with its context; a store that fails gives 503.
    template <class Handler>
    void guarded(httplib::Response& response, Handler&& handler, const httplib::Request& request) {
        HandlerContext context{*store, owner.counts, owner.settings.tagKey, unixNow(), clientOf(request),
                               request.get_param_value("lang")};
        try {
            write(response, handler(context));
        } catch (const StoreError& error) {
            RequestLog::note(std::string("store: ") + error.what());
            HttpReply reply = plain(503, "store-error", "The server cannot keep anything just now; please try again.");
            reply.headers.emplace_back("Retry-After", std::to_string(BUSY_RETRY_SECONDS));
            write(response, reply);
        }
    }

    void afterAnswer(const httplib::Request& request, const httplib::Response& response) {
        double seconds = 0;
        if (tRequest.bStarted)
            seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - tRequest.start).count();
        std::string refusal = tRequest.refusal;
        if (refusal.empty() && response.status >= 400)
            refusal = "bad-request";
        tRequest = RequestState{};
        const std::optional<IpAddress> client = IpAddress::parse(request.remote_addr);
        const std::string network = client ? clientOf(request).network() : "-";
        RequestLog::request(request.method, request.path, response.status, response.body.size(), seconds, network,
                            refusal);
        owner.counts.countRequest(request.path, response.status, seconds);
        if (!refusal.empty())
            owner.counts.countRefusal(refusal);
    }

    ScoreServer& owner;
    RateLimiter limiter;
    BodyDeadline bodyDeadline;
    PageCache pageCache;
    Store* store = nullptr;
};

ScoreServer::ScoreServer(const ServerSettings& given) : settings(given), counts(routePaths()) {
    if (!settings.tlsCert.empty())
        http = std::make_unique<httplib::SSLServer>(settings.tlsCert.c_str(), settings.tlsKey.c_str());
    else
        http = std::make_unique<httplib::Server>();
    routes = std::make_unique<Routes>(*this);
    const ServerLimits& limits = settings.limits;
    http->new_task_queue = [limits] { return new ConnectionPool(limits.workerThreads, limits.waitingConnections); };
    // Replies go out at once: with Nagle's wait, a small reply written in two
    // pieces waits for the client's delayed acknowledgement (some 40 ms).
    http->set_tcp_nodelay(true);
    http->set_read_timeout(limits.readTimeoutSeconds);
    http->set_write_timeout(limits.writeTimeoutSeconds);
    // The library waits this long for a connection's first bytes too.
    http->set_keep_alive_timeout(limits.idleSeconds);
    http->set_keep_alive_max_count(static_cast<std::size_t>(limits.keepAliveRequests));
    // The largest path's cap: a bound on a body whose length is not declared.
    std::size_t largest = 0;
    for (const Route& route : ROUTES)
        largest = std::max(largest, limits.*(route.bodyMax));
    http->set_payload_max_length(largest);
    // One server on a port: no SO_REUSEPORT, which would let a second one
    // share it unseen.
    http->set_socket_options([this](socket_t socket) {
        int yes = 1;
        setsockopt(socket, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
        listening = socket;
    });
    http->set_default_headers({{"X-Content-Type-Options", "nosniff"}});
    http->set_pre_routing_handler(
        [this](const httplib::Request& request, httplib::Response& response) {
            return routes->beforeRouting(request, response);
        });
    // Called with every answer just before it is written, the library's own
    // ones too: the answer is counted before the client can see it.
    http->set_post_routing_handler([this](const httplib::Request& request, httplib::Response& response) {
        routes->afterAnswer(request, response);
    });
    for (const Route& route : ROUTES) {
        const std::string pattern = exactPattern(route.path);
        if (route.kind == RouteKind::Upload || route.kind == RouteKind::NetTest || route.kind == RouteKind::CrashReport)
            http->Post(pattern, [this, &route](const httplib::Request& request, httplib::Response& response,
                                               const httplib::ContentReader& reader) {
                routes->onForm(route, request, response, reader);
            });
        else
            http->Get(pattern, [this, &route](const httplib::Request& request, httplib::Response& response) {
                routes->onGet(route, request, response);
            });
    }
}

ScoreServer::~ScoreServer() = default;

// The library listens with a backlog of 5: connections that arrive faster
// than it accepts them would be dropped and tried again by their clients a
// second later. Listening again on the bound socket takes the system's
// largest backlog instead.
void ScoreServer::widenBacklog() {
    if (listening >= 0)
        ::listen(listening, SOMAXCONN);
}

bool ScoreServer::bind(const std::string& host, int port, std::string& error) {
    if (!http->is_valid()) {
        error = "cannot load the TLS certificate " + settings.tlsCert + " or its key " + settings.tlsKey;
        return false;
    }
    if (port == 0) {
        boundPort = http->bind_to_any_port(host);
        if (boundPort <= 0) {
            error = "cannot listen on " + host;
            return false;
        }
        widenBacklog();
        return true;
    }
    if (!http->bind_to_port(host, port)) {
        error = "cannot listen on " + host + ":" + std::to_string(port);
        return false;
    }
    boundPort = port;
    widenBacklog();
    return true;
}

bool ScoreServer::serve(Store& store) {
    routes->store = &store;
    return http->listen_after_bind();
}

void ScoreServer::stop() { http->stop(); }
