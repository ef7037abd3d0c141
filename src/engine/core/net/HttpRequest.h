#pragma once
// One HTTP request to a web server, run on a worker thread of its own so the
// screen that started it keeps running its frames. A request is a GET without
// a body, or a POST whose body is a multipart/form-data form built field by
// field with addField.
//
// Use, on the owner's (main) thread: construct with a host and a path; add
// fields (none for a GET); start once; then read state each frame. At
// HTTP_DONE read response and lines, at HTTP_FAILED read error; the owner may
// then set state back to HTTP_IDLE so it handles each result once.
//
// Threads and ownership: start sets HTTP_RUNNING before the worker exists.
// While the state reads HTTP_RUNNING the worker owns every field but state;
// it writes its texts and lines first and the final state last (release
// order; state is atomic, so reading it is an acquire). The fields live in a
// block shared by the request and its worker: deleting a request whose
// worker is still running is safe (the worker finishes into the shared block
// and frees it), and so is letting go of one without deleting it. The
// worker never touches an engine object and never logs.
//
// Host: a name or address, optionally with a scheme ("https://") and a port
// ("127.0.0.1:8080"); plain names use http. Requests have a connect and an
// overall time-out, and a reply longer than MAX_REPLY bytes fails.
//
// The error texts are English, for the player's eyes: each names the step
// that failed and the system's code, except when the HTTP library is not
// installed, which the text says in plain words with the package to install.
#include <atomic>
#include <memory>
#include <string>
#include <vector>

constexpr int HTTP_IDLE = 0;
constexpr int HTTP_RUNNING = 1;
constexpr int HTTP_FAILED = 2;
constexpr int HTTP_DONE = 3;

class HttpRequest {
    struct Shared;
    // Declared first: the public fields below refer into it.
    std::shared_ptr<Shared> shared;

public:
    static constexpr int MAX_REPLY = 65536;
    // Time-outs in seconds for every request started afterwards.
    static double connectTimeout;
    static double transferTimeout;

    HttpRequest(const std::string& host, const std::string& path);
    HttpRequest(const HttpRequest&) = delete;
    HttpRequest& operator=(const HttpRequest&) = delete;
    // Frees nothing the worker still uses; neither waits for nor stops it.
    virtual ~HttpRequest();

    // Appends one form part. A non-empty fileName makes it a file part, which
    // carries only the file's base name (the text after its last '/' or
    // '\\'). A name or file name holding a double quote, CR or LF would break
    // the form: it is refused (false) and nothing is added; so is a negative
    // length, or a null data pointer with a length above 0. Before start only.
    bool addField(const std::string& name, const void* data, int length, const std::string& fileName);
    // Appends bytes to the body as they are. Before start only.
    void appendBody(const void* data, int length);
    // Closes the form (when there is one) and starts the worker. A second
    // call does nothing.
    void start();

    std::string& error;
    std::string& response;
    std::vector<std::string>& lines;
    std::atomic<int>& state;
    std::string& host;
    std::string& path;
    // The form body; empty when no field was added.
    std::vector<unsigned char>& body;
    int& bodyLength;

private:
    // The worker's body: the whole exchange, ending in HTTP_DONE or HTTP_FAILED.
    static void run(Shared& job);
};
