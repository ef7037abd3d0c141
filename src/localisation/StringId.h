#pragma once
// The ids of every localised text. The value of an id is its position in
// StringIdList.h (counted from 0); ids are never stored or sent, so only the
// order and the contiguity of the runs read by offset matter.
//
// The enumeration is scoped because its key-name run shares its names with
// the key-code constants of the input layer (DIK_ESCAPE and the others). Its
// first id is STRING_NULL: its key in the language files is "NULL", a name
// C++ reserves for the null-pointer macro.

enum class StringId : int {
    STRING_NULL = 0,
#define STRING_ID(name) name,
#include "localisation/StringIdList.h"
#undef STRING_ID
};

// Number of string ids.
constexpr int STRING_MAX = static_cast<int>(StringId::GAMEOVER) + 1;
static_assert(STRING_MAX == 741, "the string catalogue has 741 ids");

// Column of an id in the language table.
constexpr int toIndex(StringId id) { return static_cast<int>(id); }

// Readers step through a run by offset (COUNTRYNONE + row, RANKING1 + place).
constexpr StringId operator+(StringId id, int offset) { return static_cast<StringId>(static_cast<int>(id) + offset); }
