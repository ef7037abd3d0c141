/*
 * Serves the embedded help page with a policy worked out from its own style.
 */
#include "server/HelpPage.h"

#include "server/ContentPolicy.h"

HttpReply HelpPage::answer() {
    // Worked out on the first call only; concurrent first calls wait for it.
    static const std::string policy = ContentPolicy::forStyle(ContentPolicy::styleOf(helpPageSource()));
    HttpReply reply;
    reply.contentType = "text/html; charset=utf-8";
    reply.headers.emplace_back("Content-Security-Policy", policy);
    reply.body = std::string(helpPageSource());
    return reply;
}
