#pragma once
// POST /qzr/nettest.php with the fields gameName and gameVersion, which
// must be this game's (else 400). The reply is the client's IPv4 address
// as this server sees it and the port the game binds, "a.b.c.d:23006",
// and nothing else, so that the game's network wizard keeps it as its
// public address. A client that came over IPv6 has no such address: it
// gets lines saying so, which the wizard shows. Thin.
#include "server/endpoints/HandlerContext.h"
#include "server/http/HttpReply.h"
#include "server/http/UploadForm.h"

#include <span>

class NetTestHandler {
public:
    static std::span<const FormField> fields();
    static HttpReply answer(const UploadForm& form, HandlerContext& context);
};
