#pragma once
// What a handler answers, before the HTTP library writes it: the status,
// the body and its type, any further headers, and for a refusal the short
// reason word it is counted and logged under.
#include <string>
#include <utility>
#include <vector>

struct HttpReply {
    int status = 200;
    std::string contentType = "text/plain; charset=windows-1252";
    std::string body;
    std::vector<std::pair<std::string, std::string>> headers;
    std::string refusal;

    static HttpReply refused(int status, std::string reason, std::string body) {
        HttpReply reply;
        reply.status = status;
        reply.refusal = std::move(reason);
        reply.body = std::move(body);
        return reply;
    }
};
