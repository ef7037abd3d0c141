#pragma once
// What every handler of a request is given besides the request itself:
// the store, the metrics, the row tag key, the server's clock for this
// request, the client's address as the server judged it, and the language
// the request names in its ?lang= query (empty when it names none).
#include "server/http/ClientAddress.h"

#include <cstdint>
#include <string>

class Metrics;
class Store;

struct HandlerContext {
    Store& store;
    Metrics& metrics;
    std::uint32_t tagKey;
    std::int64_t now; // seconds since 1970, UTC
    IpAddress client;
    std::string language;
};
