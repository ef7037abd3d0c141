// tovpack: builds, lists and unpacks the game's data archives.
//   tovpack c ARCHIVE DIR   pack every regular file below DIR, named by its
//                           path relative to DIR with '/' separators, sorted
//   tovpack t ARCHIVE       list the entries: uncompressed size, stored size, name
//   tovpack x ARCHIVE DIR   unpack the entries below DIR
// Packing uses the engine's archive writer, so the same files always give the
// same bytes. Exit status 0 on success, 1 on any error, 2 on bad usage.
#include "engine/core/storage/DiskFile.h"
#include "engine/core/storage/WadReader.h"
#include "engine/core/storage/WadWriter.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>
#include <unordered_set>
#include <vector>

namespace fs = std::filesystem;

namespace {

int fail(const std::string& message) {
    std::fprintf(stderr, "tovpack: %s\n", message.c_str());
    return 1;
}

bool readWhole(const std::string& path, std::vector<std::uint8_t>& out) {
    DiskFile f(path, DiskFile::READ);
    if (!f.bOk)
        return false;
    out.resize(static_cast<std::size_t>(f.size));
    return f.read(out.data(), f.size) == f.size;
}

int pack(const std::string& archive, const std::string& dir) {
    std::error_code ec;
    if (!fs::is_directory(dir, ec))
        return fail("'" + dir + "' is not a folder.");
    fs::path self = fs::weakly_canonical(archive, ec);
    std::vector<WadWriter::Source> sources;
    fs::recursive_directory_iterator it(dir, fs::directory_options::none, ec), end;
    for (; !ec && it != end; it.increment(ec)) {
        // Links are not followed: only real files and folders below DIR count.
        if (it->symlink_status(ec).type() != fs::file_type::regular)
            continue;
        std::error_code ec2;
        if (!self.empty() && fs::equivalent(it->path(), self, ec2))
            continue;
        std::string name = it->path().lexically_relative(dir).generic_string();
        sources.push_back({name, it->path().string()});
    }
    if (ec)
        return fail("cannot walk '" + dir + "': " + ec.message());
    std::sort(sources.begin(), sources.end(),
              [](const WadWriter::Source& a, const WadWriter::Source& b) { return a.name < b.name; });
    auto readSource = [](const WadWriter::Source& s, std::vector<std::uint8_t>& out) { return readWhole(s.path, out); };
    std::string error;
    if (!WadWriter::write(archive, sources, true, readSource, nullptr, error))
        return fail(error);
    return 0;
}

// The archive's entries in archive order, checked as the engine checks them.
bool readArchive(DiskFile& f, const std::string& archive, std::vector<WadEntry>& entries, std::string& error) {
    if (!f.bOk) {
        error = "cannot open '" + archive + "'.";
        return false;
    }
    std::vector<std::uint8_t> bytes(WAD_HEADER_SIZE);
    std::int32_t got = std::max(f.read(bytes.data(), WAD_HEADER_SIZE), 0);
    std::string problem;
    std::int64_t n = WadReader::directoryBytes(bytes.data(), static_cast<std::size_t>(got), f.size, problem);
    if (n >= 0) {
        bytes.resize(static_cast<std::size_t>(n));
        std::int32_t rest = static_cast<std::int32_t>(n - WAD_HEADER_SIZE);
        if (f.read(bytes.data() + WAD_HEADER_SIZE, rest) != rest)
            bytes.resize(static_cast<std::size_t>(got));
    }
    if (WadReader::readDirectory(bytes.data(), bytes.size(), f.size, archive, entries, problem) != WadStatus::Ok) {
        error = "archive '" + archive + "' is damaged: " + problem + ".";
        return false;
    }
    return true;
}

int list(const std::string& archive) {
    DiskFile f(archive, DiskFile::READ);
    std::vector<WadEntry> entries;
    std::string error;
    if (!readArchive(f, archive, entries, error))
        return fail(error);
    for (const WadEntry& e : entries)
        std::printf("%10d %10d %s\n", e.uncompressedSize, e.storedSize, e.name.c_str());
    return 0;
}

// Entry names are outside input: none may reach outside the target folder.
bool safeName(const std::string& name) {
    if (name.empty() || name.front() == '/' || name.back() == '/')
        return false;
    for (const fs::path& part : fs::path(name))
        if (part == ".." || part == ".")
            return false;
    return true;
}

int extract(const std::string& archive, const std::string& dir) {
    DiskFile f(archive, DiskFile::READ);
    std::vector<WadEntry> entries;
    std::string error;
    if (!readArchive(f, archive, entries, error))
        return fail(error);
    for (const WadEntry& e : entries)
        if (!safeName(e.name))
            return fail("entry '" + e.name + "' would leave the target folder; nothing extracted.");
    std::unordered_set<std::string> done;
    for (const WadEntry& e : entries) {
        // The first entry of a name wins, as when the engine mounts the archive.
        if (!done.insert(e.name).second)
            continue;
        std::vector<std::uint8_t> data;
        std::string problem;
        if (!WadReader::readEntry(f, e, data, problem))
            return fail("archive '" + archive + "' is damaged: " + problem + ".");
        fs::path target = fs::path(dir) / e.name;
        std::error_code ec;
        fs::create_directories(target.parent_path(), ec);
        DiskFile out(target.string(), DiskFile::WRITE);
        if (!out.write(data.data(), data.size()) || std::fflush(out.stream) != 0)
            return fail("cannot write '" + target.string() + "'.");
    }
    return 0;
}

int usage() {
    std::fprintf(stderr, "usage: tovpack c ARCHIVE DIR | t ARCHIVE | x ARCHIVE DIR\n");
    return 2;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 3)
        return usage();
    std::string command = argv[1];
    if (command == "c" && argc == 4)
        return pack(argv[2], argv[3]);
    if (command == "t" && argc == 3)
        return list(argv[2]);
    if (command == "x" && argc == 4)
        return extract(argv[2], argv[3]);
    return usage();
}
