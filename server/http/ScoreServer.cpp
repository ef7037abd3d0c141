/*
 * Answers the score server's requests: one table gives a path its method, body cap and kind, and
 * the HTTP front is handed a Routes object to call. admit judges a request from its head and
 * either refuses it or sets the body cap and form fields; answer goes on to onForm or onGet, and
 * answered logs and counts the outcome. These calls share the rate limiter, page cache, counts and
 * store, and reload can change the rate and the trusted proxies while they run.
 */
#include "server/http/ScoreServer.h"

#include "server/http/HttpFront.h"
#include "server/http/MultipartReader.h"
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

#include <chrono>
#include <cstdio>
#include <ctime>
#include <iterator>
#include <mutex>

namespace {

// onForm and onGet each switch on this and let default take one kind, CrashReport and MetricsText.
// A new kind needs its own case there, or it is answered as one of those two.
enum class RouteKind {
    Upload, NetTest, CrashReport, Start, Table, Help, Static, ApiScores, ApiCountries, ApiDescription, Health,
    MetricsText
};

// Every path the server answers, its method and its body's cap; HEAD goes
// with GET. Rate-limited paths count toward a client's requests a minute.
struct Route {
    const char* path;
    const char* method;
    // A pointer to member rather than a number: the table stays constant while admit reads the cap
    // from the settings in use, as limits.*(route->bodyMax).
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

// Compares the whole path, so "/api/v1/scores/" with a last slash finds nothing. The pointer leads
// into the constant table and stays valid.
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

// What a page depends on besides the store and the hour: the path and its
// query, and the headers that choose its language, its encoding and
// whether it is asked for only if changed.
std::string pageKey(const IncomingRequest& request) {
    // The method keeps HEAD and GET apart. Each header adds its own line in a fixed order, even
    // when empty, so a value moved from one header to another gives another key.
    std::string key = request.method + " " + request.target;
    for (const char* header : {"Accept-Language", "Accept-Encoding", "If-None-Match", "If-Modified-Since"})
        key += "\n" + request.header(header);
    return key;
}

// What the pages read of a GET request.
PageRequest pageRequest(const IncomingRequest& request) {
    return PageRequest{request.params, request.header("Accept-Language"), request.header("If-None-Match"),
                       request.header("If-Modified-Since")};
}

HttpReply plain(int status, const char* reason, const std::string& text) {
    HttpReply reply = HttpReply::refused(status, reason, text + "\n");
    reply.contentType = "text/plain; charset=utf-8";
    return reply;
}

std::int64_t unixNow() { return static_cast<std::int64_t>(std::time(nullptr)); }

} // namespace

// The handlers and the checks before them, with what they share.
class ScoreServer::Routes : public HttpService {
public:
    explicit Routes(ScoreServer& owner)
        : owner(owner), limiter(owner.settings.limits.rateLimitPerMinute),
          proxies(std::make_shared<const std::vector<IpAddress>>(owner.settings.trustedProxies)) {}

    // Returns a shared hold on the list in use: a caller that keeps the pointer goes on reading
    // that list after setTrustedProxies has put another in its place.
    std::shared_ptr<const std::vector<IpAddress>> trustedProxies() {
        std::lock_guard<std::mutex> lock(proxiesMutex);
        return proxies;
    }
    void setTrustedProxies(const std::vector<IpAddress>& given) {
        auto renewed = std::make_shared<const std::vector<IpAddress>>(given);
        std::lock_guard<std::mutex> lock(proxiesMutex);
        proxies = std::move(renewed);
    }

    IpAddress clientOf(const IncomingRequest& request) {
        std::optional<IpAddress> client =
            ClientAddress::resolve(request.peerAddress, request.headerValues("X-Forwarded-For"), *trustedProxies());
        return client.value_or(*IpAddress::parse("0.0.0.0"));
    }

    // Gives "?" for a peer address that does not parse, so such peers share one key, an empty key
    // for a trusted proxy, and otherwise the address's rate key.
    std::string connectionKey(const std::string& peerAddress) override {
        const std::optional<IpAddress> peer = IpAddress::parse(peerAddress);
        if (!peer)
            return "?";
        for (const IpAddress& proxy : *trustedProxies())
            if (proxy == *peer)
                return "";
        return peer->rateKey();
    }

    // The order of the checks matters: the first that fails gives the reply, and those after the
    // 404 rely on route not being null.
    HttpAdmission admit(const IncomingRequest& request) override {
        const ServerLimits& limits = owner.settings.limits;
        HttpAdmission admission;
        auto refuse = [&](const HttpReply& reply) {
            admission.bRefused = true;
            admission.refusal = reply;
            return admission;
        };
        // Comes before the limiter, so a request turned away by a full pool does not use up its
        // client's rate. The answer holds for this moment only; a place seen here may be taken
        // before the job is posted.
        if (owner.http->pool.full()) {
            HttpReply reply = plain(503, "overloaded", "The server is busy; please try again shortly.");
            reply.headers.emplace_back("Retry-After", std::to_string(BUSY_RETRY_SECONDS));
            return refuse(reply);
        }
        // Every request counts toward its client's rate, a path that is not
        // served too; the health check and the metrics do not.
        const Route* route = findRoute(request.path);
        if ((route == nullptr || route->bRateLimited)) {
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
        admission.bodyMax = limits.*(route->bodyMax);
        if (request.hasHeader("Content-Length")) {
            const std::string length = request.header("Content-Length");
            // An upload's default cap is 864 + 4096 = 4960: a declared 4960 passes and 4961 gets
            // 413. A number too large for strtoull comes back as its maximum, so it is refused
            // too.
            if (std::strtoull(length.c_str(), nullptr, 10) > admission.bodyMax)
                return refuse(plain(413, "too-large", "The body is larger than this path takes."));
        } else if (request.hasHeader("Transfer-Encoding") && admission.bodyMax == 0) {
            // With no declared length, only a cap of 0 can be judged now. A POST body is let in,
            // and UploadForm's field sizes bound it as it is read.
            return refuse(plain(413, "too-large", "This path takes no body."));
        }
        if (bGet)
            return admission;
        if (MultipartReader::boundaryOf(request.header("Content-Type")).empty()) {
            HttpReply reply = plain(400, "not-a-form", "The body is not a multipart form.");
            reply.headers.emplace_back("Cache-Control", "no-store");
            return refuse(reply);
        }
        admission.bForm = true;
        switch (route->kind) {
        case RouteKind::Upload: admission.formFields = UploadHandler::fields(); break;
        case RouteKind::NetTest: admission.formFields = NetTestHandler::fields(); break;
        default: admission.formFields = CrashReportHandler::fields(); break;
        }
        return admission;
    }

    // Finds the route again, since the admission does not carry it. A null form leads to onGet; a
    // form that is given may still hold a fault, which onForm looks at first.
    HttpReply answer(const IncomingRequest& request, UploadForm* form) override {
        const Route* route = findRoute(request.path);
        if (route == nullptr)
            return plain(404, "not-found", "Nothing is served at this path.");
        if (form != nullptr)
            return onForm(*route, request, *form);
        return onGet(*route, request);
    }

    HttpReply onForm(const Route& route, const IncomingRequest& request, UploadForm& form) {
        HttpReply reply;
        const FormFault fault = form.fault();
        if (fault != FormFault::None) {
            const int status = fault == FormFault::FieldTooLarge ? 413 : 400;
            reply = HttpReply::refused(status, UploadForm::faultWord(fault), "");
            reply.body =
                ReplyCatalogue::line(ReplyCatalogue::languageOf(request.param("lang"), LANGUAGE_ENGLISH),
                                     route.kind == RouteKind::CrashReport ? ReplyId::CrashReportBadForm
                                                                          : ReplyId::BadForm) +
                "\n";
            // UploadForm takes nothing after its first fault, so part of the body may still be
            // unread, and the connection cannot go on to another request.
            reply.headers.emplace_back("Connection", "close");
        } else {
            reply = guarded([&](HandlerContext& context) {
                switch (route.kind) {
                case RouteKind::Upload: return UploadHandler::answer(form, context);
                case RouteKind::NetTest: return NetTestHandler::answer(form, context);
                default: return CrashReportHandler::answer(form, context);
                }
            }, request);
        }
        reply.headers.emplace_back("Cache-Control", "no-store");
        return reply;
    }

    HttpReply onGet(const Route& route, const IncomingRequest& request) {
        return guarded([&](HandlerContext& context) {
            switch (route.kind) {
            case RouteKind::Start: return StartPage::answer(pageRequest(request));
            // Of the GET kinds, only this one and ApiScores go through the page cache; the lambda
            // lets it build the page from the store when it needs to.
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
                if (context.store.ping()) {
                    // Up while the boards are made, saying so; their pages are 503 until then.
                    const std::string waiting = context.store.readiness();
                    return HttpReply{200, "text/plain; charset=utf-8", waiting.empty() ? "ok\n" : "ok; " + waiting + "\n",
                                     {}, ""};
                }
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
    HttpReply guarded(Handler&& handler, const IncomingRequest& request) {
        // Dereferences store, so serve must have set it by now. The time is taken once, so a
        // handler that reads context.now sees one value throughout.
        HandlerContext context{*store, owner.counts, owner.settings.tagKey, unixNow(), clientOf(request),
                               request.param("lang")};
        try {
            return handler(context);
        } catch (const StoreError& error) {
            RequestLog::note(std::string("store: ") + error.what());
            HttpReply reply = plain(503, "store-error", "The server cannot keep anything just now; please try again.");
            reply.headers.emplace_back("Retry-After", std::to_string(BUSY_RETRY_SECONDS));
            return reply;
        }
    }

    // given is the refusal's reason, empty for none. A status of 400 or more without one is logged
    // and counted as "bad-request".
    void answered(const IncomingRequest& request, int status, std::size_t bytes, const std::string& given) override {
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - request.start).count();
        std::string refusal = given;
        if (refusal.empty() && status >= 400)
            refusal = "bad-request";
        const std::optional<IpAddress> client = IpAddress::parse(request.peerAddress);
        const std::string network = client ? clientOf(request).network() : "-";
        RequestLog::request(request.method, request.path, status, bytes, seconds, network, refusal);
        owner.counts.countRequest(request.path, status, seconds);
        if (!refusal.empty())
            owner.counts.countRefusal(refusal);
    }

    ScoreServer& owner;
    RateLimiter limiter;
    std::mutex proxiesMutex;
    std::shared_ptr<const std::vector<IpAddress>> proxies;
    PageCache pageCache;
    Store* store = nullptr;
};

ScoreServer::ScoreServer(const ServerSettings& given) : settings(given), counts(routePaths()) {
    // Routes reads settings as it is made, and the front is given *routes, so this order must
    // stay. Members are destroyed in reverse, so the front goes before the routes it calls.
    routes = std::make_unique<Routes>(*this);
    http = std::make_unique<HttpFront>(*routes, settings.limits);
    // A constructor cannot return a failure, so the reason is kept in tlsProblem for bind to
    // report. The general text is used only when useTls left none. With an empty tlsCert, TLS is
    // not set up.
    if (!settings.tlsCert.empty() && !http->useTls(settings.tlsCert, settings.tlsKey, tlsProblem) && tlsProblem.empty())
        tlsProblem = "cannot load the TLS certificate " + settings.tlsCert + " or its key " + settings.tlsKey;
}

// Defined here, where Routes and HttpFront are complete types; the unique_ptr members need that to
// delete them.
ScoreServer::~ScoreServer() = default;

int ScoreServer::port() const { return http->port(); }

bool ScoreServer::bind(const std::string& host, int port, std::string& error) {
    // Fails before the front is asked to bind, so a server whose certificate did not load never
    // listens without TLS.
    if (!tlsProblem.empty()) {
        error = tlsProblem;
        return false;
    }
    return http->bind(host, port, error);
}

bool ScoreServer::serve(Store& store) {
    // Set before the front serves, since handlers read the pointer without a lock. The store is
    // not owned and must outlive the serving.
    routes->store = &store;
    return http->serve();
}

void ScoreServer::stop() { http->stop(); }

// The rate and the proxies are taken first, so they hold even when TLS fails. Nothing else in
// renewed is read: body caps, tagKey and file paths stay as they were at construction.
bool ScoreServer::reload(const ServerSettings& renewed, std::string& error) {
    routes->limiter.setPerMinute(renewed.limits.rateLimitPerMinute);
    routes->setTrustedProxies(renewed.trustedProxies);
    return http->reloadTls(error);
}
