#pragma once
// Uploaded records made the way the game makes them: the game's own record
// (GlobalData with its defaults, no file), its rows entered by the game's
// insertHighscore (signed with the game's key, or unsigned), then its 864
// bytes as the upload sends them. For the refusals, a row can also be
// written field by field and signed after, or changed after it was signed.
#include "common/HighscoreTag.h"
#include "frontend/global/GlobalData.h"

#include <cstring>
#include <string>

namespace testsupport {

class GameRecord {
public:
    GameRecord(std::uint32_t installId, const char country[3]) : data(GlobalDataWithoutFile{}) {
        data.installId = installId;
        data.countryCode[0] = country[0];
        data.countryCode[1] = country[1];
    }

    // As the game enters a score at the end of a game; the row's slot.
    int enter(const std::string& name, int score, int wave, int difficulty, bool bSigned = true) {
        return data.insertHighscore(name, score, wave, difficulty, bSigned);
    }

    // Row i written as given; signed with key when bSign, else marked unsigned.
    void writeRow(int i, const std::string& name, int score, int wave, int difficulty, std::int64_t time,
                  bool bSign = true, std::uint32_t key = DEFAULT_HIGHSCORE_TAG_KEY) {
        HighscoreEntry& row = data.highscores[i];
        row = HighscoreEntry{};
        std::memcpy(row.name, name.data(), std::min<std::size_t>(name.size(), sizeof row.name));
        row.score = score;
        row.wave = wave;
        row.difficulty = difficulty;
        row.time = time;
        std::uint8_t bytes[HighscoreEntry::SIZE];
        row.write(bytes);
        if (bSign)
            HighscoreTag::sign(bytes, key);
        else
            bytes[0] = 1;
        row.read(bytes);
    }

    std::string bytes() const {
        std::string out(GlobalData::SIZE, '\0');
        data.toBytes(reinterpret_cast<std::uint8_t*>(out.data()));
        return out;
    }

    GlobalData data;
};

} // namespace testsupport
