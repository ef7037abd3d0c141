/*
 * Runs each connection as one coroutine: run loops over serveOne, which parses a head, asks the
 * service to admit it, reads a form body if one is wanted, has a worker make the reply and writes
 * it. Socket waits sit between arm and disarm; an expired timer cancels the socket, so the waiting
 * step sees an I/O error and bExpired tells why. The connection's state is touched on its own
 * executor, and the front and the workers come back to it by posting there. While a worker runs,
 * the coroutine is suspended and its request and form stay in place.
 */
#include "server/http/HttpConnection.h"

#include "server/http/GzipEncoding.h"
#include "server/http/HttpFront.h"
#include "server/http/MultipartReader.h"

#include <boost/asio/async_result.hpp>
#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>
#include <boost/asio/dispatch.hpp>
#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/redirect_error.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <boost/asio/write.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/core/stream_traits.hpp>
#include <boost/beast/http.hpp>

#include <array>
#include <cctype>
#include <chrono>
#include <limits>
#include <optional>
#include <strings.h>

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = boost::beast::http;
using asio::ip::tcp;

namespace {

// Bytes of a body read at a time.
constexpr std::size_t BODY_PIECE = 16384;

// The content type is set after the refusal is built, so it replaces whatever type the refusal
// came with.
HttpReply plainReply(int status, const char* reason, const char* text) {
    HttpReply reply = HttpReply::refused(status, reason, std::string(text) + "\n");
    reply.contentType = "text/plain; charset=utf-8";
    return reply;
}

// Trims spaces and tabs only, then lower-cases: " Chunked " becomes "chunked". Text that is blank
// throughout gives an empty string, which plainDigits then rejects as a length.
std::string lowerTrimmed(std::string_view text) {
    const std::size_t first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos)
        return "";
    const std::size_t last = text.find_last_not_of(" \t");
    std::string out(text.substr(first, last - first + 1));
    for (char& c : out)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

// Returns -1 for a character that is no hex digit; percentDecoded tests for it before it computes
// a byte.
int hexValue(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Decodes a query's name or value: "a%20b+c" becomes "a b c". A percent sign without two hex
// digits after it is kept as it stands, so "%zz" and a final "%4" pass through unchanged.
std::string percentDecoded(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '+') {
            out += ' ';
        } else if (text[i] == '%' && i + 2 < text.size() && hexValue(text[i + 1]) >= 0 && hexValue(text[i + 2]) >= 0) {
            out += static_cast<char>(hexValue(text[i + 1]) * 16 + hexValue(text[i + 2]));
            i += 2;
        } else {
            out += text[i];
        }
    }
    return out;
}

// Splits the target at its first question mark; the path is not percent-decoded here. "/a?x=1&&y"
// gives the path "/a", x with the value "1" and y with an empty value, the empty pair between them
// being skipped.
void splitTarget(IncomingRequest& request) {
    const std::size_t question = request.target.find('?');
    request.path = request.target.substr(0, question);
    if (question == std::string::npos)
        return;
    const std::string_view query = std::string_view(request.target).substr(question + 1);
    std::size_t at = 0;
    while (at <= query.size()) {
        std::size_t end = query.find('&', at);
        if (end == std::string_view::npos)
            end = query.size();
        const std::string_view pair = query.substr(at, end - at);
        if (!pair.empty()) {
            // The pair is split before it is decoded, so an encoded "%3D" or "%26" stays part of
            // its name or value. A later "=" belongs to the value: "a=b=c" gives a the value
            // "b=c".
            const std::size_t equals = pair.find('=');
            if (equals == std::string_view::npos)
                request.params.emplace(percentDecoded(pair), "");
            else
                request.params.emplace(percentDecoded(pair.substr(0, equals)), percentDecoded(pair.substr(equals + 1)));
        }
        at = end + 1;
    }
}

// Accepts 1 to 18 decimal digits, with no sign or blanks. The largest such number is below 10^18
// and fits in 64 bits, so the std::stoull in framingOf cannot overflow or throw on a text that
// passed here.
bool plainDigits(std::string_view text) {
    if (text.empty() || text.size() > 18)
        return false;
    for (char c : text)
        if (c < '0' || c > '9')
            return false;
    return true;
}

// The framing of a request's body, or the refusal its head earns.
struct Framing {
    std::optional<HttpReply> refusal;
    bool bChunked = false;
    std::uint64_t length = 0;
};

// Decides how the body is delimited before a byte of it is read. With neither header the length
// stays 0, which means no body.
Framing framingOf(const IncomingRequest& request) {
    Framing framing;
    const std::vector<std::string> lengths = request.headerValues("Content-Length");
    const std::vector<std::string> codings = request.headerValues("Transfer-Encoding");
    // Lengths are compared as trimmed text, not as numbers: "5" and "5" agree, while "5" and "05"
    // are refused. This runs before the codings are looked at, so an unreadable length is refused
    // even beside a chunked coding.
    for (const std::string& length : lengths)
        if (!plainDigits(lowerTrimmed(length)) || lowerTrimmed(length) != lowerTrimmed(lengths[0])) {
            framing.refusal = plainReply(400, "bad-length", "The body's length cannot be read.");
            return framing;
        }
    if (!codings.empty()) {
        if (codings.size() > 1 || !lengths.empty()) {
            framing.refusal = plainReply(400, "bad-framing", "The body's framing can be read two ways.");
            return framing;
        }
        const std::string coding = lowerTrimmed(codings[0]);
        if (coding != "chunked") {
            // A comma means several codings on one line, refused like several header lines; a
            // single coding with another name gets 501.
            const bool bList = coding.find(',') != std::string::npos;
            framing.refusal = bList ? plainReply(400, "bad-framing", "The body's framing can be read two ways.")
                                    : plainReply(501, "unknown-coding", "This transfer coding is not taken.");
            return framing;
        }
        framing.bChunked = true;
        return framing;
    }
    if (!lengths.empty())
        framing.length = std::stoull(lowerTrimmed(lengths[0]));
    return framing;
}

// A reply's bytes as they go out: the status line and headers, then the
// body, written from where it lies (the reply's own, moved here, or a page
// the page cache shares) rather than copied after the head.
struct Outgoing {
    std::string head;
    std::string body;
    std::shared_ptr<const std::string> kept;

    // kept wins over body when both are set, so whoever puts new bytes in the body must also drop
    // the shared page.
    std::string_view bodyBytes() const { return kept ? std::string_view(*kept) : std::string_view(body); }
};

// A reply's bytes. head: only the status line and headers.
Outgoing serialized(HttpReply&& reply, bool bHead, bool bClose) {
    std::string out = "HTTP/1.1 " + std::to_string(reply.status) + " ";
    out += std::string(http::obsolete_reason(http::int_to_status(static_cast<unsigned>(reply.status))));
    out += "\r\n";
    // HTTP gives these statuses no body, so neither a type nor a length is announced, and the body
    // is dropped below even if the reply has one.
    const bool bNoBody = reply.status == 304 || reply.status == 204 || (reply.status >= 100 && reply.status < 200);
    if (!bNoBody) {
        out += "Content-Type: " + reply.contentType + "\r\n";
        out += "Content-Length: " + std::to_string(reply.bodyBytes().size()) + "\r\n";
    }
    out += "X-Content-Type-Options: nosniff\r\n";
    for (const auto& [name, value] : reply.headers) {
        // This function writes these three itself; copying the reply's own would send them twice
        // or contradict bClose and the real length.
        if (strcasecmp(name.c_str(), "Connection") == 0 || strcasecmp(name.c_str(), "Content-Length") == 0 ||
            strcasecmp(name.c_str(), "X-Content-Type-Options") == 0)
            continue;
        out += name + ": " + value + "\r\n";
    }
    if (bClose)
        out += "Connection: close\r\n";
    out += "\r\n";
    Outgoing outgoing{std::move(out), {}, {}};
    // A HEAD reply still announced the length of the full body above; only the bytes are left out.
    // The length had to be taken before these moves empty the reply.
    if (!bHead && !bNoBody) {
        outgoing.body = std::move(reply.body);
        outgoing.kept = std::move(reply.keptBody);
    }
    return outgoing;
}

template <class Stream>
class Connection : public std::enable_shared_from_this<Connection<Stream>> {
public:
    Connection(HttpFront& owner, asio::io_context& given, Stream&& socket, std::shared_ptr<asio::ssl::context> certificate,
               std::string key, std::string address, int port)
        : front(owner), context(given), stream(std::move(socket)), timer(given), tls(std::move(certificate)),
          gateKey(std::move(key)), peerAddress(std::move(address)), peerPort(port) {}

    // Needs a shared_ptr to the connection to exist already, so it cannot be part of the
    // constructor. enrol comes before the coroutine starts because close() hands the id back to
    // the front.
    void begin() {
        auto self = this->shared_from_this();
        std::weak_ptr<Connection> weak = self;
        auto executor = beast::get_lowest_layer(stream).get_executor();
        // The front's callback holds a weak pointer, so being enrolled does not keep a finished
        // connection alive. It posts to the executor so that stopWaiting reads phase on the
        // connection's own thread, whichever thread calls it.
        id = front.enrol([weak, executor] {
            asio::post(executor, [weak] {
                if (auto connection = weak.lock())
                    connection->stopWaiting();
            });
        });
        asio::co_spawn(executor, [self]() { return self->run(); }, asio::detached);
    }

private:
    enum class Phase { Idle, Head, Body, Working, Writing };
    static constexpr bool TLS = !std::is_same_v<Stream, tcp::socket>;

    // Ends a wait for a request or for its head. A request whose body is being read, that is being
    // worked on or whose reply is being written is left to finish; serveOne then closes if the
    // front is stopping.
    void stopWaiting() {
        if (phase == Phase::Idle || phase == Phase::Head)
            cancelIo();
    }

    void cancelIo() {
        beast::error_code ignored;
        beast::get_lowest_layer(stream).cancel(ignored);
    }

    // Starts a deadline in place of the one before. Cancelling the socket is the only way it acts:
    // the pending read or write then ends with an error, and the coroutine goes on from there.
    void arm(int seconds) {
        const unsigned mine = ++generation;
        bExpired = false;
        timer.expires_after(std::chrono::seconds(seconds));
        timer.async_wait([self = this->shared_from_this(), mine](const beast::error_code& error) {
            // A timer that has just run out may have its handler queued already, with no error,
            // when disarm cancels it. The number tells them apart: armed as 5, disarmed to 6, the
            // late handler still carries 5 and does nothing.
            if (!error && mine == self->generation) {
                self->bExpired = true;
                self->cancelIo();
            }
        });
    }

    // Leaves bExpired as it is, so the caller can still ask after disarming whether the time ran
    // out.
    void disarm() {
        ++generation;
        timer.cancel();
    }

    // Writes a reply; false when it could not be written whole in time.
    asio::awaitable<bool> send(Outgoing bytes) {
        // Set first, so that a stop of the front does not cut the reply short.
        phase = Phase::Writing;
        beast::error_code error;
        arm(front.limits.writeTimeoutSeconds);
        const std::string_view body = bytes.bodyBytes();
        // The buffers only point at the head and body. Both live in bytes, a by-value parameter
        // kept in the coroutine's frame, or in the page it shares, until the write is over.
        const std::array<asio::const_buffer, 2> pieces{asio::buffer(bytes.head), asio::buffer(body.data(), body.size())};
        co_await asio::async_write(stream, pieces, asio::redirect_error(asio::use_awaitable, error));
        disarm();
        co_return !error;
    }

    // Refuses the request and closes: the bytes after it cannot be trusted.
    asio::awaitable<void> refuse(const IncomingRequest& request, HttpReply reply) {
        // The service is told first, because serialized empties the reply. A request whose head
        // could not be parsed is reported too, with just its peer and start time filled in.
        front.service.answered(request, reply.status, reply.body.size(), reply.refusal);
        co_await send(serialized(std::move(reply), request.method == "HEAD", true));
    }

    // Holds its own shared_ptr, which keeps the connection alive until the coroutine ends. Both
    // ways out go through close(), so the front gets its id and gate key back once.
    asio::awaitable<void> run() {
        auto self = this->shared_from_this();
        beast::error_code error;
        if constexpr (TLS) {
            arm(front.limits.readTimeoutSeconds);
            co_await stream.async_handshake(asio::ssl::stream_base::server,
                                            asio::redirect_error(asio::use_awaitable, error));
            disarm();
            if (error) {
                close();
                co_return;
            }
        }
        for (int served = 0;; ++served) {
            phase = Phase::Idle;
            if (front.stopping())
                break;
            // Bytes left over from the last read belong to a pipelined request, so there is no
            // idle wait for it. Otherwise the first bytes are awaited under the idle deadline, and
            // the rest of the head gets the read deadline in serveOne.
            if (buffer.size() == 0) {
                arm(front.limits.idleSeconds);
                const std::size_t got = co_await stream.async_read_some(
                    buffer.prepare(4096), asio::redirect_error(asio::use_awaitable, error));
                disarm();
                buffer.commit(got);
                if (error || got == 0)
                    break;
            }
            const bool bMore = co_await serveOne(served);
            if (!bMore)
                break;
        }
        close();
    }

    // The refusal a head that could not be read whole earns, if any.
    std::optional<HttpReply> headFault(const beast::error_code& error) const {
        // Expiry is tested first, because an expired timer and a stopping front both cancel the
        // socket and leave the same error. A stop, or a peer that went away, earns no reply: the
        // connection just closes.
        if (bExpired)
            return plainReply(408, "too-slow", "The request did not arrive within the read time-out.");
        if (front.stopping())
            return std::nullopt;
        if (error == http::error::header_limit) {
            const std::string_view seen(static_cast<const char*>(buffer.data().data()), buffer.size());
            // Tells which limit was hit: if no line end lies within REQUEST_LINE_MAX the request
            // line itself is too long, otherwise the headers after it are.
            const std::size_t lineEnd = seen.find('\n');
            if (lineEnd == std::string_view::npos || lineEnd > ServerLimits::REQUEST_LINE_MAX)
                return plainReply(414, "line-too-long", "The request line is too long.");
            return plainReply(431, "headers-too-large", "The request's headers are too large.");
        }
        if (isParseError(error))
            return plainReply(400, "bad-request", "The request cannot be read.");
        return std::nullopt;
    }

    static bool isParseError(const beast::error_code& error) {
        // Any code of Beast's HTTP category would do for the comparison; bad_method merely names
        // it. The two codes left out mean that the peer closed the connection, not that it sent
        // something malformed.
        return error.category() == http::make_error_code(http::error::bad_method).category() &&
               error != http::error::end_of_stream && error != http::error::partial_message;
    }

    // Fills the request from its parsed head; the refusal it earns, if any.
    std::optional<HttpReply> takeHead(const http::request_parser<http::buffer_body>& parser, IncomingRequest& request,
                                      Framing& framing) const {
        const auto& head = parser.get();
        request.method = std::string(head.method_string());
        request.target = std::string(head.target());
        splitTarget(request);
        int lines = 0;
        for (const auto& field : head) {
            request.headers.emplace_back(std::string(field.name_string()), std::string(field.value()));
            ++lines;
        }
        // Checked again although the parser has a limit: that one covers the whole head, so a long
        // target with few headers can pass it.
        if (request.target.size() > ServerLimits::REQUEST_LINE_MAX)
            return plainReply(414, "line-too-long", "The request line is too long.");
        if (lines > ServerLimits::HEADER_LINES_MAX)
            return plainReply(431, "headers-too-large", "The request has too many headers.");
        framing = framingOf(request);
        return framing.refusal;
    }

    // One request; false when the connection is to close after it.
    asio::awaitable<bool> serveOne(int served) {
        beast::error_code error;
        const ServerLimits& limits = front.limits;
        phase = Phase::Head;
        IncomingRequest request;
        request.peerAddress = peerAddress;
        request.peerPort = peerPort;
        request.start = std::chrono::steady_clock::now();
        http::request_parser<http::buffer_body> parser;
        parser.header_limit(static_cast<std::uint32_t>(ServerLimits::HEADER_BYTES_MAX));
        parser.body_limit(std::numeric_limits<std::uint64_t>::max()); // each path's cap is counted here
        arm(limits.readTimeoutSeconds);
        co_await http::async_read_header(stream, buffer, parser, asio::redirect_error(asio::use_awaitable, error));
        disarm();
        std::optional<HttpReply> refusal;
        Framing framing;
        if (error)
            refusal = headFault(error);
        else
            refusal = takeHead(parser, request, framing);
        const bool bHasBody = framing.bChunked || framing.length > 0;
        HttpAdmission admission;
        if (!error && !refusal) {
            admission = front.service.admit(request);
            // A declared length over the cap is refused before any of the body is read. A chunked
            // body has length 0 here, so it is stopped at once only when the path takes no body;
            // otherwise readForm counts it.
            if (admission.bRefused)
                refusal = admission.refusal;
            else if (bHasBody && (framing.length > admission.bodyMax || admission.bodyMax == 0))
                refusal = plainReply(413, "too-large", "The body is larger than this path takes.");
        }
        if (refusal) {
            co_await refuse(request, std::move(*refusal));
            co_return false;
        }
        // An error that earned no refusal: nothing is written back.
        if (error)
            co_return false;
        const bool bHead = request.method == "HEAD";
        // served counts from 0, so with a limit of 100 the request with served at 99 is the last,
        // and its reply says that the connection closes.
        bool bClose = !parser.get().keep_alive() || served + 1 >= limits.keepAliveRequests || front.stopping();

        std::optional<UploadForm> form;
        if (admission.bForm) {
            form.emplace(admission.formFields);
            // The client may hold the body back until it gets this line, so it goes out before the
            // read deadline of the body starts. A request refused above does not get it.
            if (bHasBody && lowerTrimmed(request.header("Expect")) == "100-continue") {
                const bool bSent = co_await send(Outgoing{"HTTP/1.1 100 Continue\r\n\r\n", {}, {}});
                if (!bSent)
                    co_return false;
            }
            const BodyEnd end = co_await readForm(parser, admission.bodyMax, *form);
            // Whole and FormFault go on to the handler, which gets the form in both cases; Gone
            // closes without a word, as nobody is left to read a reply.
            if (end == BodyEnd::TooLarge)
                refusal = plainReply(413, "too-large", "The body is larger than this path takes.");
            else if (end == BodyEnd::TooSlow)
                refusal = plainReply(408, "too-slow", "The body did not arrive within the read time-out.");
            else if (end == BodyEnd::BadFraming)
                refusal = plainReply(400, "bad-request", "The body's framing cannot be read.");
            else if (end == BodyEnd::Gone)
                co_return false;
            else if (end == BodyEnd::FormFault)
                bClose = true; // the rest was not read
            if (refusal) {
                co_await refuse(request, std::move(*refusal));
                co_return false;
            }
        } else if (!parser.is_done()) {
            bClose = true;
        }

        phase = Phase::Working;
        std::optional<Outgoing> bytes = co_await answer(request, form ? &*form : nullptr, bHead, bClose);
        if (!bytes) {
            HttpReply busy = plainReply(503, "overloaded", "The server is busy; please try again shortly.");
            busy.headers.emplace_back("Retry-After", "5");
            co_await refuse(request, std::move(busy));
            co_return false;
        }
        const bool bSent = co_await send(std::move(*bytes));
        co_return bSent && !bClose;
    }

    enum class BodyEnd { Whole, FormFault, TooLarge, TooSlow, BadFraming, Gone };

    // Reads the body into the form as it arrives, at most cap bytes, within
    // the body's deadline.
    asio::awaitable<BodyEnd> readForm(http::request_parser<http::buffer_body>& parser, std::size_t cap,
                                      UploadForm& form) {
        phase = Phase::Body;
        beast::error_code error;
        MultipartReader reader(parser.get()[http::field::content_type].to_string(), form);
        // One deadline for the whole body: it is not renewed per piece, so a slow trickle of bytes
        // does not extend it.
        arm(front.limits.readTimeoutSeconds);
        std::size_t taken = 0;
        bool bFormOk = true;
        // Filled by the parser before it is read: not cleared first.
        const std::unique_ptr<char[]> piece = std::make_unique_for_overwrite<char[]>(BODY_PIECE);
        BodyEnd end = BodyEnd::Whole;
        while (!parser.is_done()) {
            parser.get().body().data = piece.get();
            parser.get().body().size = BODY_PIECE;
            co_await http::async_read(stream, buffer, parser, asio::redirect_error(asio::use_awaitable, error));
            // The parser reports this when the piece is full and the body goes on; it is the
            // normal end of a round.
            if (error == http::error::need_buffer)
                error = {};
            // The parser leaves the unused room in size: 384 left of 16384 means that 16000 bytes
            // arrived.
            const std::size_t got = BODY_PIECE - parser.get().body().size;
            taken += got;
            // Counted before the piece is fed, so the form gets no byte of a piece that passes the
            // cap. With a cap of 20000, a full piece of 16384 and then 3616 bytes are taken; one
            // byte more ends in TooLarge.
            if (taken > cap) {
                end = BodyEnd::TooLarge;
                break;
            }
            if (bExpired) {
                end = BodyEnd::TooSlow;
                break;
            }
            if (error) {
                end = isParseError(error) ? BodyEnd::BadFraming : BodyEnd::Gone;
                break;
            }
            if (got > 0)
                bFormOk = reader.feed(piece.get(), got);
            if (!bFormOk) {
                end = BodyEnd::FormFault;
                break;
            }
        }
        disarm();
        // The form is closed only when the handler will see it. After a failed feed the reader is
        // not asked to finish, and the form is told of the failure.
        if (end == BodyEnd::Whole || end == BodyEnd::FormFault)
            form.finish(bFormOk && reader.finish());
        co_return end;
    }

    // The handler's reply, made on a worker; empty when no worker took it.
    // Not a coroutine itself: the worker resumes the caller through the
    // completion handler, on the connection's strand, and holds the
    // front's threads to their work until it has.
    auto answer(const IncomingRequest& request, UploadForm* form, bool bHead, bool bClose) {
        HttpFront& owner = front;
        asio::io_context& mine = context;
        return asio::async_initiate<decltype(asio::use_awaitable), void(std::optional<Outgoing>)>(
            [&owner, &mine, &request, form, bHead, bClose](auto handler) {
                using Handler = decltype(handler);
                using Guard = asio::executor_work_guard<asio::io_context::executor_type>;
                // The handler is shared because two paths may need it: the worker's job, or the
                // branch below when the pool takes no job. Just one of them calls it.
                auto shared = std::make_shared<Handler>(std::move(handler));
                // Keeps the context running until the reply is back on it.
                auto work = std::make_shared<Guard>(mine.get_executor());
                const bool bTaken = owner.pool.post([&owner, &request, form, bHead, bClose, shared, work] {
                    HttpReply reply = owner.service.answer(request, form);
                    const std::string acceptEncoding = request.header("Accept-Encoding");
                    if (!bHead && GzipEncoding::wanted(acceptEncoding) && GzipEncoding::compressible(reply.contentType) &&
                        !reply.bodyBytes().empty()) {
                        // Compressed on the worker, so the connection's thread is free meanwhile.
                        // The shared page must then be dropped, since it would be sent in place of
                        // the new body. HEAD is skipped because it sends no body.
                        reply.body = GzipEncoding::compress(reply.keptBody ? *reply.keptBody : reply.body);
                        reply.keptBody.reset();
                        reply.headers.emplace_back("Content-Encoding", "gzip");
                    }
                    // Reports the size after compression, and before serialized moves the body
                    // away. This call is made on the worker, while refuse makes its own on the
                    // connection's thread.
                    owner.service.answered(request, reply.status, reply.bodyBytes().size(), reply.refusal);
                    std::optional<Outgoing> bytes = serialized(std::move(reply), bHead, bClose);
                    auto executor = asio::get_associated_executor(*shared);
                    asio::post(executor, [shared, work, bytes = std::move(bytes)]() mutable {
                        Handler resume = std::move(*shared);
                        std::move(resume)(std::move(bytes));
                    });
                });
                if (!bTaken) {
                    auto executor = asio::get_associated_executor(*shared);
                    // Posted rather than called here, because an asynchronous operation must not
                    // complete inside the call that starts it.
                    asio::post(executor, [shared]() mutable {
                        Handler resume = std::move(*shared);
                        std::move(resume)(std::nullopt);
                    });
                }
            },
            asio::use_awaitable);
    }

    // Disarming also releases the shared_ptr that a pending timer handler holds. Errors are
    // ignored, since the peer may have closed the socket already.
    void close() {
        disarm();
        beast::error_code ignored;
        beast::get_lowest_layer(stream).shutdown(tcp::socket::shutdown_both, ignored);
        beast::get_lowest_layer(stream).close(ignored);
        front.leave(id, gateKey);
    }

    HttpFront& front;
    asio::io_context& context;
    Stream stream;
    asio::steady_timer timer;
    // Null for plain HTTP; otherwise a share in the certificate's context, held by the connection.
    std::shared_ptr<asio::ssl::context> tls;
    std::string gateKey;
    std::string peerAddress;
    int peerPort = 0;
    beast::flat_buffer buffer;
    std::uint64_t id = 0;
    unsigned generation = 0;
    bool bExpired = false;
    // Idle from the start, so a TLS handshake still under way is also cut off when the front
    // stops.
    Phase phase = Phase::Idle;
};

} // namespace

void HttpConnection::start(HttpFront& front, asio::io_context& context, tcp::socket socket,
                           std::shared_ptr<asio::ssl::context> tls, std::string gateKey, std::string peerAddress,
                           int peerPort) {
    // The two branches differ only in the stream type. The local pointer may go once begin()
    // returns, because the coroutine holds its own.
    if (tls) {
        using TlsStream = asio::ssl::stream<tcp::socket>;
        auto connection =
            std::make_shared<Connection<TlsStream>>(front, context, TlsStream(std::move(socket), *tls), tls,
                                                    std::move(gateKey), std::move(peerAddress), peerPort);
        connection->begin();
    } else {
        auto connection = std::make_shared<Connection<tcp::socket>>(
            front, context, std::move(socket), nullptr, std::move(gateKey), std::move(peerAddress), peerPort);
        connection->begin();
    }
}
