/*
 * Holds the server's short replies in five languages and fills in their values. REPLIES is written
 * in UTF-8 and indexed directly by ReplyId; converted() turns it once into code page 1252, and
 * line fills the holes of that copy, while text hands out the UTF-8 source. The language comes
 * from one of the two languageOf functions, and languageRow guards the lookups against an index
 * out of range. Number separators and country names are taken from the game's builtInTexts
 * instead.
 */
#include "server/endpoints/ReplyCatalogue.h"

#include "server/pages/PageLanguage.h"

#include "common/CodePage1252.h"
#include "common/CountryTable.h"
#include "common/NumberText.h"
#include "localisation/LanguageTexts.h"

#include <array>
#include <cstdlib>
#include <cstring>
#include <iterator>

namespace {

// One line in the five languages, in the order of LanguageIndex.
struct ReplyRow {
    // The id is here for inIdOrder to compare with the row's position; the lookups go by position
    // and do not read it.
    ReplyId id;
    // Holes are filled from left to right, so the five texts of a row must take the same values in
    // the same order; a translation cannot swap two of them. A row with too few texts still
    // compiles and leaves null pointers at its end.
    const char* texts[LANGUAGE_MAX]; // en, fr, de, it, es
};

// clang-format off
constexpr ReplyRow REPLIES[] = {
    {ReplyId::NewScores, {
        "New scores: %s",
        "Nouveaux scores : %s",
        "Neue Einträge: %s",
        "Nuovi punteggi: %s",
        "Puntuaciones nuevas: %s"}},
    {ReplyId::KnownScores, {
        "Already known: %s",
        "Déjà connus : %s",
        "Schon bekannt: %s",
        "Già noti: %s",
        "Ya conocidas: %s"}},
    {ReplyId::UnofficialScores, {
        "Unofficial (cheats allowed), not ranked: %s",
        "Non officiels (codes autorisés), sans rang : %s",
        "Inoffiziell (Cheats erlaubt), ohne Rang: %s",
        "Non ufficiali (trucchi consentiti), senza posto: %s",
        "No oficiales (trucos permitidos), sin puesto: %s"}},
    {ReplyId::BestScore, {
        "Your best: %s points, wave %s",
        "Votre meilleur : %s points, vague %s",
        "Dein Bestwert: %s Punkte, Welle %s",
        "Il tuo migliore: %s punti, ondata %s",
        "Tu mejor: %s puntos, oleada %s"}},
    {ReplyId::WorldRank, {
        "World rank: %s of %s",
        "Rang mondial : %s sur %s",
        "Weltrang: %s von %s",
        "Posizione mondiale: %s su %s",
        "Puesto mundial: %s de %s"}},
    {ReplyId::CountryRank, {
        "%s: rank %s of %s",
        "%s : rang %s sur %s",
        "%s: Rang %s von %s",
        "%s: posizione %s su %s",
        "%s: puesto %s de %s"}},
    {ReplyId::NoOfficialScore, {
        "No official score, so no rank.",
        "Aucun score officiel, donc pas de rang.",
        "Kein offizieller Eintrag, also kein Rang.",
        "Nessun punteggio ufficiale, quindi nessun posto.",
        "Ninguna puntuación oficial, así que sin puesto."}},
    {ReplyId::UploadRefused, {
        "Upload refused; nothing was stored.",
        "Envoi refusé ; rien n'a été enregistré.",
        "Hochladen abgelehnt; nichts wurde gespeichert.",
        "Invio rifiutato; non è stato salvato nulla.",
        "Envío rechazado; no se ha guardado nada."}},
    {ReplyId::RowForgedTag, {
        "Score %s: its check code does not match.",
        "Score %s : son code de contrôle ne correspond pas.",
        "Eintrag %s: Der Prüfcode stimmt nicht.",
        "Punteggio %s: il codice di controllo non corrisponde.",
        "Puntuación %s: el código de control no coincide."}},
    {ReplyId::RowBadName, {
        "Score %s: the name holds characters the game does not allow.",
        "Score %s : le nom contient des caractères interdits.",
        "Eintrag %s: Der Name enthält unerlaubte Zeichen.",
        "Punteggio %s: il nome contiene caratteri non ammessi.",
        "Puntuación %s: el nombre tiene caracteres no permitidos."}},
    {ReplyId::RowBadWave, {
        "Score %s: wave %s is not between %s and %s.",
        "Score %s : la vague %s n'est pas entre %s et %s.",
        "Eintrag %s: Welle %s liegt nicht zwischen %s und %s.",
        "Punteggio %s: l'ondata %s non è tra %s e %s.",
        "Puntuación %s: la oleada %s no está entre %s y %s."}},
    {ReplyId::RowBadDifficulty, {
        "Score %s: difficulty %s is unknown.",
        "Score %s : la difficulté %s est inconnue.",
        "Eintrag %s: Schwierigkeit %s ist unbekannt.",
        "Punteggio %s: la difficoltà %s è sconosciuta.",
        "Puntuación %s: la dificultad %s es desconocida."}},
    {ReplyId::RowNegativeScore, {
        "Score %s: the points are negative.",
        "Score %s : les points sont négatifs.",
        "Eintrag %s: Die Punktzahl ist negativ.",
        "Punteggio %s: i punti sono negativi.",
        "Puntuación %s: los puntos son negativos."}},
    {ReplyId::RowFutureTime, {
        "Score %s: its date lies in the future.",
        "Score %s : sa date est dans le futur.",
        "Eintrag %s: Das Datum liegt in der Zukunft.",
        "Punteggio %s: la data è nel futuro.",
        "Puntuación %s: la fecha está en el futuro."}},
    {ReplyId::RowEarlyTime, {
        "Score %s: its date lies before the game existed.",
        "Score %s : sa date précède le jeu.",
        "Eintrag %s: Das Datum liegt vor dem Spiel.",
        "Punteggio %s: la data precede il gioco.",
        "Puntuación %s: la fecha es anterior al juego."}},
    {ReplyId::InstallBlocked, {
        "This install is blocked; nothing was stored.",
        "Installation bloquée ; rien n'a été enregistré.",
        "Installation gesperrt; nichts wurde gespeichert.",
        "Installazione bloccata; non è stato salvato nulla.",
        "Instalación bloqueada; no se ha guardado nada."}},
    {ReplyId::WrongSize, {
        "This is not a game record of %s bytes.",
        "Ce n'est pas un fichier de jeu de %s octets.",
        "Das ist keine Spieldatei mit %s Bytes.",
        "Questo non è un file di gioco di %s byte.",
        "Esto no es un archivo de juego de %s bytes."}},
    {ReplyId::WrongGame, {
        "This record is from another game.",
        "Ce fichier vient d'un autre jeu.",
        "Diese Datei stammt aus einem anderen Spiel.",
        "Questo file viene da un altro gioco.",
        "Este archivo es de otro juego."}},
    {ReplyId::WrongVersion, {
        "This record is from another version; this server takes %s.",
        "Ce fichier vient d'une autre version ; ce serveur prend la %s.",
        "Diese Datei stammt aus einer anderen Version; hier gilt %s.",
        "Questo file è di un'altra versione; qui vale la %s.",
        "Este archivo es de otra versión; aquí vale la %s."}},
    {ReplyId::BadForm, {
        "The upload form is incomplete or holds unknown fields.",
        "Le formulaire est incomplet ou contient des champs inconnus.",
        "Das Formular ist unvollständig oder enthält fremde Felder.",
        "Il modulo è incompleto o contiene campi sconosciuti.",
        "El formulario está incompleto o tiene campos desconocidos."}},
    {ReplyId::NetTestIpv6First, {
        "This server sees you through IPv6,",
        "Ce serveur vous voit par IPv6,",
        "Dieser Server sieht dich über IPv6,",
        "Questo server ti vede tramite IPv6,",
        "Este servidor te ve por IPv6,"}},
    {ReplyId::NetTestIpv6Second, {
        "but the game keeps only an IPv4 address,",
        "mais le jeu ne garde qu'une adresse IPv4 :",
        "aber das Spiel merkt sich nur IPv4-Adressen,",
        "ma il gioco conserva solo indirizzi IPv4,",
        "pero el juego solo guarda direcciones IPv4,"}},
    {ReplyId::NetTestIpv6Third, {
        "so no address was stored.",
        "aucune adresse n'a été enregistrée.",
        "daher wurde keine Adresse gespeichert.",
        "quindi non è stato salvato alcun indirizzo.",
        "así que no se ha guardado ninguna dirección."}},
    {ReplyId::NetTestWrongGame, {
        "This test is for another game or version.",
        "Ce test est destiné à un autre jeu ou à une autre version.",
        "Dieser Test ist für ein anderes Spiel oder eine andere Version.",
        "Questo test è per un altro gioco o un'altra versione.",
        "Esta prueba es para otro juego u otra versión."}},
    {ReplyId::CrashReportKept, {
        "Thank you! Your report was kept as %s.",
        "Merci ! Votre rapport est enregistré sous %s.",
        "Danke! Dein Bericht ist gespeichert als %s.",
        "Grazie! Il tuo rapporto è salvato come %s.",
        "¡Gracias! Tu informe se ha guardado como %s."}},
    {ReplyId::CrashReportBadForm, {
        "The report is incomplete or holds unknown fields.",
        "Le rapport est incomplet ou contient des champs inconnus.",
        "Der Bericht ist unvollständig oder enthält fremde Felder.",
        "Il rapporto è incompleto o contiene campi sconosciuti.",
        "El informe está incompleto o tiene campos desconocidos."}},
    {ReplyId::CrashReportNotJpeg, {
        "The screenshot is not a JPEG picture.",
        "La capture d'écran n'est pas une image JPEG.",
        "Das Bildschirmfoto ist kein JPEG-Bild.",
        "La schermata non è un'immagine JPEG.",
        "La captura de pantalla no es una imagen JPEG."}},
};
// clang-format on

constexpr bool inIdOrder() {
    // If the rows of KnownScores and UnofficialScores changed places, position 1 would hold id 2
    // and the build would stop.
    for (std::size_t i = 0; i < std::size(REPLIES); ++i)
        if (static_cast<std::size_t>(REPLIES[i].id) != i)
            return false;
    // The loop cannot notice an id added at the end of the enumeration without a row; comparing
    // the number of rows with Count does.
    return std::size(REPLIES) == static_cast<std::size_t>(ReplyId::Count);
}
// text, line and valueCount use the id as an index without searching, so a row out of place would
// give the wrong sentence and a missing one a read past the table.
static_assert(inIdOrder(), "one row per ReplyId, in the enumeration's order");

// The rows turned into the fonts' bytes once; a text that cannot be turned
// is a fault of this file, found by the catalogue's test, and reads empty.
struct Converted {
    // Indexed by id and then by language, with the same positions as REPLIES.
    std::array<std::array<std::string, LANGUAGE_MAX>, std::size(REPLIES)> texts;
    Converted() {
        // The conversion changes lengths: "é" is two bytes in UTF-8 and one in code page 1252.
        // Positions of holes must therefore be looked up in the converted text, as line does.
        // Where a conversion fails, line returns an empty string, while text still gives the
        // source.
        for (std::size_t i = 0; i < std::size(REPLIES); ++i)
            for (int l = 0; l < LANGUAGE_MAX; ++l)
                if (!CodePage1252::fromUtf8(REPLIES[i].texts[l], texts[i][static_cast<std::size_t>(l)]))
                    texts[i][static_cast<std::size_t>(l)].clear();
    }
};

const Converted& converted() {
    // Built on the first call; C++ makes other threads wait until the constructor is done. After
    // that the table is constant and is read without a lock, and references into it stay good
    // while the server runs.
    static const Converted table;
    return table;
}

struct CountryLanguage {
    // Two letters and the closing NUL, which the comparison in languageOf needs to find the code's
    // end.
    char code[3];
    LanguageIndex language;
};
// A country without a row here gets English, so "AT" and "CH" do too. The codes are matched as
// written: "de" is not "DE".
constexpr CountryLanguage COUNTRY_LANGUAGES[] = {
    {"DE", LANGUAGE_GERMAN},
    {"FR", LANGUAGE_FRENCH},
    {"IT", LANGUAGE_ITALIAN},
    {"ES", LANGUAGE_SPANISH},
};

// A negative value, or LANGUAGE_MAX itself, becomes English, so the result can index the arrays of
// LANGUAGE_MAX texts without a further test.
int languageRow(LanguageIndex language) {
    return language >= 0 && language < LANGUAGE_MAX ? static_cast<int>(language) : LANGUAGE_ENGLISH;
}

} // namespace

// This overload takes a country code, as in a record; the one with two arguments takes a page
// language's code from the query. Both are plain text, so the compiler does not notice one given
// for the other.
LanguageIndex ReplyCatalogue::languageOf(std::string_view code) {
    for (const CountryLanguage& row : COUNTRY_LANGUAGES)
        if (code == row.code)
            return row.language;
    return LANGUAGE_ENGLISH;
}

// byCode gives null for a code it does not know, and the caller's fallback is used; the crash
// report and network test handlers pass English.
LanguageIndex ReplyCatalogue::languageOf(std::string_view query, LanguageIndex otherwise) {
    const PageLanguage* named = PageLanguages::byCode(query);
    return named ? named->language : otherwise;
}

// Returns the UTF-8 source with its holes still in it, not the converted text that line uses. The
// pointer is to constant data and is not to be freed. The id must be below ReplyId::Count, as it
// is not checked.
const char* ReplyCatalogue::text(LanguageIndex language, ReplyId id) {
    return REPLIES[static_cast<std::size_t>(id)].texts[languageRow(language)];
}

int ReplyCatalogue::valueCount(ReplyId id) {
    int count = 0;
    // Counts in the English text and takes it to stand for the other four. Each round steps over
    // the two characters just found; RowBadWave gives 4, and NoOfficialScore gives 0.
    for (const char* at = REPLIES[static_cast<std::size_t>(id)].texts[0]; (at = std::strstr(at, "%s")) != nullptr;
         at += 2)
        ++count;
    return count;
}

// The values go in as they are, without the conversion the pattern has had, so text beyond ASCII
// must already be in the fonts' bytes.
std::string ReplyCatalogue::line(LanguageIndex language, ReplyId id, std::initializer_list<std::string> values) {
    const std::string& pattern =
        converted().texts[static_cast<std::size_t>(id)][static_cast<std::size_t>(languageRow(language))];
    std::string out;
    const std::string* value = values.begin();
    std::size_t at = 0;
    // For "World rank: %s of %s" with "7" and "50", the first hole is at 12 and the search goes on
    // from 14; the second is at 18, and the result is "World rank: 7 of 50". The search runs over
    // the pattern and not over the output, so a "%s" inside a value stays as text.
    for (std::size_t hole; (hole = pattern.find("%s", at)) != std::string::npos; at = hole + 2) {
        out.append(pattern, at, hole - at);
        // A hole without a value left is filled with nothing, and values beyond the last hole are
        // dropped; neither is reported. valueCount tells how many a reply takes.
        if (value != values.end())
            out += *value++;
    }
    // Adds what follows the last hole, which is the whole pattern when it has none.
    out.append(pattern, at, std::string::npos);
    return out;
}

std::string ReplyCatalogue::number(LanguageIndex language, long long value) {
    // The separator depends on the language, so a number meant for a reply should be made with the
    // same language as its line.
    return NumberText::withThousands(
        value, builtInTexts[languageRow(language)][toIndex(StringId::THOUSANDSEPARATOR)]);
}

std::string ReplyCatalogue::countryName(LanguageIndex language, std::string_view code) {
    // The position in COUNTRY_TABLE is also the distance from COUNTRYNONE among the string ids, so
    // row 0 gives the text of COUNTRYNONE itself. The table and that run of ids must keep the same
    // order: a country put into one alone would shift the names of those after it.
    for (std::size_t row = 0; row < std::size(COUNTRY_TABLE); ++row)
        if (code == COUNTRY_TABLE[row].code)
            return builtInTexts[languageRow(language)][toIndex(StringId::COUNTRYNONE + static_cast<int>(row))];
    // A code outside the table is shown as it came, so the caller gets some text to print even
    // then.
    return std::string(code);
}
