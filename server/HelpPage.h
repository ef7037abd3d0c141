#pragma once
// The game's help on the web, GET /qzr/onlinehelp.php: the game's own
// readme.htm, built into the server from assets/readme.htm (the one text
// both ship), with a Content-Security-Policy that allows its inline style
// and nothing else. Any thread.
#include "server/HttpReply.h"

#include <string_view>

// The page's source, as the build embedded it.
std::string_view helpPageSource();

class HelpPage {
public:
    static HttpReply answer();
};
