#pragma once
// What the pages read of a GET request, apart from the HTTP library: its
// parameters and the headers that choose the language and ask whether the
// client's copy is still good.
#include <map>
#include <string>

struct PageRequest {
    std::multimap<std::string, std::string> params;
    std::string acceptLanguage;
    std::string ifNoneMatch;
    std::string ifModifiedSince;
};
