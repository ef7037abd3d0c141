#pragma once
// POSIX file calls behind the engine's file classes.
#include <cstdint>
#include <cstdio>

// Opens path for binary reading only when it is a regular file (a folder,
// device or pipe is refused without blocking). On success *pSize receives its
// length. Null on any failure.
std::FILE* openRegularFileForReading(const char* path, std::int64_t* pSize);
