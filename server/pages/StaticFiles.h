#pragma once
// GET /static/NAME: the pages' stylesheet and images, built into the
// server (EmbeddedFiles); they change only with the program, so a client
// may keep them a day and then ask again. Any thread.
#include "server/http/HttpReply.h"
#include "server/pages/PageRequest.h"

#include <string_view>

class StaticFiles {
public:
    static constexpr std::string_view PREFIX = "/static/";
    static HttpReply answer(std::string_view path, const PageRequest& request);
};
