#pragma once
// The store cannot answer now: its database is unreachable or restarting,
// or no connection to it came free in time. The request may be tried again
// later, so the server answers it with 503 and Retry-After.
#include "server/store/Store.h"

class StoreUnavailable : public StoreError {
public:
    using StoreError::StoreError;
};
