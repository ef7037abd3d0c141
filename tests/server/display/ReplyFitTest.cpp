// Every line the score server can answer, filled with the widest values it
// can get, in each of the five languages, fits one line of the game's
// message viewer: the viewer (with the game's medium font, made by the
// loader from the built data) keeps it as one line, and its ink, centred
// as the viewer draws it, stays inside the 640 x 480 field.
#include "frontend/global/Global.h"
#include "frontend/widgets/MessageViewer.h"
#include "server/endpoints/ReplyCatalogue.h"
#include "support/FrontEndFixture.h"
#include "support/GlyphInk.h"

#include "common/CountryTable.h"
#include "engine/media/text/FontQuad.h"

#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <iterator>

namespace {

// The widest values of each kind, every digit tried in each number's form.
std::vector<std::string> numbersLike(LanguageIndex language, long long form) {
    std::vector<std::string> out;
    const std::string shape = ReplyCatalogue::number(language, form);
    for (char digit = '0'; digit <= '9'; ++digit) {
        std::string text = shape;
        for (char& c : text)
            if (c >= '0' && c <= '9')
                c = digit;
        out.push_back(text);
    }
    return out;
}

std::vector<std::string> countryNames(LanguageIndex language) {
    std::vector<std::string> names;
    for (const CountryRow& row : COUNTRY_TABLE)
        if (std::string(row.code) != "--")
            names.push_back(ReplyCatalogue::countryName(language, row.code));
    return names;
}

// The kinds of value, by what each %s of a line holds.
enum class Value { Count, Rank, Score, Wave, AnyNumber, RowNumber, Country, Version, Size, ReportId, WaveBound };

std::vector<std::string> valuesOf(Value kind, LanguageIndex language) {
    switch (kind) {
    case Value::Count: return numbersLike(language, 10);            // rows of one record
    case Value::Rank: return numbersLike(language, 999999999);      // a billion rows
    case Value::Score: return numbersLike(language, INT_MAX);
    case Value::Wave: return numbersLike(language, 110);
    case Value::AnyNumber: return numbersLike(language, INT_MIN);   // a refused row's wave or difficulty
    case Value::RowNumber: return {"10"};
    case Value::Country: return countryNames(language);
    case Value::Version: return {"2.90"};
    case Value::Size: return {"864"};
    case Value::ReportId: return {"20991231-235959-ffffffff", "20881228-888888-88888888"};
    case Value::WaveBound: return {"110"};
    }
    return {};
}

const std::map<ReplyId, std::vector<Value>> VALUES = {
    {ReplyId::NewScores, {Value::Count}},
    {ReplyId::KnownScores, {Value::Count}},
    {ReplyId::UnofficialScores, {Value::Count}},
    {ReplyId::BestScore, {Value::Score, Value::Wave}},
    {ReplyId::WorldRank, {Value::Rank, Value::Rank}},
    {ReplyId::CountryRank, {Value::Country, Value::Rank, Value::Rank}},
    {ReplyId::RowForgedTag, {Value::RowNumber}},
    {ReplyId::RowBadName, {Value::RowNumber}},
    {ReplyId::RowBadWave, {Value::RowNumber, Value::AnyNumber, Value::WaveBound, Value::WaveBound}},
    {ReplyId::RowBadDifficulty, {Value::RowNumber, Value::AnyNumber}},
    {ReplyId::RowNegativeScore, {Value::RowNumber}},
    {ReplyId::RowFutureTime, {Value::RowNumber}},
    {ReplyId::RowEarlyTime, {Value::RowNumber}},
    {ReplyId::WrongSize, {Value::Size}},
    {ReplyId::WrongVersion, {Value::Version}},
    {ReplyId::CrashReportKept, {Value::ReportId}},
};

// Every filling of the line: each value kind in turn at its widest, the
// others at their first (the widths add up, so the widest of each is found).
std::vector<std::string> fillings(LanguageIndex language, ReplyId id) {
    auto found = VALUES.find(id);
    const std::vector<Value> kinds = found == VALUES.end() ? std::vector<Value>{} : found->second;
    EXPECT_EQ(int(kinds.size()), ReplyCatalogue::valueCount(id)) << "reply " << int(id) << " needs its values named";
    std::vector<std::vector<std::string>> choices;
    for (Value kind : kinds)
        choices.push_back(valuesOf(kind, language));
    std::vector<std::string> lines;
    auto fill = [&](const std::vector<std::string>& values) {
        switch (values.size()) {
        case 0: return ReplyCatalogue::line(language, id);
        case 1: return ReplyCatalogue::line(language, id, {values[0]});
        case 2: return ReplyCatalogue::line(language, id, {values[0], values[1]});
        case 3: return ReplyCatalogue::line(language, id, {values[0], values[1], values[2]});
        default: return ReplyCatalogue::line(language, id, {values[0], values[1], values[2], values[3]});
        }
    };
    if (choices.empty())
        return {fill({})};
    for (std::size_t varied = 0; varied < choices.size(); ++varied)
        for (const std::string& value : choices[varied]) {
            std::vector<std::string> values;
            for (std::size_t k = 0; k < choices.size(); ++k)
                values.push_back(k == varied ? value : choices[k].front());
            lines.push_back(fill(values));
        }
    return lines;
}

class ReplyFit : public testsupport::FrontEndFixture {
protected:
    void SetUp() override {
        FrontEndFixture::SetUp();
        startWithBase();
    }
};

} // namespace

TEST_F(ReplyFit, EveryReplyLineFitsOneLineOfTheMessageViewerInEveryLanguage) {
    FontQuad* font = global->fontMedium;
    moveMouseTo(315, -235);
    const testsupport::GlyphInk ink(font, base, [this] { return snapshot(); });
    MessageViewer viewer;
    std::vector<std::string> misfits;
    int widest = 0;
    std::string widestLine;
    for (int l = 0; l < LANGUAGE_MAX; ++l) {
        const LanguageIndex language = static_cast<LanguageIndex>(l);
        for (int id = 0; id < static_cast<int>(ReplyId::Count); ++id) {
            for (const std::string& line : fillings(language, static_cast<ReplyId>(id))) {
                viewer.lines.clear();
                viewer.addMessage(line);
                const int width = font->measureRichText(line).width;
                const testsupport::PixelBox box = ink.line(line);
                // Centred on the field as the viewer prints it.
                const int left = 320 - width / 2 + box.left;
                const int right = 320 - width / 2 + box.right;
                if (width > widest) {
                    widest = width;
                    widestLine = line;
                }
                if (viewer.lines.size() != 1 || left < 1 || right > 639)
                    misfits.push_back("language " + std::to_string(l) + ", reply " + std::to_string(id) + ": \"" +
                                      line + "\" " + std::to_string(width) + " wide, " +
                                      std::to_string(viewer.lines.size()) + " viewer lines, ink from " +
                                      std::to_string(left) + " to " + std::to_string(right));
            }
        }
    }
    RecordProperty("widest", widest);
    RecordProperty("widestLine", widestLine);
    RecordProperty("room", viewer.maxWidth);
    EXPECT_TRUE(misfits.empty()) << misfits.size() << " lines do not fit " << viewer.maxWidth << " units:\n"
                                 << [&] {
                                        std::string all;
                                        for (const std::string& m : misfits)
                                            all += m + "\n";
                                        return all;
                                    }();
    EXPECT_EQ(viewer.maxWidth, 630) << "the room the game's viewer gives a line at 640 x 480";
}
