/*
 * Looks up a request's headers and query parameters by name, ignoring case for headers, while a
 * parameter's name must match exactly.
 */
#include "server/http/HttpService.h"

#include <strings.h>

namespace {

// Equal sizes are checked first, so strncasecmp stays within b, which need not end in a NUL.
bool sameName(const std::string& a, std::string_view b) {
    return a.size() == b.size() && strncasecmp(a.data(), b.data(), b.size()) == 0;
}

} // namespace

std::string IncomingRequest::header(std::string_view name) const {
    for (const auto& [key, value] : headers)
        if (sameName(key, name))
            return value;
    // An absent header and an empty one look alike here; hasHeader tells them apart.
    return "";
}

std::vector<std::string> IncomingRequest::headerValues(std::string_view name) const {
    std::vector<std::string> values;
    for (const auto& [key, value] : headers)
        if (sameName(key, name))
            values.push_back(value);
    return values;
}

bool IncomingRequest::hasHeader(std::string_view name) const {
    for (const auto& header : headers)
        if (sameName(header.first, name))
            return true;
    return false;
}

std::string IncomingRequest::param(const std::string& name) const {
    const auto found = params.find(name);
    return found == params.end() ? "" : found->second;
}
