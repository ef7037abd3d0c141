/*
 * Serves a fixed list of files out of the program itself; a path outside that list gets a 404,
 * even if a file of that name is embedded.
 */
#include "server/pages/StaticFiles.h"

#include "server/pages/EmbeddedFiles.h"
#include "server/pages/PageFrame.h"

namespace {

// The files a page may link; the API's description has its own path.
constexpr std::string_view SERVED[] = {"site.css", "logo.png", "screenshot.jpg", "icon.png"};
constexpr int KEEP_SECONDS = 86400;

} // namespace

HttpReply StaticFiles::answer(std::string_view path, const PageRequest& request) {
    // Without a slash rfind gives npos, and npos + 1 wraps to 0, so the whole path is the name.
    const std::string_view name = path.substr(path.rfind('/') + 1);
    for (std::string_view served : SERVED) {
        // The whole path must match too: /static/old/site.css ends in a served name but is
        // refused.
        if (name != served || path != std::string(PREFIX) + std::string(served))
            continue;
        for (std::size_t i = 0; i < embeddedFileCount; ++i) {
            if (name != embeddedFiles[i].name)
                continue;
            HttpReply reply;
            reply.contentType = embeddedFiles[i].mediaType;
            reply.body = std::string(embeddedFiles[i].bytes);
            PageFrame::answerConditionally(reply, request, 0);
            // Must follow answerConditionally, since it only replaces a Cache-Control header that
            // is already there.
            for (auto& [header, value] : reply.headers)
                if (header == "Cache-Control")
                    value = "max-age=" + std::to_string(KEEP_SECONDS);
            return reply;
        }
    }
    return HttpReply::refused(404, "no-such-file", "No such file.\n");
}
