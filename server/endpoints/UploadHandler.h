#pragma once
// POST /qzr/highscoreupload.php: the game's record in the file field
// HSTfile. A record that is not this game's (size, game, version) gets 400;
// a record with any refused row gets 422, and nothing of it is kept but the
// refusal counts; otherwise its official and unofficial rows are kept (each
// once per install) with the install id, the country, the time and the
// client's network, and the reply says what was new, what was known, which
// rows are unofficial, and the world and country ranks of the best official
// row. Every line in the record's language (ReplyCatalogue). Thin: checks
// with RecordCheck, keeps with the store, words with the catalogue.
#include "server/endpoints/HandlerContext.h"
#include "server/http/HttpReply.h"
#include "server/http/UploadForm.h"

#include <span>

class UploadHandler {
public:
    static std::span<const FormField> fields();
    static HttpReply answer(const UploadForm& form, HandlerContext& context);
};
