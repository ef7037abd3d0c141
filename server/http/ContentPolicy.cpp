/*
 * Cuts the first style block out of a page and builds a policy that admits that text by its
 * digest, so the text must reach forStyle byte for byte.
 */
#include "server/http/ContentPolicy.h"

#include <openssl/evp.h>

std::string ContentPolicy::forStyle(std::string_view style) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    EVP_Digest(style.data(), style.size(), digest, &length, EVP_sha256(), nullptr);
    unsigned char base64[2 * EVP_MAX_MD_SIZE];
    const int written = EVP_EncodeBlock(base64, digest, static_cast<int>(length));
    return "default-src 'none'; style-src 'sha256-" +
           std::string(reinterpret_cast<const char*>(base64), static_cast<std::size_t>(written)) +
           "'; img-src 'self'; form-action 'self'; base-uri 'none'; frame-ancestors 'none'";
}

std::string_view ContentPolicy::styleOf(std::string_view html) {
    // The match is literal: a tag with attributes or capitals is passed over.
    const std::size_t open = html.find("<style>");
    if (open == std::string_view::npos)
        return {};
    // Skips the 7 characters of the opening tag.
    const std::size_t start = open + 7;
    const std::size_t close = html.find("</style>", start);
    return close == std::string_view::npos ? std::string_view{} : html.substr(start, close - start);
}
