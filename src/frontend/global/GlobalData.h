#pragma once
// The persistent game record: the player's settings, both players' key
// bindings, the ten-row high-score table, the chosen country, the address the
// network test found and the total play time. Its 864-byte form (toBytes) is
// both the payload of the sealed file "Tovmira.hst" in the data folder and
// what the score upload sends; it is written and read field by field,
// little-endian. Bytes that no field covers are drawn at random with the
// defaults and then kept as they are, so a record loaded and saved again
// comes out byte for byte the same.
//
// The settings pages bind their widgets straight to the fields below, and the
// game reads them while playing. The record is loaded once when it is built,
// edited in memory, and written once, by addPlayTimeAndSave, when the program
// closes normally; a fatal error loses that run's changes. A missing file
// gives the defaults. A file that is there but does not load is never lost:
// a damaged or wrongly sized one is kept aside under another name and a new
// one is saved; one that cannot be opened or read is left as it is and not
// saved over in that run (both logged, see loadSealedRecord).
//
// Main thread only.
#include "common/HighscoreEntry.h"
#include "common/RecordLayout.h"
#include "engine/core/net/NetAddress.h"

#include <cstdint>
#include <string>

// Selects a record with the defaults and no file behind it (tests, fuzzing).
struct GlobalDataWithoutFile {};

class GlobalData {
public:
    static constexpr int SIZE = RecordLayout::SIZE;
    static constexpr int HIGHSCORES = RecordLayout::HIGHSCORES;
    static constexpr int ACTIONS = 6;
    static constexpr int PLAYERS = 2;
    // The action of keyBindings that fires (also skips skippable screens).
    static constexpr int ACTION_FIRE = 4;
    static constexpr int GAME_NAME_SIZE = RecordLayout::GAME_NAME.size;
    static constexpr int VERSION_SIZE = RecordLayout::VERSION.size;

    // Stamps the run start, makes the defaults, then loads the record from
    // folder (getUserDataFolder() by default) and keeps that folder for the
    // save at exit, unless the file there could not be read.
    explicit GlobalData(const std::string& folder);
    GlobalData();
    explicit GlobalData(GlobalDataWithoutFile);

    // Draws every byte of the record at random, then writes every default:
    // the names, the default high-score table, the settings, the reserved
    // words, the address, the country, the key bindings, run start = now,
    // no play time.
    void setDefaults();
    // The default table: rows 0 to 9 score 100000 down to 10000 at waves 10
    // down to 1, with empty names and zero tags, stamped now.
    void resetHighscores();
    // Enters a score: the new row goes above the first row with a strictly
    // lower score (so a tie goes below the row it ties with), the rows below
    // move down and the tenth drops off. At most 15 characters of the name
    // are kept. A signed row carries the keyed digest of its bytes, an
    // unsigned one a 1 in its first tag byte. Returns the row, or -1 (and
    // changes nothing) when the score beats no row. Does not save.
    int insertHighscore(const std::string& name, int score, int wave, int difficulty, bool sign);

    // Replaces the record by the sealed file in folder when it unseals to
    // exactly SIZE bytes; otherwise the record stays as it is (a damaged
    // file is moved aside). Then moves the run start up to now unless it
    // lies in the future, and gives a zero install id a random value. False
    // when the file is there but could not be read: it must not be saved
    // over.
    bool load(const std::string& folder);
    // Seals the record into folder; a failed save keeps the old file and is logged.
    void save(const std::string& folder) const;
    // Adds the seconds since the run start to the play time when that is
    // positive (holding at INT32_MAX), then saves into the folder the record
    // was loaded from (nothing for a record without a file). Only the normal
    // exit calls it.
    void addPlayTimeAndSave();
    // "Tovmira.hst": the record's file name inside the data folder, also the
    // uploaded file's name.
    static std::string getPath();

    // The record's SIZE bytes, as saved and uploaded.
    void toBytes(std::uint8_t* out) const;
    // Takes the record from SIZE bytes of outside input: every field is
    // read, then checked, and a value out of its range gets its default.
    void fromBytes(const std::uint8_t* in);

    char gameName[GAME_NAME_SIZE];
    char version[VERSION_SIZE];
    // Reserved: nothing else in the game reads or writes it.
    std::uint8_t reserved1[32];
    std::uint32_t installId;
    // ISO code of the chosen country, "--" for none; no NUL.
    char countryCode[2];
    // Best first.
    HighscoreEntry highscores[HIGHSCORES];
    std::int32_t detailLevel;
    // 0 320x240, 1 640x480, 2 800x600, 3 1024x768, 4 the desktop's size.
    std::int32_t videoMode;
    std::int32_t maxFps;
    bool bFullScreen;
    bool bBilinearFilter;
    bool bVSync;
    bool bShowFps;
    // 0 11025 Hz, 1 22050 Hz, 2 44100 Hz.
    std::int32_t audioQuality;
    std::int32_t soundVolume;
    std::int32_t musicVolume;
    bool bInGameMusic;
    // Mouse sensitivity = mouseSpeed / 4 + 0.5.
    std::int32_t mouseSpeed;
    bool bAllowCheats;
    bool bSharedLives;
    // 0 rookie, 1 veteran.
    std::int32_t difficulty;
    bool bNetworkWizardDone;
    // What the network test reported; 0.0.0.0 port 0 until then.
    NetAddress publicAddress;
    // Position in the sorted country order of the country selector.
    std::int32_t countryIndex;
    float globePosition[3];
    // [action][player] input key slots; actions left, right, up, down, fire, bomb.
    std::int32_t keyBindings[ACTIONS][PLAYERS];
    std::int32_t extraBinding;
    std::int64_t runStart;
    std::int32_t playSeconds;
    // Set by the main menu's greeting while the current profile has no name.
    bool bNameRequested;

    // The bytes no field above covers, by their offset in the record.
    std::uint8_t unused86[2];
    std::uint8_t unused677[3];
    std::uint8_t unused686[2];
    std::uint8_t reserved692;
    std::uint8_t unused693[31];
    std::uint8_t unused725[3];
    std::int32_t reserved744[4];
    std::uint8_t unused828[4];
    std::uint8_t unused845[19];

    // The folder given at construction, where addPlayTimeAndSave writes;
    // empty for a record without a file, or whose file could not be read.
    std::string dataFolder;

private:
    // fromBytes without the checks.
    void readFields(const std::uint8_t* in);
    // The field checks of fromBytes.
    void checkFields();
};

// Four draws of the engine's generator, one byte each (its low eight bits),
// the first draw giving the most significant byte.
std::uint32_t randomUint32();

// The key of the signed high-score rows' digest: the static configuration's
// "highscoreTagKey" in section "GlobalData", or its built-in default when
// there is no engine or no such key.
std::uint32_t getHighscoreTagKey();
