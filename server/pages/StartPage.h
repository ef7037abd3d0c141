#pragma once
// GET /: the server's front page, in the language the browser asks for
// (or ?lang=): what the server is, which version of the game it serves,
// and the way to the tables and to the game's help. Any thread.
#include "server/http/HttpReply.h"
#include "server/pages/PageRequest.h"

class StartPage {
public:
    static HttpReply answer(const PageRequest& request);
};
