#pragma once
// What a handler answers, before the HTTP library writes it: the status,
// the body and its type, any further headers, and for a refusal the short
// reason word it is counted and logged under.
//
// A body kept by a cache (PageCache) is shared with it rather than copied:
// keptBody is then the body and body is empty; bodyBytes() reads either.
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

struct HttpReply {
    HttpReply() = default;
    HttpReply(int status, std::string contentType, std::string body,
              std::vector<std::pair<std::string, std::string>> headers, std::string refusal)
        : status(status), contentType(std::move(contentType)), body(std::move(body)), headers(std::move(headers)),
          refusal(std::move(refusal)) {}

    int status = 200;
    std::string contentType = "text/plain; charset=windows-1252";
    std::string body;
    std::vector<std::pair<std::string, std::string>> headers;
    std::string refusal;
    std::shared_ptr<const std::string> keptBody;

    std::string_view bodyBytes() const { return keptBody ? std::string_view(*keptBody) : std::string_view(body); }

    static HttpReply refused(int status, std::string reason, std::string body) {
        HttpReply reply;
        reply.status = status;
        reply.refusal = std::move(reason);
        reply.body = std::move(body);
        return reply;
    }
};
