#pragma once
// Replies compressed with gzip for a client that asks for it: text, JSON,
// XML and SVG; pictures are compressed already.
#include <string>

class GzipEncoding {
public:
    // True when an Accept-Encoding header takes gzip (and does not refuse it with q=0).
    static bool wanted(const std::string& acceptEncoding);
    static bool compressible(const std::string& contentType);
    static std::string compress(const std::string& body);
};
