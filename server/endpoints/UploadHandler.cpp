/*
 * Takes an uploaded record through checks that can each end the request with a refusal. The result
 * of RecordCheck is read first for the record as a whole (400), then for its rows (422), and only
 * a record that passes both reaches the store, which can still report its install as blocked
 * (403). The reply to a stored upload is then worded from what the store reports back. Replies of
 * several lines are gathered in a vector and joined last. Refused and stored rows are counted in
 * the metrics here, while a record that fails as a whole is not.
 */
#include "server/endpoints/UploadHandler.h"

#include "server/http/Metrics.h"
#include "server/endpoints/RecordCheck.h"
#include "server/endpoints/ReplyCatalogue.h"
#include "server/store/Store.h"

#include <map>

namespace {

constexpr char RECORD_FIELD[] = "HSTfile";
// One byte past the record's size, so that a longer record reads as the
// wrong size rather than as a field too large.
constexpr FormField FIELDS[] = {{RECORD_FIELD, RecordLayout::SIZE + 1, true}};

// Ends every line with a newline, the last one too, as the one-line replies do; an empty list
// gives an empty text.
std::string joined(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines)
        text += line + "\n";
    return text;
}

// Words one refused row. The values must stand in the order of the %s in the catalogue's text, and
// their number must fit the reason.
std::string lineOfRefusal(LanguageIndex language, const CheckedRow& row) {
    // Row indexes start at 0 and the player's count at 1, so index 0 is written as row 1.
    const std::string n = std::to_string(row.index + 1);
    switch (row.refusal) {
    case RowRefusal::ForgedTag:
        return ReplyCatalogue::line(language, ReplyId::RowForgedTag, {n});
    case RowRefusal::BadName:
        return ReplyCatalogue::line(language, ReplyId::RowBadName, {n});
    case RowRefusal::BadWave:
        // Four values: the row, the wave it claims, then the lowest and highest wave allowed.
        return ReplyCatalogue::line(language, ReplyId::RowBadWave,
                                    {n, ReplyCatalogue::number(language, row.entry.wave),
                                     std::to_string(RecordCheck::MIN_WAVE), std::to_string(RecordCheck::MAX_WAVE)});
    case RowRefusal::BadDifficulty:
        return ReplyCatalogue::line(language, ReplyId::RowBadDifficulty,
                                    {n, ReplyCatalogue::number(language, row.entry.difficulty)});
    case RowRefusal::NegativeScore:
        return ReplyCatalogue::line(language, ReplyId::RowNegativeScore, {n});
    case RowRefusal::FutureTime:
        return ReplyCatalogue::line(language, ReplyId::RowFutureTime, {n});
    case RowRefusal::EarlyTime:
        return ReplyCatalogue::line(language, ReplyId::RowEarlyTime, {n});
    // A row without a refusal gives an empty text; refusedRows asks only for rows whose verdict is
    // Refused.
    case RowRefusal::None:
        break;
    }
    return "";
}

// The language the request names, else the one of the record's country.
LanguageIndex replyLanguage(const HandlerContext& context, std::string_view country) {
    // The country's language is worked out first and handed over as the fallback, so it counts
    // only when the request names none of the five.
    return ReplyCatalogue::languageOf(context.language, ReplyCatalogue::languageOf(country));
}

// The country is cut from the raw bytes instead of taken from record.country. That is done only
// when the size is right, because substr throws if its offset lies past the end of a short upload.
HttpReply recordFault(const CheckedRecord& record, const std::string& bytes, const HandlerContext& context) {
    // The country is readable in a record of the right size.
    const LanguageIndex language = replyLanguage(
        context,
        record.fault != RecordFault::WrongSize ? bytes.substr(RecordLayout::COUNTRY_CODE.offset, 2) : "");
    std::string line;
    switch (record.fault) {
    case RecordFault::WrongSize:
        line = ReplyCatalogue::line(language, ReplyId::WrongSize, {std::to_string(RecordLayout::SIZE)});
        break;
    case RecordFault::WrongGame:
        line = ReplyCatalogue::line(language, ReplyId::WrongGame);
        break;
    case RecordFault::WrongVersion:
        line = ReplyCatalogue::line(language, ReplyId::WrongVersion, {RecordLayout::VERSION_TEXT});
        break;
    // answer calls this only for a real fault; with None the line would stay empty.
    case RecordFault::None:
        break;
    }
    return HttpReply::refused(400, RecordCheck::faultWord(record.fault), line + "\n");
}

// Gives the player one line per refused row, and the operator totals per reason. With two rows
// refused for one reason and a third for another, the reply has four lines, the store gets two
// calls (2 and 1), and the metrics get three refusals and 3 refused rows.
HttpReply refusedRows(const CheckedRecord& record, HandlerContext& context) {
    const LanguageIndex language = replyLanguage(context, record.country);
    std::vector<std::string> lines{ReplyCatalogue::line(language, ReplyId::UploadRefused)};
    // Grouped by reason word, so that the store is called once per reason with its total, while
    // the metrics are called once per row.
    std::map<std::string, int> byReason;
    for (const CheckedRow& row : record.rows)
        if (row.verdict == RowVerdict::Refused) {
            lines.push_back(lineOfRefusal(language, row));
            ++byReason[RecordCheck::reasonWord(row.refusal)];
        }
    for (const auto& [reason, rows] : byReason) {
        context.store.countRefusal(reason, rows);
        for (int i = 0; i < rows; ++i)
            context.metrics.countRefusal(reason);
    }
    context.metrics.countRows("refused", record.count(RowVerdict::Refused));
    return HttpReply::refused(422, "refused-rows", joined(lines));
}

} // namespace

// The span points at a constant that lives as long as the program, so the caller may keep it.
std::span<const FormField> UploadHandler::fields() { return FIELDS; }

HttpReply UploadHandler::answer(const UploadForm& form, HandlerContext& context) {
    // The form must already hold the record field, since its value is dereferenced without a test.
    const std::string& bytes = *form.value(RECORD_FIELD);
    const CheckedRecord record = RecordCheck::check(reinterpret_cast<const std::uint8_t*>(bytes.data()),
                                                    bytes.size(), context.tagKey, context.now);
    if (record.fault != RecordFault::None)
        return recordFault(record, bytes, context);
    // One refused row turns the whole upload away. This has to come before storeUpload, or the
    // good rows of a refused record would be kept.
    if (record.count(RowVerdict::Refused) > 0)
        return refusedRows(record, context);

    // The upload's time is the server's clock, while each row below keeps the time written in the
    // record. Of the client's address only the network is handed to the store.
    Upload upload;
    upload.installId = record.installId;
    upload.country = record.country;
    upload.time = context.now;
    upload.clientNetwork = context.client.network();
    for (const CheckedRow& row : record.rows) {
        // Refused rows cannot get this far, so this leaves out rows whose verdict is neither
        // official, unofficial nor refused.
        if (row.verdict != RowVerdict::Official && row.verdict != RowVerdict::Unofficial)
            continue;
        StoredRow stored;
        stored.identity = row.identity;
        stored.name = row.name;
        stored.score = row.entry.score;
        stored.wave = row.entry.wave;
        stored.difficulty = row.entry.difficulty;
        stored.time = row.entry.time;
        stored.bOfficial = row.verdict == RowVerdict::Official;
        upload.rows.push_back(stored);
    }
    const UploadOutcome outcome = context.store.storeUpload(upload);
    // The block is known only from the store's outcome, so a faulty record or a refused row is
    // answered first, even for a blocked install. The rows counted as refused are those handed to
    // the store.
    if (outcome.bBlocked) {
        context.metrics.countRows("refused", int(upload.rows.size()));
        return HttpReply::refused(
            403, "blocked-install",
            ReplyCatalogue::line(ReplyCatalogue::languageOf(record.country), ReplyId::InstallBlocked) + "\n");
    }
    context.metrics.countRows("accepted", outcome.newOfficialRows);
    // newRows includes the official ones: 5 new rows with 3 official count as 3 accepted and 2
    // unofficial.
    context.metrics.countRows("unofficial", outcome.newRows - outcome.newOfficialRows);
    context.metrics.countRows("known", outcome.knownRows);

    const LanguageIndex language = replyLanguage(context, record.country);
    auto number = [&](long long value) { return ReplyCatalogue::number(language, value); };
    // This line is sent even when nothing is new, and then says 0; the next two appear only for
    // counts above 0.
    std::vector<std::string> lines{ReplyCatalogue::line(language, ReplyId::NewScores, {number(outcome.newRows)})};
    if (outcome.knownRows > 0)
        lines.push_back(ReplyCatalogue::line(language, ReplyId::KnownScores, {number(outcome.knownRows)}));
    // Counted from the record, not from the store's outcome, so rows already known are included.
    // With 4 unofficial rows of which 1 is new, the line says 4 while the metric above grows by 1.
    if (const int unofficial = record.count(RowVerdict::Unofficial); unofficial > 0)
        lines.push_back(ReplyCatalogue::line(language, ReplyId::UnofficialScores, {number(unofficial)}));
    // The ranks are read only when there is a best row to which they belong.
    if (outcome.best) {
        lines.push_back(ReplyCatalogue::line(language, ReplyId::BestScore,
                                             {number(outcome.best->score), number(outcome.best->wave)}));
        lines.push_back(ReplyCatalogue::line(language, ReplyId::WorldRank,
                                             {number(outcome.bestRanks.world), number(outcome.bestRanks.worldCount)}));
        // The country comes from the store's outcome, not from this record; with "--" the reply
        // gives the world rank alone.
        if (outcome.bestCountry != "--")
            lines.push_back(ReplyCatalogue::line(language, ReplyId::CountryRank,
                                                 {ReplyCatalogue::countryName(language, outcome.bestCountry),
                                                  number(outcome.bestRanks.country),
                                                  number(outcome.bestRanks.countryCount)}));
    } else {
        lines.push_back(ReplyCatalogue::line(language, ReplyId::NoOfficialScore));
    }
    HttpReply reply;
    reply.body = joined(lines);
    return reply;
}
