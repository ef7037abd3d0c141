#include "localisation/Language.h"

#include "engine/core/engine/Qel.h"
#include "engine/core/objects/Utilities.h"
#include "engine/core/storage/ErrorManager.h"
#include "localisation/LanguageTexts.h"

#include <cstdint>

namespace {

// Key names of the table, in id order (the map is filled from it).
const char* const keyNameOfId[STRING_MAX] = {
    "NULL",
#define STRING_ID(name) #name,
#include "localisation/StringIdList.h"
#undef STRING_ID
};

// The key slot of every named key, in id order from DIK_ESCAPE to
// DIK_MOUSEBUTTON3: a keyboard key's slot is its key code; the joystick and
// mouse names sit in the pseudo-key slots above 255.
constexpr uint16_t namedKeySlots[] = {
    // 0x01-0x53: Escape to the keypad's decimal point, every code named.
    1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28,
    29, 30, 31, 32, 33, 34, 35, 36, 37, 38, 39, 40, 41, 42, 43, 44, 45, 46, 47, 48, 49, 50, 51, 52, 53, 54,
    55, 56, 57, 58, 59, 60, 61, 62, 63, 64, 65, 66, 67, 68, 69, 70, 71, 72, 73, 74, 75, 76, 77, 78, 79, 80,
    81, 82, 83,
    86, 87, 88,                                         // OEM_102, F11, F12
    100, 101, 102,                                      // F13-F15
    112, 115, 121, 123, 125, 126,                       // KANA ... ABNT_C2
    141, 144, 145, 146, 147, 148, 149, 150, 151, 153,   // NUMPADEQUALS ... NEXTTRACK
    156, 157, 160, 161, 162, 164,                       // NUMPADENTER ... MEDIASTOP
    174, 176, 178, 179, 181, 183, 184,                  // VOLUMEDOWN ... RMENU
    197, 199, 200, 201, 203, 205, 207, 208, 209, 210, 211, // PAUSE ... DELETE
    219, 220, 221, 222, 223, 227,                       // LWIN ... WAKE
    229, 230, 231, 232, 233, 234, 235, 236, 237,        // WEBSEARCH ... MEDIASELECT
    256, 257, 258, 259,                                 // joystick directions
    272, 273, 274, 275, 276, 277, 278, 279, 280, 281, 282, 283, 284, 285, 286, 287, // joystick buttons
    288, 289, 290, 291, 292, 293, 294, 295, 296, 297, 298, 299, 300, 301, 302, 303,
    304, 305, 306, 307,                                 // mouse directions
    308, 309, 310, 311,                                 // mouse buttons
};

constexpr int firstNamedKey = toIndex(StringId::DIK_ESCAPE);
constexpr int namedKeyCount = sizeof(namedKeySlots) / sizeof(namedKeySlots[0]);
static_assert(namedKeyCount == toIndex(StringId::DIK_MOUSEBUTTON3) - firstNamedKey + 1,
              "one slot per named key");
static_assert(toIndex(StringId::DIK_MEDIASELECT) - firstNamedKey == 143, "144 keyboard names");

// The stored index is checked before it is used; the parameter carries the
// field's name so that the assertion texts read "currentLanguage>=0" and
// "currentLanguage<LANGUAGE_MAX".
void checkLanguageIndex(int32_t currentLanguage) {
    QEL_ASSERT(currentLanguage>=0, "Language::setCurrentLanguage");
    QEL_ASSERT(currentLanguage<LANGUAGE_MAX, "Language::setCurrentLanguage");
}

} // namespace

Language::Language() : Language(&builtInTexts[0][0]) {}

Language::Language(const char* const* sourceTexts) { build(sourceTexts); }

Language::~Language() = default;

void Language::build(const char* const* sourceTexts) {
    keyIds.reserve(STRING_MAX);
    for (int id = 0; id < STRING_MAX; ++id)
        keyIds.emplace(keyNameOfId[id], static_cast<StringId>(id));
    for (int language = 0; language < LANGUAGE_MAX; ++language)
        for (int id = 0; id < STRING_MAX; ++id) {
            texts[language][id] = sourceTexts[language * STRING_MAX + id];
            if (!texts[language][id])
                QEL_ERROR(format("String %d is missing from language %d.", id, language), "Language::Language");
        }
}

void Language::setCurrentLanguage(LanguageIndex language) {
    checkLanguageIndex(language);
    currentLanguage = language;
    // Without an input service (tools, tests) there are no key names to write.
    if (qel && qel->pQelInput)
        writeKeyNames(qel->pQelInput->keyNames);
}

void Language::writeKeyNames(std::string (&keyNames)[NUMKEYS]) const {
    const char* const* row = texts[currentLanguage];
    const char* unknown = row[toIndex(StringId::DIK_UNKNOWN)];
    for (int slot = 0; slot < NUMKEYS; ++slot)
        keyNames[slot] = format("%s-%d", unknown, slot);
    keyNames[0].clear();
    for (int i = 0; i < namedKeyCount; ++i)
        keyNames[namedKeySlots[i]] = row[firstNamedKey + i];
}
