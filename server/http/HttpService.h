#pragma once
// What the HTTP front asks of the server for each request, and what it
// gives it. The front reads and checks the framing; the service judges a
// request by its head (admit, on a connection's thread: it must not wait),
// answers it (answer, on a worker: it may wait on the store), and hears of
// every reply written, the front's own refusals too (answered).
#include "server/http/HttpReply.h"
#include "server/http/UploadForm.h"

#include <chrono>
#include <cstddef>
#include <map>
#include <span>
#include <string>
#include <utility>
#include <vector>

struct IncomingRequest {
    // "-" until the request line has been read.
    std::string method = "-";
    std::string target = "-";
    std::string path = "-";
    // The query's parameters, decoded.
    std::multimap<std::string, std::string> params;
    // Every header as sent, names as given.
    std::vector<std::pair<std::string, std::string>> headers;
    std::string peerAddress;
    int peerPort = 0;
    std::chrono::steady_clock::time_point start;

    // The first value of the header, or empty.
    std::string header(std::string_view name) const;
    std::vector<std::string> headerValues(std::string_view name) const;
    bool hasHeader(std::string_view name) const;
    std::string param(const std::string& name) const;
};

struct HttpAdmission {
    bool bRefused = false;
    HttpReply refusal;
    // The body's cap, and the form's fields when the path takes a form.
    std::size_t bodyMax = 0;
    bool bForm = false;
    std::span<const FormField> formFields;
};

class HttpService {
public:
    virtual ~HttpService() = default;
    virtual HttpAdmission admit(const IncomingRequest& request) = 0;
    // form: the body read as a form when the path takes one (its fault set
    // when it could not be read whole), else null.
    virtual HttpReply answer(const IncomingRequest& request, UploadForm* form) = 0;
    virtual void answered(const IncomingRequest& request, int status, std::size_t bytes, const std::string& refusal) = 0;
    // The key a connection from this peer is counted under for the cap per
    // client, or empty when the peer is not capped (a trusted proxy carries
    // many clients).
    virtual std::string connectionKey(const std::string& peerAddress) = 0;
};
