#pragma once
// The files the server's pages link to (stylesheet, logo, screenshot, icon,
// the API's description), built into the program by cmake/TovEmbed.cmake so
// that the server needs no folder of its own besides its data.
#include <cstddef>
#include <string_view>

struct EmbeddedFile {
    const char* name;      // the file's name below /static/ (or the API's path)
    const char* mediaType; // its Content-Type
    std::string_view bytes;
};

extern const EmbeddedFile embeddedFiles[];
extern const std::size_t embeddedFileCount;
