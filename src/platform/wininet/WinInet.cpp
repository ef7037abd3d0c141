/*
 * Runs simple HTTP exchanges through libcurl's easy interface, which is loaded at run time.
 * Handles are tagged heap objects that point to their parent, request to connection to session,
 * and sending follows those pointers, so parents must still be open then. The send call performs
 * the whole transfer on the calling thread while callbacks store status and body in the request;
 * the query and read calls then only copy from it. Failure codes are kept per thread, while the
 * loaded function table and the exit guard are shared by all threads.
 */
#include "platform/wininet/WinInet.h"

#include <curl/curl.h>
#include <dlfcn.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>

namespace wininet {
namespace {

// Successful calls leave this untouched, so it is meaningful only right after a failure.
thread_local DWORD lastError = 0;

// More than any caller reads: the rest of a longer reply is dropped and the
// read that reaches the cut fails.
constexpr std::size_t MAX_BUFFERED_REPLY = 1u << 20;
// A session that is never closed delays the exit by this full time, even with no transfer running.
constexpr auto EXIT_WAIT = std::chrono::seconds(2);

enum class Kind { Session, Connection, Request };

// There is no virtual destructor, so a handle must be deleted through its real type. A void* made
// from a derived pointer is read back as Handle*, which needs Handle to stay the first base.
struct Handle {
    explicit Handle(Kind k) : kind(k) {}
    Kind kind;
};

struct Session : Handle {
    Session() : Handle(Kind::Session) {}
    std::string agent;
    // Zero in either time-out means not set, and libcurl's default applies.
    long connectTimeoutMs = 0;
    long transferTimeoutMs = 0;
};

struct Connection : Handle {
    Connection() : Handle(Kind::Connection) {}
    // Not owned: closing the connection leaves the session open.
    Session* session = nullptr;
    std::string host;
    INTERNET_PORT port = 0;
};

struct Request : Handle {
    Request() : Handle(Kind::Request) {}
    Connection* connection = nullptr;
    std::string verb;
    std::string objectName;
    bool bSent = false;
    // Empty until a status line arrives, which is also how a failed send tells a cut reply from no
    // reply at all.
    std::string statusText;
    std::string reply;
    // Bytes of the reply already handed out; it never passes reply.size().
    std::size_t readOffset = 0;
    // Differs from CURLE_OK only when the transfer failed after its status line had arrived.
    CURLcode transferResult = CURLE_OK;
};

// Aborts the transfers still running when the process exits and waits a
// bounded time for their sessions to close. Built right after the library's
// global set-up, so it is torn down before the library's own exit handlers run.
struct ExitGuard {
    // Counts sessions, not transfers: a worker shows it has left the library by closing its
    // session.
    std::atomic<int> openSessions{0};
    std::atomic<bool> bAbort{false};
    ~ExitGuard() {
        // The flag must be set before the wait. Running transfers see it in onProgress and return
        // to their threads, which can then close their sessions and bring the count down.
        bAbort.store(true);
        auto until = std::chrono::steady_clock::now() + EXIT_WAIT;
        while (openSessions.load() > 0 && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
};

// Null until the library is open. An existing session implies that it is set, so the session calls
// use it unchecked.
ExitGuard* exitGuard = nullptr;

// libcurl with its TLS, crypto and Kerberos libraries is loaded with the
// first session, not at start: most runs never make a request, and the
// program starts sooner and smaller without them. Once open, the library
// stays loaded; a library that could not be opened is looked for again at
// the next session.
struct CurlLibrary {
    CURLcode (*global_init)(long flags) = nullptr;
    CURL* (*easy_init)() = nullptr;
    CURLcode (*easy_setopt)(CURL* curl, CURLoption option, ...) = nullptr;
    CURLcode (*easy_perform)(CURL* curl) = nullptr;
    void (*easy_cleanup)(CURL* curl) = nullptr;
    curl_slist* (*slist_append)(curl_slist* list, const char* text) = nullptr;
    void (*slist_free_all)(curl_slist* list) = nullptr;
};
CurlLibrary curlLibrary;

// Guards the fields below and the opening of the library.
std::mutex libraryMutex;
std::string libraryFile = "libcurl.so.4";
bool bLibraryOpen = false;
CURLcode globalInitResult = CURLE_OK;

// F is deduced from the table field, so the cast always matches the signature declared there.
template <typename F> bool bind(void* library, const char* name, F& function) {
    function = reinterpret_cast<F>(dlsym(library, name));
    return function != nullptr;
}

bool loadCurl() {
    // An empty name would open the program itself.
    if (libraryFile.empty())
        return false;
    // RTLD_NOW makes unresolved symbols fail here instead of in the middle of a transfer, and
    // RTLD_LOCAL keeps the library's symbols out of the program's global scope.
    void* library = dlopen(libraryFile.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr)
        return false;
    CurlLibrary& c = curlLibrary;
    if (bind(library, "curl_global_init", c.global_init) && bind(library, "curl_easy_init", c.easy_init) &&
        bind(library, "curl_easy_setopt", c.easy_setopt) && bind(library, "curl_easy_perform", c.easy_perform) &&
        bind(library, "curl_easy_cleanup", c.easy_cleanup) && bind(library, "curl_slist_append", c.slist_append) &&
        bind(library, "curl_slist_free_all", c.slist_free_all))
        return true;
    // Some pointers may already be bound and would dangle after dlclose, so the whole table is
    // reset.
    c = CurlLibrary{};
    dlclose(library);
    return false;
}

// True when the library is open and set up; otherwise false with the code
// for GetLastError.
bool globalInit(DWORD& error) {
    // Held across loading and set-up, so two threads opening their first sessions together
    // initialise libcurl once.
    std::lock_guard<std::mutex> lock(libraryMutex);
    if (!bLibraryOpen) {
        if (!loadCurl()) {
            error = ERROR_MOD_NOT_FOUND;
            return false;
        }
        // Set before the set-up result is known: a failed global_init is not repeated, and its
        // stored code is returned to each later session.
        bLibraryOpen = true;
        globalInitResult = curlLibrary.global_init(CURL_GLOBAL_DEFAULT);
        static ExitGuard guard;
        exitGuard = &guard;
    }
    error = static_cast<DWORD>(globalInitResult);
    return globalInitResult == CURLE_OK;
}

BOOL fail(DWORD code) {
    lastError = code;
    return FALSE;
}

// Gives null for a null handle and for one of another kind, so callers need a single check. The
// tag is read from the object itself, so the handle must not have been closed.
template <typename T>
T* as(HINTERNET h, Kind kind) {
    auto* handle = static_cast<Handle*>(h);
    if (handle == nullptr || handle->kind != kind)
        return nullptr;
    return static_cast<T*>(handle);
}

std::size_t onBody(char* data, std::size_t size, std::size_t count, void* user) {
    auto* request = static_cast<Request*>(user);
    std::size_t n = size * count;
    // A chunk that would cross the limit is dropped whole. With 1,048,000 bytes held, 1,000 more
    // would make 1,049,000, above 1,048,576, so none of them is kept; filling the buffer exactly
    // is allowed.
    if (request->reply.size() + n > MAX_BUFFERED_REPLY)
        return 0;  // ends the transfer with CURLE_WRITE_ERROR
    request->reply.append(data, n);
    return n;
}

// Keeps the status code text of the last status line ("HTTP/1.1 404 Not Found").
std::size_t onHeader(char* data, std::size_t size, std::size_t count, void* user) {
    auto* request = static_cast<Request*>(user);
    std::size_t n = size * count;
    std::string line(data, n);
    // libcurl passes one header line per call. An interim reply such as 100 Continue has its own
    // status line, which the final one overwrites.
    if (line.compare(0, 5, "HTTP/") == 0) {
        std::size_t from = line.find(' ');
        if (from == std::string::npos) {
            request->statusText.clear();
        } else {
            // In "HTTP/1.1 404 Not Found" the first space is at 8 and the next at 12, so 12 - 8 -
            // 1 = 3 characters from 9 give "404". Without a reason phrase, the line end stops the
            // search.
            std::size_t to = line.find_first_of(" \r\n", from + 1);
            request->statusText = line.substr(from + 1, to == std::string::npos ? std::string::npos : to - from - 1);
        }
    }
    return n;
}

// A nonzero return makes libcurl abort the transfer. It is also called about once a second while
// no data moves, so a stalled transfer notices the exit too.
int onProgress(void*, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    return exitGuard != nullptr && exitGuard->bAbort.load() ? 1 : 0;
}

std::string buildUrl(const Connection& c, const std::string& objectName) {
    std::string url = c.host.find("://") == std::string::npos ? "http://" + c.host : c.host;
    // Port 0 adds nothing, which lets the host text carry its own: "box:8080" with port 0 and
    // object "status" ends in "box:8080/status". A host that includes a port must be used with
    // port 0, or the URL would hold two.
    if (c.port != INTERNET_INVALID_PORT_NUMBER)
        url += ":" + std::to_string(c.port);
    if (objectName.empty() || objectName[0] != '/')
        url += '/';
    return url + objectName;
}

}  // namespace

DWORD GetLastError() { return lastError; }

void setCurlLibraryFile(const char* fileName) {
    // Shares the lock with globalInit, so the name cannot change while the library is being
    // opened.
    std::lock_guard<std::mutex> lock(libraryMutex);
    libraryFile = fileName != nullptr ? fileName : "";
}

HINTERNET InternetOpenA(const char* agent, DWORD, const char*, const char*, DWORD) {
    DWORD error = 0;
    if (!globalInit(error)) {
        lastError = error;
        return nullptr;
    }
    auto* session = new Session;
    session->agent = agent != nullptr ? agent : "";
    // Paired with the decrement in InternetCloseHandle; globalInit has set exitGuard by now.
    exitGuard->openSessions.fetch_add(1);
    return session;
}

HINTERNET InternetConnectA(HINTERNET h, const char* serverName, INTERNET_PORT port, const char*, const char*,
                           DWORD service, DWORD, DWORD_PTR) {
    auto* session = as<Session>(h, Kind::Session);
    if (session == nullptr) {
        fail(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    if (serverName == nullptr || *serverName == 0 || service != INTERNET_SERVICE_HTTP) {
        fail(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    auto* connection = new Connection;
    connection->session = session;
    connection->host = serverName;
    connection->port = port;
    return connection;
}

HINTERNET HttpOpenRequestA(HINTERNET h, const char* verb, const char* objectName, const char*, const char*,
                           const char**, DWORD, DWORD_PTR) {
    auto* connection = as<Connection>(h, Kind::Connection);
    if (connection == nullptr) {
        fail(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    auto* request = new Request;
    request->connection = connection;
    request->verb = verb != nullptr ? verb : "GET";
    request->objectName = objectName != nullptr ? objectName : "/";
    return request;
}

BOOL HttpSendRequestA(HINTERNET h, const char* headers, DWORD headersLength, const void* optional,
                      DWORD optionalLength) {
    auto* request = as<Request>(h, Kind::Request);
    if (request == nullptr)
        return fail(ERROR_INVALID_HANDLE);
    if (request->bSent)
        return fail(ERROR_INTERNET_INCORRECT_HANDLE_STATE);
    // Set before the transfer, so even a failed send uses up the request. A retry needs a new
    // request handle, and two replies can never mix in one buffer.
    request->bSent = true;
    const Connection& connection = *request->connection;
    const Session& session = *connection.session;

    CURL* curl = curlLibrary.easy_init();
    if (curl == nullptr)
        return fail(ERROR_NOT_ENOUGH_MEMORY);

    // The caller's header block, one line per entry; the empty Expect line
    // keeps libcurl from adding one of its own to a body.
    curl_slist* list = nullptr;
    // Exactly headersLength bytes are taken and no terminator is looked for, so it must be the
    // real length.
    std::string block = headers != nullptr ? std::string(headers, headersLength) : std::string();
    std::size_t at = 0;
    // For "A: 1\r\nB: 2\r\n" the first break is at 4, giving "A: 1" and at = 6; the second is at
    // 10, giving "B: 2" and at = 12, the size. A last line without a break runs to the end of the
    // block.
    while (at < block.size()) {
        std::size_t end = block.find("\r\n", at);
        if (end == std::string::npos)
            end = block.size();
        // Empty lines are skipped. slist_append copies the text, so the temporary string may go at
        // once.
        if (end > at)
            list = curlLibrary.slist_append(list, block.substr(at, end - at).c_str());
        at = end + 2;
    }
    list = curlLibrary.slist_append(list, "Expect:");

    std::string url = buildUrl(connection, request->objectName);
    curlLibrary.easy_setopt(curl, CURLOPT_URL, url.c_str());
    // The host text can bring its own scheme, so libcurl is told to refuse others, such as ftp.
    curlLibrary.easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    curlLibrary.easy_setopt(curl, CURLOPT_HTTP_VERSION, static_cast<long>(CURL_HTTP_VERSION_1_1));
    curlLibrary.easy_setopt(curl, CURLOPT_USERAGENT, session.agent.c_str());
    // libcurl keeps this pointer rather than a copy, so the list is freed only after the transfer.
    curlLibrary.easy_setopt(curl, CURLOPT_HTTPHEADER, list);
    // Keeps libcurl from using signals for time-outs, which would not work with transfers on
    // several threads.
    curlLibrary.easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curlLibrary.easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 0L);
    if (session.connectTimeoutMs > 0)
        curlLibrary.easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, session.connectTimeoutMs);
    if (session.transferTimeoutMs > 0)
        curlLibrary.easy_setopt(curl, CURLOPT_TIMEOUT_MS, session.transferTimeoutMs);
    curlLibrary.easy_setopt(curl, CURLOPT_WRITEFUNCTION, onBody);
    curlLibrary.easy_setopt(curl, CURLOPT_WRITEDATA, request);
    curlLibrary.easy_setopt(curl, CURLOPT_HEADERFUNCTION, onHeader);
    curlLibrary.easy_setopt(curl, CURLOPT_HEADERDATA, request);
    curlLibrary.easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, onProgress);
    // Progress is off by default; without this line onProgress would never run and an exit could
    // not abort the transfer.
    curlLibrary.easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
    // The match is exact: any other verb goes out as a GET, without the optional data.
    if (request->verb == "POST") {
        curlLibrary.easy_setopt(curl, CURLOPT_POST, 1L);
        // The body is not copied, so the caller's buffer must last until easy_perform returns. The
        // explicit size lets it contain zero bytes.
        curlLibrary.easy_setopt(curl, CURLOPT_POSTFIELDS, optional != nullptr ? optional : "");
        curlLibrary.easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE,
                         static_cast<curl_off_t>(optional != nullptr ? optionalLength : 0));
    } else {
        curlLibrary.easy_setopt(curl, CURLOPT_HTTPGET, 1L);
    }

    CURLcode result = curlLibrary.easy_perform(curl);
    curlLibrary.easy_cleanup(curl);
    curlLibrary.slist_free_all(list);

    // Only the transfer is judged here: a 404 or 500 reply also returns TRUE, and callers must
    // query the status.
    if (result == CURLE_OK)
        return TRUE;
    if (!request->statusText.empty()) {
        // The status arrived: the exchange counts as sent, the body reader
        // reports the cut.
        request->transferResult = result;
        return TRUE;
    }
    return fail(static_cast<DWORD>(result));
}

BOOL HttpQueryInfoA(HINTERNET h, DWORD infoLevel, void* buffer, DWORD* bufferLength, DWORD*) {
    auto* request = as<Request>(h, Kind::Request);
    if (request == nullptr)
        return fail(ERROR_INVALID_HANDLE);
    if (infoLevel != HTTP_QUERY_STATUS_CODE || buffer == nullptr || bufferLength == nullptr)
        return fail(ERROR_INVALID_PARAMETER);
    if (!request->bSent || request->statusText.empty())
        return fail(ERROR_HTTP_HEADER_NOT_FOUND);
    const std::string& text = request->statusText;
    // The terminator needs room too: "404" takes 4 bytes. A length of 3 fails and is changed to 4,
    // while success reports 3.
    if (text.size() + 1 > *bufferLength) {
        *bufferLength = static_cast<DWORD>(text.size() + 1);
        return fail(ERROR_INSUFFICIENT_BUFFER);
    }
    std::memcpy(buffer, text.c_str(), text.size() + 1);
    *bufferLength = static_cast<DWORD>(text.size());
    return TRUE;
}

BOOL InternetReadFile(HINTERNET h, void* buffer, DWORD toRead, DWORD* read) {
    auto* request = as<Request>(h, Kind::Request);
    if (request == nullptr || read == nullptr)
        return fail(ERROR_INVALID_HANDLE);
    *read = 0;
    if (!request->bSent)
        return fail(ERROR_INTERNET_INCORRECT_HANDLE_STATE);
    std::size_t left = request->reply.size() - request->readOffset;
    // A stored transfer error surfaces only after the bytes that arrived have been read. This
    // comes before the buffer check, so a null buffer is accepted at the end.
    if (left == 0) {
        if (request->transferResult != CURLE_OK)
            return fail(static_cast<DWORD>(request->transferResult));
        return TRUE;
    }
    if (buffer == nullptr)
        return fail(ERROR_INVALID_PARAMETER);
    // A 10-byte reply read 4 bytes at a time gives 4, 4, 2 and then 0.
    std::size_t n = left < toRead ? left : toRead;
    std::memcpy(buffer, request->reply.data() + request->readOffset, n);
    request->readOffset += n;
    *read = static_cast<DWORD>(n);
    return TRUE;
}

BOOL InternetSetOptionA(HINTERNET h, DWORD option, const void* buffer, DWORD length) {
    auto* session = as<Session>(h, Kind::Session);
    if (session == nullptr)
        return fail(ERROR_INVALID_HANDLE);
    if (buffer == nullptr || length != sizeof(DWORD))
        return fail(ERROR_INVALID_PARAMETER);
    // Copied out because the caller's pointer may not be aligned for a DWORD. The session's values
    // are read at send time, so a change also affects requests already opened but not yet sent.
    DWORD value;
    std::memcpy(&value, buffer, sizeof value);
    if (option == INTERNET_OPTION_CONNECT_TIMEOUT)
        session->connectTimeoutMs = static_cast<long>(value);
    else if (option == INTERNET_OPTION_RECEIVE_TIMEOUT)
        session->transferTimeoutMs = static_cast<long>(value);
    else
        return fail(ERROR_INVALID_PARAMETER);
    return TRUE;
}

BOOL InternetCloseHandle(HINTERNET h) {
    auto* handle = static_cast<Handle*>(h);
    if (handle == nullptr)
        return fail(ERROR_INVALID_HANDLE);
    // Each case deletes through the type the handle was created with. Closing a parent does not
    // close its children; each needs its own call.
    switch (handle->kind) {
    case Kind::Session:
        delete static_cast<Session*>(handle);
        // Counted down after the delete, so the exit wait cannot end while this session is still
        // being destroyed.
        exitGuard->openSessions.fetch_sub(1);
        break;
    case Kind::Connection:
        delete static_cast<Connection*>(handle);
        break;
    case Kind::Request:
        delete static_cast<Request*>(handle);
        break;
    }
    return TRUE;
}

}  // namespace wininet
