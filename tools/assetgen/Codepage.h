#pragma once
// Windows code page 1252, the byte encoding of the game's texts.
#include <cstdint>
#include <string>

namespace assetgen {

// The Unicode code point of a cp1252 byte; 0 for the five unassigned bytes.
uint32_t cp1252ToUnicode(uint8_t byte);
// The cp1252 byte of a code point, or -1 when the code page lacks it.
int unicodeToCp1252(uint32_t codePoint);
// "U+00E9": the usual name of a code point, for messages.
std::string codePointName(uint32_t codePoint);
// Decodes UTF-8 text into cp1252 bytes; a character outside the code page
// or a malformed sequence throws, naming the text.
std::string utf8ToCp1252(const std::string& text);

}  // namespace assetgen
