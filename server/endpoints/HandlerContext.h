#pragma once
// What every handler of a request is given besides the request itself:
// the store, the metrics, the row tag key, the server's clock for this
// request, and the client's address as the server judged it.
#include "server/http/ClientAddress.h"

#include <cstdint>

class Metrics;
class Store;

struct HandlerContext {
    Store& store;
    Metrics& metrics;
    std::uint32_t tagKey;
    std::int64_t now; // seconds since 1970, UTC
    IpAddress client;
};
