// The game record's and the profiles' field checks over arbitrary bytes, and
// the operations that work on the checked records. The first byte picks a
// step from STEPS; the rest is that step's input: the record's bytes (short
// input is padded with zeros), then the operations to run on it. Further
// steps over the front end's records go into STEPS.
#include "engine/core/engine/Qel.h"
#include "frontend/global/Global.h"
#include "frontend/global/GlobalData.h"
#include "frontend/global/ProfileManager.h"
#include "localisation/Language.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <memory>
#include <string>

namespace {

// Reads the step's input front to back; past its end every read gives zeros.
struct Input {
    const std::uint8_t* data;
    std::size_t size;

    void take(void* out, std::size_t count) {
        const std::size_t n = std::min(count, size);
        std::memcpy(out, data, n);
        std::memset(static_cast<std::uint8_t*>(out) + n, 0, count - n);
        data += n;
        size -= n;
    }
    std::uint8_t byte() {
        std::uint8_t b;
        take(&b, 1);
        return b;
    }
    std::int32_t int32() {
        std::uint8_t b[4];
        take(b, 4);
        return static_cast<std::int32_t>(std::uint32_t(b[0]) | std::uint32_t(b[1]) << 8 |
                                         std::uint32_t(b[2]) << 16 | std::uint32_t(b[3]) << 24);
    }
    // A text of up to 31 bytes, NULs included.
    std::string text() {
        std::string s(byte() % 32, '\0');
        take(s.data(), s.size());
        return s;
    }
};

bool endsInside(const char* text, std::size_t size) {
    return std::memchr(text, 0, size) != nullptr;
}

bool inRange(std::int32_t value, std::int32_t minimum, std::int32_t maximum) {
    return value >= minimum && value <= maximum;
}

void checkGameRecord(const GlobalData& record) {
    bool ok = endsInside(record.gameName, sizeof record.gameName) &&
              endsInside(record.version, sizeof record.version) && inRange(record.maxFps, 1, 1000) &&
              inRange(record.videoMode, 0, 4) && inRange(record.audioQuality, 0, 2) &&
              inRange(record.soundVolume, 0, 24) && inRange(record.musicVolume, 0, 24) &&
              inRange(record.detailLevel, 0, 1) && inRange(record.difficulty, 0, 1) &&
              record.mouseSpeed / 4.0f + 0.5f > 0.0f && inRange(record.countryIndex, 0, 240) &&
              inRange(record.extraBinding, 0, 311);
    for (const auto& action : record.keyBindings)
        for (std::int32_t binding : action)
            ok = ok && inRange(binding, 0, 311);
    for (const HighscoreEntry& row : record.highscores)
        ok = ok && endsInside(row.name, sizeof row.name);
    if (!ok)
        __builtin_trap();
}

// A checked record is a fixed point: written and read again it stays the same.
template <typename Record, int SIZE, typename Make> void checkFixedPoint(const Record& record, Make make) {
    std::uint8_t first[SIZE];
    std::uint8_t second[SIZE];
    record.toBytes(first);
    auto again = make();
    again->fromBytes(first);
    again->toBytes(second);
    if (std::memcmp(first, second, SIZE) != 0)
        __builtin_trap();
}

void fuzzGameRecord(Input input) {
    std::uint8_t bytes[GlobalData::SIZE];
    input.take(bytes, sizeof bytes);
    GlobalData record{GlobalDataWithoutFile{}};
    record.fromBytes(bytes);
    checkGameRecord(record);
    checkFixedPoint<GlobalData, GlobalData::SIZE>(
        record, [] { return std::make_unique<GlobalData>(GlobalDataWithoutFile{}); });

    // Scores entered into the checked table: the slot is the first row with a
    // lower score, and the row holds the score and a terminated name.
    for (int i = 0; i < 16 && input.size > 0; ++i) {
        const std::int32_t score = input.int32();
        const std::int32_t wave = input.int32();
        const std::uint8_t flags = input.byte();
        const std::string name = input.text();
        const int slot = record.insertHighscore(name, score, wave, flags & 1, (flags & 2) != 0);
        if (slot < -1 || slot >= GlobalData::HIGHSCORES)
            __builtin_trap();
        const int end = slot < 0 ? GlobalData::HIGHSCORES : slot;
        for (int row = 0; row < end; ++row)
            if (record.highscores[row].score < score)
                __builtin_trap();
        if (slot >= 0 && (record.highscores[slot].score != score || record.highscores[slot].wave != wave))
            __builtin_trap();
        checkGameRecord(record);
    }
}

void checkProfiles(const ProfileManager& manager) {
    bool ok = inRange(manager.currentProfile, 0, ProfileManager::MAXPROFILES - 1) &&
              inRange(manager.highlightSlot, -1, GlobalData::HIGHSCORES - 1) &&
              std::strlen(manager.getCurrentProfileName()) < Profile::NAME_SIZE;
    for (const Profile& profile : manager.profiles)
        ok = ok && endsInside(profile.name, sizeof profile.name);
    if (!ok)
        __builtin_trap();
}

void fuzzProfiles(Input input) {
    std::uint8_t bytes[ProfileManager::SIZE];
    input.take(bytes, sizeof bytes);
    ProfileManager manager{ProfilesWithoutFile{}};
    manager.fromBytes(bytes);
    checkProfiles(manager);
    checkFixedPoint<ProfileManager, ProfileManager::SIZE>(
        manager, [] { return std::make_unique<ProfileManager>(ProfilesWithoutFile{}); });

    // What the players screen does: add, delete the current profile, pick a row.
    for (int i = 0; i < 32 && input.size > 0; ++i) {
        const std::uint8_t op = input.byte();
        const int before = manager.countProfiles();
        switch (op % 3) {
        case 0:
            manager.addProfile(input.text());
            break;
        case 1:
            manager.deleteProfile(manager.currentProfile);
            break;
        default:
            manager.currentProfile = (op / 3) % ProfileManager::MAXPROFILES;
            manager.onCurrentProfileChanged();
            break;
        }
        const int after = manager.countProfiles();
        if (after < 0 || after > ProfileManager::MAXPROFILES || after > before + 1)
            __builtin_trap();
        checkProfiles(manager);
    }
}

class FuzzGlobal : public Global {
public:
    FuzzGlobal() : Global(GlobalWithoutFiles{}) {}
    void bindResources() override {}
};

// An engine with only its clock and a language, made once: enough for the
// settings to reach the frame pacer and the mixer and for numbers to group.
void ensureEngine() {
    static Qel* engine = [] {
        auto* e = new Qel(QelWithoutServices{});
        e->pLanguage = new Language();
        return e;
    }();
    qel = engine;
}

// A checked record is safe to push into the engine, and each of its scores
// prints in every language: digits in groups of three behind an optional sign.
void fuzzSettingsAndNumbers(Input input) {
    ensureEngine();
    std::uint8_t bytes[GlobalData::SIZE];
    input.take(bytes, sizeof bytes);
    FuzzGlobal g;
    g.gameData.fromBytes(bytes);
    g.applySettings();
    for (int language = 0; language < LANGUAGE_MAX; ++language) {
        qel->pLanguage->currentLanguage = language;
        const char* separator = qel->pLanguage->getString(StringId::THOUSANDSEPARATOR);
        for (const HighscoreEntry& row : g.gameData.highscores) {
            for (std::int32_t value : {row.score, row.wave, input.int32()}) {
                std::string text = Global::formatNumber(value);
                std::string digits;
                size_t start = text[0] == '-' ? 1 : 0;
                for (size_t i = start; i < text.size(); ++i)
                    if (text[i] != *separator)
                        digits += text[i];
                if (digits.empty() || digits.size() > 10 || (value < 0) != (start == 1) ||
                    std::to_string(static_cast<long long>(value) < 0 ? -static_cast<long long>(value)
                                                                     : static_cast<long long>(value)) != digits)
                    __builtin_trap();
            }
        }
    }
}

using Step = void (*)(Input input);
constexpr Step STEPS[] = {
    fuzzGameRecord,
    fuzzProfiles,
    fuzzSettingsAndNumbers,
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1 || size > 4096)
        return 0;
    STEPS[data[0] % std::size(STEPS)](Input{data + 1, size - 1});
    return 0;
}
