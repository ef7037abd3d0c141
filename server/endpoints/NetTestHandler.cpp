/*
 * Tells a client the address it is seen from. answer first compares the form's game and version,
 * then replies by the kind of address in the context; the form itself has no say in the address.
 */
#include "server/endpoints/NetTestHandler.h"

#include "common/GamePort.h"
#include "common/RecordLayout.h"
#include "server/endpoints/ReplyCatalogue.h"
#include "server/http/ServerLimits.h"

namespace {

constexpr FormField FIELDS[] = {
    {"gameName", ServerLimits::TEXT_FIELD_MAX, true},
    {"gameVersion", ServerLimits::TEXT_FIELD_MAX, true},
};

} // namespace

std::span<const FormField> NetTestHandler::fields() { return FIELDS; }

HttpReply NetTestHandler::answer(const UploadForm& form, HandlerContext& context) {
    const LanguageIndex language = ReplyCatalogue::languageOf(context.language, LANGUAGE_ENGLISH);
    // The version must match exactly, unlike in CrashReportHandler, which takes other versions
    // too.
    if (*form.value("gameName") != RecordLayout::GAME_NAME_TEXT ||
        *form.value("gameVersion") != RecordLayout::VERSION_TEXT)
        return HttpReply::refused(400, "wrong-game",
                                  ReplyCatalogue::line(language, ReplyId::NetTestWrongGame) + "\n");
    HttpReply reply;
    if (context.client.isV4()) {
        // No newline is added, unlike in the other replies here, so the body is the address and
        // port alone.
        reply.body = context.client.toString() + ":" + std::to_string(GAME_UDP_PORT);
        return reply;
    }
    // One sentence is split over three ids, so their order here matters.
    for (ReplyId id : {ReplyId::NetTestIpv6First, ReplyId::NetTestIpv6Second, ReplyId::NetTestIpv6Third})
        reply.body += ReplyCatalogue::line(language, id) + "\n";
    return reply;
}
