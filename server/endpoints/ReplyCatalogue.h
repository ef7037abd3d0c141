#pragma once
// The lines the score server answers with, in the game's five languages,
// as one table (ReplyCatalogue.cpp): one row per line, its text written in
// UTF-8 and sent in the bytes the game's fonts draw (CodePage1252), so that
// the game's message viewer shows every accent. Each "%s" of a text is
// filled, in order, with the values given; a value is put in as it is and
// never read as a format. Numbers are written with the game's own
// thousands separator of the language, the country names are the game's.
// Every line, filled with the widest values it can get, fits one line of
// the game's message viewer (tests/server/display).
//
// A reply is in the language its request names with ?lang= (en, fr, de,
// it, es), which the game sends with every request. Without one, an
// upload's reply is in the language its country suggests: German for DE,
// French for FR, Italian for IT, Spanish for ES, English for every other
// country and for none; every other reply is in English. Pure; any thread.
#include "localisation/LanguageIndex.h"

#include <initializer_list>
#include <string>
#include <string_view>

enum class ReplyId {
    // The reply to an accepted upload.
    NewScores,
    KnownScores,
    UnofficialScores,
    BestScore,
    WorldRank,
    CountryRank,
    NoOfficialScore,
    // A refused upload: the first line, then one line per refused row.
    UploadRefused,
    RowForgedTag,
    RowBadName,
    RowBadWave,
    RowBadDifficulty,
    RowNegativeScore,
    RowFutureTime,
    RowEarlyTime,
    // An upload from an install the operator blocked.
    InstallBlocked,
    // Uploads that are not a record of this game.
    WrongSize,
    WrongGame,
    WrongVersion,
    BadForm,
    // The network test, for a client that came over IPv6.
    NetTestIpv6First,
    NetTestIpv6Second,
    NetTestIpv6Third,
    NetTestWrongGame,
    // The crash report.
    CrashReportKept,
    CrashReportBadForm,
    CrashReportNotJpeg,
    Count,
};

class ReplyCatalogue {
public:
    static LanguageIndex languageOf(std::string_view countryCode);
    // The language the ?lang= value names; `otherwise` when it names none
    // of the five (also when it is empty).
    static LanguageIndex languageOf(std::string_view query, LanguageIndex otherwise);
    // The line in the language's bytes, each %s replaced by the next value.
    static std::string line(LanguageIndex language, ReplyId id, std::initializer_list<std::string> values = {});
    // The UTF-8 text of the row, as written.
    static const char* text(LanguageIndex language, ReplyId id);
    // The value with the language's thousands separator, as the game writes it.
    static std::string number(LanguageIndex language, long long value);
    // The game's name of the country in the language; the code itself when
    // the game's table does not have it.
    static std::string countryName(LanguageIndex language, std::string_view code);
    // How many %s the row's text holds (the same in every language).
    static int valueCount(ReplyId id);
};
