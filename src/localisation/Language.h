#pragma once
// Every text the game shows, in five languages, as one table indexed by
// language and StringId. One instance exists, created last among the engine's
// services and reached through qel->pLanguage. The texts are built into the
// program (static code-page-1252 strings the table never owns); the language
// is chosen once per run by setCurrentLanguage, and every lookup then reads
// that row. Main thread only; the table does not change after construction.
#include "engine/media/input/QelInput.h"
#include "localisation/LanguageIndex.h"
#include "localisation/StringId.h"

#include <cstdint>
#include <string>
#include <unordered_map>

class Language {
public:
    // Fills the table from the built-in texts and checks it.
    Language();
    // The same from another table of LANGUAGE_MAX x STRING_MAX pointers,
    // language-major; a null entry is fatal ("String %d is missing from
    // language %d.", lowest language first, then lowest id).
    explicit Language(const char* const* sourceTexts);
    ~Language();

    Language(const Language&) = delete;
    Language& operator=(const Language&) = delete;

    // The text of id in the current language. No checks: the language must be
    // set and id must lie in the table.
    const char* getString(StringId id) const { return texts[currentLanguage][toIndex(id)]; }

    // Makes language (0 to LANGUAGE_MAX - 1, else fatal before anything is
    // stored) the current one and rewrites the engine's key names in it.
    // Called once per run by the loader.
    void setCurrentLanguage(LanguageIndex language);

    // The key names of all NUMKEYS slots in the current language, as
    // setCurrentLanguage writes them into the input service: a slot without a
    // name of its own reads "<unknown>-<slot>", slot 0 is empty. The texts
    // are copied as data, never used as formats.
    void writeKeyNames(std::string (&keyNames)[NUMKEYS]) const;

    // Row l, column i: the text of id i in language l; never null.
    const char* texts[LANGUAGE_MAX][STRING_MAX];
    // Key name ("LANGUAGENAME") to id, for every id.
    std::unordered_map<std::string, StringId> keyIds;
    // -1 until setCurrentLanguage runs.
    int32_t currentLanguage = -1;

private:
    void build(const char* const* sourceTexts);
};
