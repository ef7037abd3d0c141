#pragma once
// Byte helpers of the record tests: little-endian numbers as byte runs,
// sealing a payload into a scratch folder and unsealing it again, and the
// damage the unusable-file tests do to a record.
#include "engine/core/config/SecureBlob.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <linux/capability.h>
#include <string>
#include <sys/syscall.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace recordtest {

using Bytes = std::vector<std::uint8_t>;

inline Bytes le32(std::uint32_t v) {
    return {std::uint8_t(v), std::uint8_t(v >> 8), std::uint8_t(v >> 16), std::uint8_t(v >> 24)};
}

inline Bytes text(const std::string& s) {
    return Bytes(s.begin(), s.end());
}

inline Bytes textWithNul(const std::string& s) {
    Bytes b = text(s);
    b.push_back(0);
    return b;
}

inline std::int64_t readLE64At(const Bytes& bytes, int offset) {
    std::uint64_t v = 0;
    for (int i = 7; i >= 0; --i)
        v = v << 8 | bytes[static_cast<std::size_t>(offset + i)];
    return static_cast<std::int64_t>(v);
}

inline void put(Bytes& bytes, int offset, const Bytes& run) {
    std::memcpy(bytes.data() + offset, run.data(), run.size());
}

inline Bytes slice(const Bytes& bytes, int offset, std::size_t size) {
    return Bytes(bytes.begin() + offset, bytes.begin() + offset + static_cast<std::ptrdiff_t>(size));
}

// bytes with one 0 byte more at the end.
inline Bytes withExtraByte(Bytes bytes) {
    bytes.push_back(0);
    return bytes;
}

// Flips one bit (0x40) of the byte at offset of the file, in place.
inline void flipByteAt(const std::filesystem::path& file, std::streamoff offset) {
    std::fstream stream(file, std::ios::in | std::ios::out | std::ios::binary);
    stream.seekg(offset);
    const int byte = stream.get();
    stream.seekp(offset);
    stream.put(static_cast<char>(byte ^ 0x40));
}

// Seals payload as fileName in folder, as the game saves its records.
inline void seal(const std::filesystem::path& folder, const std::string& fileName, const Bytes& payload,
                 const std::string& version = "2.90") {
    saveSecureBlobFile(folder.string(), fileName, version, payload.data(), static_cast<int>(payload.size()));
}

// The payload of a sealed record of the given size; empty when it does not unseal.
inline Bytes unseal(const std::filesystem::path& folder, const std::string& fileName, int size) {
    Bytes payload(static_cast<std::size_t>(size));
    if (!loadSecureBlobFile(folder.string(), fileName, "2.90", payload.data(), size))
        payload.clear();
    return payload;
}

inline Bytes fileBytes(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
}

// The files beside fileName in folder that keep an unreadable one aside.
inline std::vector<std::filesystem::path> keptAside(const std::filesystem::path& folder, const std::string& fileName) {
    std::vector<std::filesystem::path> kept;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        if (entry.path().filename().string().rfind(fileName + ".unreadable-", 0) == 0)
            kept.push_back(entry.path());
    return kept;
}

// Runs body on a thread of its own that, when the tests run as root, has
// given up root's right to open any file, so that a file of mode 000 cannot
// be opened there, as for every other user. Capabilities belong to a thread,
// so the rest of the test keeps them.
inline void withoutFileOverride(const std::function<void()>& body) {
    std::thread worker([&] {
        if (geteuid() == 0) {
            __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
            __user_cap_data_struct caps[2]{};
            ASSERT_EQ(syscall(SYS_capget, &header, caps), 0);
            for (int cap : {CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH})
                caps[cap / 32].effective &= ~(1u << (cap % 32));
            ASSERT_EQ(syscall(SYS_capset, &header, caps), 0);
        }
        body();
    });
    worker.join();
}

} // namespace recordtest
