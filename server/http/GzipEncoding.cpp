/*
 * Decides from the client's header and the reply's type whether gzip fits, and compresses a body
 * held whole in memory. Both tests lower-case their input first, so the case of a name does not
 * matter.
 */
#include "server/http/GzipEncoding.h"

#include <algorithm>
#include <cctype>
#include <zlib.h>

namespace {

std::string lower(const std::string& text) {
    std::string out = text;
    for (char& c : out)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

} // namespace

bool GzipEncoding::wanted(const std::string& acceptEncoding) {
    const std::string text = lower(acceptEncoding);
    std::size_t at = 0;
    while (at < text.size()) {
        std::size_t end = text.find(',', at);
        if (end == std::string::npos)
            end = text.size();
        std::string item = text.substr(at, end - at);
        at = end + 1;
        // In "br, GZIP;q=0.5" the second item gives the name "gzip" here and the rest "q=0.5"
        // below, so gzip is taken.
        std::string name = item.substr(0, item.find(';'));
        name.erase(0, name.find_first_not_of(" \t"));
        name.erase(name.find_last_not_of(" \t") + 1);
        if (name != "gzip")
            continue;
        std::string rest = item.find(';') == std::string::npos ? "" : item.substr(item.find(';') + 1);
        rest.erase(std::remove_if(rest.begin(), rest.end(), [](char c) { return c == ' ' || c == '\t'; }), rest.end());
        // The first gzip entry settles the answer; one without a weight counts as a yes.
        return !(rest == "q=0" || rest == "q=0.0" || rest == "q=0.00" || rest == "q=0.000");
    }
    return false;
}

bool GzipEncoding::compressible(const std::string& contentType) {
    // Parameters are cut off first: "text/html; charset=utf-8" is judged as "text/html".
    const std::string type = lower(contentType.substr(0, contentType.find(';')));
    return type.rfind("text/", 0) == 0 || type == "application/json" || type == "application/xml" ||
           type == "application/javascript" || type == "image/svg+xml";
}

std::string GzipEncoding::compress(const std::string& body) {
    z_stream zs{};
    // 16 + 15: a gzip wrapper around the largest window.
    if (deflateInit2(&zs, Z_DEFAULT_COMPRESSION, Z_DEFLATED, 31, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        return body;
    // deflateBound gives room for the worst case, so a single deflate call with Z_FINISH can end
    // the stream; total_out then trims the string to what was written.
    std::string out(deflateBound(&zs, static_cast<uLong>(body.size())), '\0');
    zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(body.data()));
    zs.avail_in = static_cast<uInt>(body.size());
    zs.next_out = reinterpret_cast<Bytef*>(out.data());
    zs.avail_out = static_cast<uInt>(out.size());
    const int result = deflate(&zs, Z_FINISH);
    out.resize(zs.total_out);
    deflateEnd(&zs);
    return result == Z_STREAM_END ? out : body;
}
