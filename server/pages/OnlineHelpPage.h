#pragma once
// GET /qzr/onlinehelp.php: the game's help in the language the browser asks
// for (or ?lang=), the same text as the game's readme.htm (both are made
// from assets/help), with the README's screenshot. Any thread.
#include "server/http/HttpReply.h"
#include "server/pages/PageRequest.h"

class OnlineHelpPage {
public:
    static HttpReply answer(const PageRequest& request);
};
