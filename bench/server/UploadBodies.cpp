// Writes what the score server's benchmark posts: the form the game's
// upload screen sends (HttpRequest's multipart form with the record in its
// HSTfile part), around a record made by the game's own GlobalData after a
// game that ended in the hall of fame, so that its one played row is signed
// under the game's key as a player's is; then COUNT such signed rows (each
// with another name, score and wave). The other nine rows of the record are
// the defaults, which a server skips.
//
//   tovmira-upload-bodies COUNT FILE
//
// FILE holds the form, then the COUNT rows of HighscoreEntry::SIZE bytes.
// Prints
//   FORM length=<bytes> install-id-at=<offset> row-at=<offset> rows=<COUNT>
// with the offsets of the install id and of the first row in the form. A
// server keeps a signed row once, whatever install sends it, so the load
// script puts another of the rows into every request (and another install
// id, which lies outside the signed rows), and every upload is a new row
// without signing anything at load time.
#include "common/RecordLayout.h"
#include "support/GameRecord.h"
#include "support/UploadForm.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

int main(int argc, char** argv) {
    const int count = argc == 3 ? std::atoi(argv[1]) : 0;
    if (count <= 0) {
        std::fprintf(stderr, "usage: tovmira-upload-bodies COUNT FILE\n");
        return 2;
    }
    std::ofstream out(argv[2], std::ios::binary | std::ios::trunc);
    std::size_t length = 0;
    std::size_t installIdAt = 0;
    std::size_t rowAt = 0;
    std::string rows;
    for (int i = 0; i < count; ++i) {
        char name[HighscoreEntry::NAME_SIZE];
        std::snprintf(name, sizeof name, "Pilot%07d", i);
        testsupport::GameRecord record(0x01010101, i % 3 == 0 ? "DE" : i % 3 == 1 ? "FR" : "--");
        // Above the default table's best row, so the game puts it first.
        if (record.enter(name, 100001 + (i * 7919) % 4000000, 1 + i % 110, i % 2) != 0) {
            std::fprintf(stderr, "tovmira-upload-bodies: the row did not enter the table\n");
            return 1;
        }
        const std::string bytes = record.bytes();
        if (i == 0) {
            const std::string form = testsupport::uploadForm(bytes);
            length = form.size();
            installIdAt = form.find(bytes) + RecordLayout::INSTALL_ID.offset;
            rowAt = form.find(bytes) + static_cast<std::size_t>(RecordLayout::rowOffset(0));
            out.write(form.data(), static_cast<std::streamsize>(form.size()));
        }
        rows.append(bytes, static_cast<std::size_t>(RecordLayout::rowOffset(0)), HighscoreEntry::SIZE);
    }
    out.write(rows.data(), static_cast<std::streamsize>(rows.size()));
    out.close();
    if (!out) {
        std::fprintf(stderr, "tovmira-upload-bodies: cannot write %s\n", argv[2]);
        return 1;
    }
    std::printf("FORM length=%zu install-id-at=%zu row-at=%zu rows=%d\n", length, installIdAt, rowAt, count);
    return 0;
}
