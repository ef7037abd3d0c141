#pragma once
// The HTTP client calls the engine makes, in the shape of the Windows
// Internet API, carried out by libcurl. Only the calls, options and flags the
// engine uses are here. libcurl is opened with the first session; when it
// cannot be opened (the library is not installed, or lacks a call used here),
// InternetOpenA fails with ERROR_MOD_NOT_FOUND, and the next session tries
// again, so installing it while the program runs is enough.
//
// How this layer behaves:
// - A session (InternetOpenA) holds the user agent and the time-outs; a
//   connection (InternetConnectA) holds the host, which may carry a scheme
//   ("https://") and a port ("127.0.0.1:8080"); nothing is sent before
//   HttpSendRequestA, which performs the whole exchange and keeps the reply
//   body for InternetReadFile. Only http and https are spoken; certificates
//   are checked; redirects are not followed (a 3xx status is the answer).
// - The headers passed to HttpSendRequestA are sent as given, plus the Host,
//   User-Agent and (for a body) Content-Length lines; nothing else is added.
// - Failures return null or FALSE and leave a code for GetLastError on the
//   calling thread: libcurl's result codes for transfer failures, the
//   ERROR_ constants below for the layer's own.
// - A reply cut off after its status line still lets HttpSendRequestA
//   succeed; InternetReadFile hands out the bytes that arrived and then fails.
// - Every call may run on any thread; one handle is used by one thread.
// - At process exit, transfers still running are aborted and the exit waits
//   a bounded time for their sessions to close, so no worker is left inside
//   the library while it is torn down.
#include "platform/win32/WinTypes.h"

#include <cstdint>

namespace wininet {

using HINTERNET = void*;
using INTERNET_PORT = WORD;
using DWORD_PTR = std::uintptr_t;

constexpr DWORD INTERNET_OPEN_TYPE_PRECONFIG = 0;
constexpr INTERNET_PORT INTERNET_INVALID_PORT_NUMBER = 0;
constexpr DWORD INTERNET_SERVICE_HTTP = 3;
constexpr DWORD INTERNET_FLAG_RELOAD = 0x80000000u;
constexpr DWORD INTERNET_FLAG_NO_CACHE_WRITE = 0x04000000u;
constexpr DWORD HTTP_QUERY_STATUS_CODE = 19;

// Time-outs in milliseconds, set on a session. Here the receive time-out
// bounds the whole exchange, from connecting to the last byte.
constexpr DWORD INTERNET_OPTION_CONNECT_TIMEOUT = 2;
constexpr DWORD INTERNET_OPTION_RECEIVE_TIMEOUT = 6;

constexpr DWORD ERROR_INVALID_HANDLE = 6;
constexpr DWORD ERROR_NOT_ENOUGH_MEMORY = 8;
constexpr DWORD ERROR_INVALID_PARAMETER = 87;
constexpr DWORD ERROR_INSUFFICIENT_BUFFER = 122;
constexpr DWORD ERROR_MOD_NOT_FOUND = 126;
constexpr DWORD ERROR_INTERNET_INVALID_URL = 12005;
constexpr DWORD ERROR_INTERNET_INCORRECT_HANDLE_STATE = 12019;
constexpr DWORD ERROR_HTTP_HEADER_NOT_FOUND = 12150;

HINTERNET InternetOpenA(const char* agent, DWORD accessType, const char* proxy, const char* proxyBypass,
                        DWORD flags);
HINTERNET InternetConnectA(HINTERNET session, const char* serverName, INTERNET_PORT port, const char* userName,
                           const char* password, DWORD service, DWORD flags, DWORD_PTR context);
HINTERNET HttpOpenRequestA(HINTERNET connection, const char* verb, const char* objectName, const char* version,
                           const char* referrer, const char** acceptTypes, DWORD flags, DWORD_PTR context);
BOOL HttpSendRequestA(HINTERNET request, const char* headers, DWORD headersLength, const void* optional,
                      DWORD optionalLength);
// HTTP_QUERY_STATUS_CODE: the status code as the server wrote it, as text.
// bufferLength holds the buffer size on entry and the text length (without
// terminator) on return.
BOOL HttpQueryInfoA(HINTERNET request, DWORD infoLevel, void* buffer, DWORD* bufferLength, DWORD* index);
// Reads up to toRead bytes of the reply; TRUE with *read 0 at its end.
BOOL InternetReadFile(HINTERNET request, void* buffer, DWORD toRead, DWORD* read);
BOOL InternetSetOptionA(HINTERNET session, DWORD option, const void* buffer, DWORD length);
BOOL InternetCloseHandle(HINTERNET handle);

// The last failure code of this layer on the calling thread.
DWORD GetLastError();

// The file the HTTP library is opened from ("libcurl.so.4", looked up as the
// dynamic loader looks up libraries). Tests name a file that does not exist
// to run the program as it runs without the library. It counts for the
// sessions opened after it until the library has been opened once.
void setCurlLibraryFile(const char* fileName);

}  // namespace wininet
