#pragma once
// The store cannot answer now (its database is unreachable, restarting or
// has no free connection within the wait); the request may be tried again
// later. The server answers it with 503 and Retry-After, never with a crash.
#include <stdexcept>
#include <string>

class StoreUnavailable : public std::runtime_error {
public:
    explicit StoreUnavailable(const std::string& why) : std::runtime_error(why) {}
};
