// tov-record-maker OUT_DIR < ROWS
// Writes the 864-byte records the browser tests upload, signed as the game
// signs them (src/common, the same tag and layout as the game's), so the
// tests describe their rows as text and never carry a copy of the tag.
//
// Each line of ROWS is one row: "install country score wave difficulty time
// name", the name to the end of the line (code page 1252 bytes); a line
// "unsigned ..." makes a row a game with cheats allowed would make.
// Consecutive rows of one install and country make one record, ten rows at
// most; the records are written as OUT_DIR/record-NNNN.bin.
#include "common/HighscoreEntry.h"
#include "common/HighscoreTag.h"
#include "common/LittleEndian.h"
#include "common/RecordLayout.h"

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

namespace {

struct Record {
    std::uint32_t install = 0;
    std::string country;
    std::vector<std::uint8_t> bytes = std::vector<std::uint8_t>(RecordLayout::SIZE, 0);
    int rows = 0;
};

void start(Record& r, std::uint32_t install, const std::string& country) {
    r = Record{};
    r.install = install;
    r.country = country;
    std::memcpy(&r.bytes[RecordLayout::GAME_NAME.offset], RecordLayout::GAME_NAME_TEXT,
                sizeof RecordLayout::GAME_NAME_TEXT);
    std::memcpy(&r.bytes[RecordLayout::VERSION.offset], RecordLayout::VERSION_TEXT, sizeof RecordLayout::VERSION_TEXT);
    writeLE32(&r.bytes[RecordLayout::INSTALL_ID.offset], install);
    std::memcpy(&r.bytes[RecordLayout::COUNTRY_CODE.offset], country.data(), 2);
}

bool save(const Record& r, const std::string& dir, int number) {
    char name[32];
    std::snprintf(name, sizeof name, "/record-%04d.bin", number);
    std::ofstream out(dir + name, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(r.bytes.data()), std::streamsize(r.bytes.size()));
    return bool(out);
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: tov-record-maker OUT_DIR < ROWS\n");
        return 2;
    }
    const std::string dir = argv[1];
    Record record;
    int records = 0;
    bool bOpen = false;
    std::string line;
    for (int n = 1; std::getline(std::cin, line); ++n) {
        if (line.empty())
            continue;
        std::istringstream in(line);
        bool bUnsigned = false;
        if (line.rfind("unsigned ", 0) == 0) {
            bUnsigned = true;
            std::string word;
            in >> word;
        }
        std::uint32_t install;
        std::string country;
        HighscoreEntry row;
        in >> install >> country >> row.score >> row.wave >> row.difficulty >> row.time;
        std::string name;
        std::getline(in, name);
        if (!in.eof() && in.fail()) {
            std::fprintf(stderr, "tov-record-maker: line %d: install country score wave difficulty time name\n", n);
            return 1;
        }
        if (!name.empty() && name[0] == ' ')
            name.erase(0, 1);
        if (country.size() != 2 || name.size() >= sizeof row.name) {
            std::fprintf(stderr, "tov-record-maker: line %d: a two-letter country and a name of 15 bytes at most\n", n);
            return 1;
        }
        std::memcpy(row.name, name.data(), name.size());
        if (bOpen && (record.install != install || record.country != country || record.rows == RecordLayout::HIGHSCORES)) {
            if (!save(record, dir, records++))
                return 1;
            bOpen = false;
        }
        if (!bOpen) {
            start(record, install, country);
            bOpen = true;
        }
        std::uint8_t* at = &record.bytes[RecordLayout::rowOffset(record.rows++)];
        row.write(at);
        if (bUnsigned) {
            std::memset(at, 0, HighscoreEntry::TAG_SIZE);
            at[0] = 1;
        } else {
            HighscoreTag::sign(at, DEFAULT_HIGHSCORE_TAG_KEY);
        }
    }
    if (bOpen && !save(record, dir, records++))
        return 1;
    std::printf("%d\n", records);
    return 0;
}
