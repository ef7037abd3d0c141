/*
 * Builds a multipart form in memory and carries out one blocking WinInet exchange on a detached
 * thread. The caller's thread fills the shared block through addField and appendBody, start closes
 * the form and hands the block to run, and run works down from session to connection to request
 * and then reads the reply. Results travel back only through that block, with the final state as
 * the signal that they can be read. Once start has set bStarted the body is frozen: addField and
 * appendBody turn further data away.
 */
#include "engine/core/net/HttpRequest.h"

#include "engine/core/objects/Utilities.h"
#include "platform/wininet/WinInet.h"

#include <cstring>
#include <system_error>
#include <thread>

using namespace wininet;

namespace {

// Must stay the same text as the boundary in HEADERS, or the server cannot find the parts. In the
// body each use gets two more dashes in front.
constexpr char BOUNDARY[] = "---------------------------7d33992b80330";
constexpr char HEADERS[] = "Accept: */*\r\n"
                           "Content-Type: multipart/form-data; boundary=---------------------------7d33992b80330\r\n"
                           "Pragma: no-cache\r\n";
// Leaves out the terminating NUL, which must not go out with the headers.
constexpr DWORD HEADERS_LENGTH = sizeof(HEADERS) - 1;
static_assert(HEADERS_LENGTH == 117);
// One less than the 4096 bytes of run's buffer, so a full piece still has room for a NUL at
// buffer[4095].
constexpr DWORD PIECE = 4095;
// Shown in place of a code: the player can do something about this one. The
// library is a package of its own that the game only recommends.
constexpr char NO_LIBRARY[] = "The on-line features need the libcurl4 package.";

// An empty string passes, which is how a plain field without a file name gets through addField.
bool safeInForm(const std::string& text) { return text.find_first_of("\"\r\n") == std::string::npos; }

std::string baseName(const std::string& path) {
    std::size_t slash = path.find_last_of("/\\");
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

struct HttpRequest::Shared {
    std::string error;
    std::string response;
    std::vector<std::string> lines;
    std::atomic<int> state{HTTP_IDLE};
    std::string host;
    std::string path;
    std::vector<unsigned char> body;
    int bodyLength = 0;
    bool bStarted = false;
    // Both time-outs are copied from the static values by start, on the caller's thread, so the
    // worker does not read those while they may be changing.
    DWORD connectTimeoutMs = 0;
    DWORD transferTimeoutMs = 0;
};

double HttpRequest::connectTimeout = 10.0;
double HttpRequest::transferTimeout = 30.0;

// The public members are references into the block, so setting host and path here writes them
// where the worker will read them.
HttpRequest::HttpRequest(const std::string& host_, const std::string& path_)
    : shared(std::make_shared<Shared>()), error(shared->error), response(shared->response), lines(shared->lines),
      state(shared->state), host(shared->host), path(shared->path), body(shared->body),
      bodyLength(shared->bodyLength) {
    host = host_;
    path = path_;
}

HttpRequest::~HttpRequest() {}

bool HttpRequest::addField(const std::string& name, const void* data, int length, const std::string& fileName) {
    if (shared->bStarted || !safeInForm(name) || !safeInForm(fileName) || length < 0 ||
        (data == nullptr && length > 0))
        return false;
    // The leading line break ends the data of the part before it; these two bytes belong to the
    // delimiter, not to that data.
    std::string header = "\r\n--";
    header += BOUNDARY;
    header += "\r\nContent-Disposition: form-data; name=\"" + name + "\"";
    if (!fileName.empty()) {
        header += "; filename=\"" + baseName(fileName) + "\"\r\n";
        header += "Content-Type: application/octet-stream";
    }
    header += "\r\n\r\n";
    appendBody(header.data(), static_cast<int>(header.size()));
    // A length of 0 adds nothing here and leaves a well-formed part with an empty value.
    appendBody(data, length);
    return true;
}

void HttpRequest::appendBody(const void* data, int length) {
    if (shared->bStarted || length <= 0 || data == nullptr)
        return;
    const auto* bytes = static_cast<const unsigned char*>(data);
    body.insert(body.end(), bytes, bytes + length);
    bodyLength = static_cast<int>(body.size());
}

void HttpRequest::start() {
    if (shared->bStarted)
        return;
    // Has to come before bStarted is set, since appendBody ignores calls after that. An empty body
    // stays empty, which run takes as a GET.
    if (!body.empty()) {
        std::string closing = "\r\n--";
        closing += BOUNDARY;
        closing += "--\r\n";
        appendBody(closing.data(), static_cast<int>(closing.size()));
    }
    shared->bStarted = true;
    // Seconds become whole milliseconds: the default 10.0 gives 10000.
    shared->connectTimeoutMs = static_cast<DWORD>(connectTimeout * 1000.0);
    shared->transferTimeoutMs = static_cast<DWORD>(transferTimeout * 1000.0);
    state.store(HTTP_RUNNING, std::memory_order_release);
    try {
        // The thread holds its own shared_ptr by value. Capturing this instead would leave the
        // worker with a dangling pointer once the owner deletes the request.
        std::shared_ptr<Shared> job = shared;
        std::thread([job] { run(*job); }).detach();
    } catch (const std::system_error& e) {
        // No worker exists in this case, so the calling thread may write error itself. bStarted
        // stays set, so this request cannot be started again.
        formatInto(error, "Thread creation failed (error %08x)", static_cast<unsigned>(e.code().value()));
        state.store(HTTP_FAILED, std::memory_order_release);
    }
}

void HttpRequest::run(Shared& job) {
    HINTERNET session = nullptr;
    HINTERNET connection = nullptr;
    HINTERNET request = nullptr;
    std::string error;
    bool bDone = false;

    // Runs every step in order; the first that fails leaves its text.
    [&] {
        session = InternetOpenA("Tovmira", INTERNET_OPEN_TYPE_PRECONFIG, nullptr, nullptr, 0);
        if (session == nullptr) {
            const DWORD code = GetLastError();
            if (code == ERROR_MOD_NOT_FOUND)
                error = NO_LIBRARY;
            else
                formatInto(error, "Could not open internet session (error %08x)", code);
            return;
        }
        InternetSetOptionA(session, INTERNET_OPTION_CONNECT_TIMEOUT, &job.connectTimeoutMs, sizeof(DWORD));
        InternetSetOptionA(session, INTERNET_OPTION_RECEIVE_TIMEOUT, &job.transferTimeoutMs, sizeof(DWORD));
        connection = InternetConnectA(session, job.host.c_str(), INTERNET_INVALID_PORT_NUMBER, nullptr, nullptr,
                                      INTERNET_SERVICE_HTTP, 0, 1);
        if (connection == nullptr) {
            formatInto(error, "Could not connect (error %08x)", GetLastError());
            return;
        }
        bool bPost = !job.body.empty();
        request = HttpOpenRequestA(connection, bPost ? "POST" : "GET", job.path.c_str(), nullptr, nullptr, nullptr,
                                   INTERNET_FLAG_RELOAD | INTERNET_FLAG_NO_CACHE_WRITE, 1);
        if (request == nullptr) {
            formatInto(error, "Could not open request (error %08x)", GetLastError());
            return;
        }
        if (!HttpSendRequestA(request, HEADERS, HEADERS_LENGTH, bPost ? job.body.data() : nullptr,
                              bPost ? static_cast<DWORD>(job.body.size()) : 0)) {
            formatInto(error, "Could not send request (error %08x)", GetLastError());
            return;
        }
        char buffer[PIECE + 1];
        DWORD length = PIECE;
        if (!HttpQueryInfoA(request, HTTP_QUERY_STATUS_CODE, buffer, &length, nullptr)) {
            formatInto(error, "Could not query HTTP status code (error %08x)", GetLastError());
            return;
        }
        // The length comes back without the terminator: "200" gives 3, so the NUL goes to
        // buffer[3]. The cap keeps the index inside the buffer.
        buffer[length < PIECE ? length : PIECE] = 0;
        int status = toInt(buffer);
        if (status < 200 || status > 299) {
            formatInto(error, "Failed with HTTP status code %d", status);
            return;
        }
        for (;;) {
            DWORD read = 0;
            if (!InternetReadFile(request, buffer, PIECE, &read)) {
                formatInto(error, "Failed with HTTP status code %d", status);
                return;
            }
            if (read == 0)
                break;
            buffer[read] = 0;
            job.response += buffer;  // up to the piece's first NUL byte
            // Checked after the append, so response can pass the limit by up to one piece before
            // the request fails. Exactly 65536 bytes are still accepted.
            if (job.response.size() > static_cast<std::size_t>(MAX_REPLY)) {
                formatInto(error, "Reply too long (more than %d bytes)", MAX_REPLY);
                return;
            }
        }
        // popLine uses up this copy, so response keeps the whole text.
        std::string rest = job.response;
        while (!rest.empty())
            job.lines.push_back(popLine(rest));
        bDone = true;
    }();

    // Reached after success and failure alike, since a return above leaves only the lambda.
    // Handles of steps that never ran are still null, and the rest are closed in the reverse order
    // of opening.
    if (request != nullptr)
        InternetCloseHandle(request);
    if (connection != nullptr)
        InternetCloseHandle(connection);
    if (session != nullptr)
        InternetCloseHandle(session);
    if (!bDone)
        job.error = error;
    // Must stay the last write to the block: the release order makes the texts and lines visible
    // to a thread that reads the final state.
    job.state.store(bDone ? HTTP_DONE : HTTP_FAILED, std::memory_order_release);
}
