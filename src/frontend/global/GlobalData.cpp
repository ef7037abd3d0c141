/*
 * Holds the game record in memory and converts it to and from a fixed little-endian layout, one
 * table row per field. Construction fills in defaults first and then lets load replace them, so a
 * missing or damaged file still leaves usable values. Outside bytes pass through readFields and
 * then checkFields, while saving goes through toBytes into the sealed file. One table of integer
 * settings supplies both the defaults and the accepted ranges. An empty dataFolder is the sign
 * that the closing save must write nothing.
 */
#include "frontend/global/GlobalData.h"

#include "common/FieldSpan.h"
#include "common/HighscoreTag.h"
#include "common/LittleEndian.h"
#include "common/RecordLayout.h"
#include "engine/core/config/MemoryIniFile.h"
#include "engine/core/config/SecureBlob.h"
#include "engine/core/engine/Qel.h"
#include "engine/core/engine/QelRandom.h"
#include "engine/media/input/QelInput.h"
#include "frontend/global/FrontEndPaths.h"
#include "frontend/global/Global.h"
#include "platform/win32/WinTime.h"

#include <algorithm>
#include <bit>
#include <climits>
#include <cstring>

namespace {

// The record's layout, one row per field, unused stretches included.
// The fields that leave the game (the upload) are the shared layout's.
constexpr FieldSpan GAME_NAME = RecordLayout::GAME_NAME;
constexpr FieldSpan VERSION = RecordLayout::VERSION;
constexpr FieldSpan RESERVED1 = RecordLayout::RESERVED1;
constexpr FieldSpan INSTALL_ID = RecordLayout::INSTALL_ID;
constexpr FieldSpan COUNTRY_CODE = RecordLayout::COUNTRY_CODE;
constexpr FieldSpan UNUSED86 = RecordLayout::UNUSED86;
constexpr FieldSpan HIGHSCORE_TABLE = RecordLayout::HIGHSCORE_TABLE;
// From here on the offsets are private to the local record, so they are spelled out instead of
// taken from the shared layout. Moving one makes existing record files read wrongly.
constexpr FieldSpan DETAIL_LEVEL{648, 4};
constexpr FieldSpan VIDEO_MODE{652, 4};
constexpr FieldSpan MAX_FPS{656, 4};
constexpr FieldSpan FULL_SCREEN{660, 1};
constexpr FieldSpan BILINEAR_FILTER{661, 1};
constexpr FieldSpan VSYNC{662, 1};
constexpr FieldSpan SHOW_FPS{663, 1};
constexpr FieldSpan AUDIO_QUALITY{664, 4};
constexpr FieldSpan SOUND_VOLUME{668, 4};
constexpr FieldSpan MUSIC_VOLUME{672, 4};
constexpr FieldSpan IN_GAME_MUSIC{676, 1};
constexpr FieldSpan UNUSED677{677, 3};
constexpr FieldSpan MOUSE_SPEED{680, 4};
constexpr FieldSpan ALLOW_CHEATS{684, 1};
constexpr FieldSpan SHARED_LIVES{685, 1};
constexpr FieldSpan UNUSED686{686, 2};
constexpr FieldSpan DIFFICULTY{688, 4};
constexpr FieldSpan RESERVED692{692, 1};
constexpr FieldSpan UNUSED693{693, 31};
constexpr FieldSpan NETWORK_WIZARD_DONE{724, 1};
constexpr FieldSpan UNUSED725{725, 3};
constexpr FieldSpan PUBLIC_ADDRESS{728, 16};
constexpr FieldSpan RESERVED744{744, 16};
constexpr FieldSpan COUNTRY_INDEX{760, 4};
constexpr FieldSpan GLOBE_POSITION{764, 12};
// Six actions times two players times four bytes is 48, so the bindings end at 824, where the
// extra binding starts.
constexpr FieldSpan KEY_BINDINGS{776, GlobalData::ACTIONS* GlobalData::PLAYERS * 4};
constexpr FieldSpan EXTRA_BINDING{824, 4};
constexpr FieldSpan UNUSED828{828, 4};
// The four unused bytes before this field bring the 64-bit time to 832, a multiple of eight.
constexpr FieldSpan RUN_START{832, 8};
constexpr FieldSpan PLAY_SECONDS{840, 4};
constexpr FieldSpan NAME_REQUESTED{844, 1};
constexpr FieldSpan UNUSED845{845, 19};

constexpr FieldSpan LAYOUT[] = {
    GAME_NAME,       VERSION,        RESERVED1,           INSTALL_ID,    COUNTRY_CODE,   UNUSED86,
    HIGHSCORE_TABLE, DETAIL_LEVEL,   VIDEO_MODE,          MAX_FPS,       FULL_SCREEN,    BILINEAR_FILTER,
    VSYNC,           SHOW_FPS,       AUDIO_QUALITY,       SOUND_VOLUME,  MUSIC_VOLUME,   IN_GAME_MUSIC,
    UNUSED677,       MOUSE_SPEED,    ALLOW_CHEATS,        SHARED_LIVES,  UNUSED686,      DIFFICULTY,
    RESERVED692,     UNUSED693,      NETWORK_WIZARD_DONE, UNUSED725,     PUBLIC_ADDRESS, RESERVED744,
    COUNTRY_INDEX,   GLOBE_POSITION, KEY_BINDINGS,        EXTRA_BINDING, UNUSED828,      RUN_START,
    PLAY_SECONDS,    NAME_REQUESTED, UNUSED845,
};
// Each row has to start where the previous one ends, and the last must end at SIZE: the flag at
// 724 takes 1 byte, the unused stretch at 725 takes 3, and the address follows at 728. A new field
// therefore has to take its bytes from an unused row.
static_assert(FieldSpan::tiles(LAYOUT, GlobalData::SIZE));
// toBytes and readFields copy these arrays with the row's size as the length, so an array of
// another size would be overrun or only partly copied.
static_assert(
    sizeof(GlobalData::reserved1) == RESERVED1.size && sizeof(GlobalData::unused86) == UNUSED86.size &&
    sizeof(GlobalData::unused677) == UNUSED677.size && sizeof(GlobalData::unused686) == UNUSED686.size &&
    sizeof(GlobalData::unused693) == UNUSED693.size && sizeof(GlobalData::unused725) == UNUSED725.size &&
    sizeof(GlobalData::reserved744) == RESERVED744.size && sizeof(GlobalData::unused828) == UNUSED828.size &&
    sizeof(GlobalData::unused845) == UNUSED845.size);

// The integer settings: their defaults and the ranges a loaded record must
// keep. The frame period is 1 / maxFps, and mouseSpeed -2 or below would
// give a sensitivity of zero or less.
struct IntSetting {
    // A pointer to member lets setDefaults and checkFields walk the same table for whichever
    // record they run on.
    std::int32_t GlobalData::*field;
    std::int32_t minimum;
    std::int32_t maximum;
    // Must itself lie between minimum and maximum, because checkFields stores it without a second
    // test.
    std::int32_t fallback;
};
// An integer setting without a row here would keep the random value setDefaults draws and would be
// accepted unchecked from a file. The lowest mouseSpeed, -1, still gives a sensitivity of -1 / 4 +
// 0.5 = 0.25.
constexpr IntSetting INT_SETTINGS[] = {
    {&GlobalData::detailLevel, 0, 1, 1},         {&GlobalData::videoMode, 0, 4, 1},
    {&GlobalData::maxFps, 1, 1000, 25},          {&GlobalData::audioQuality, 0, 2, 1},
    {&GlobalData::soundVolume, 0, 24, 24},       {&GlobalData::musicVolume, 0, 24, 15},
    {&GlobalData::mouseSpeed, -1, INT32_MAX, 2}, {&GlobalData::difficulty, 0, 1, 0},
    {&GlobalData::countryIndex, 0, 240, 0},      {&GlobalData::extraBinding, 0, NUMKEYS - 1, 0x14},
};

// Default key slots by action, for player 1 and player 2.
constexpr std::int32_t DEFAULT_KEY_BINDINGS[GlobalData::ACTIONS][GlobalData::PLAYERS] = {
    {0xCB, 0x1E}, // left: Left arrow, A
    {0xCD, 0x20}, // right: Right arrow, D
    {0xC8, 0x11}, // up: Up arrow, W
    {0xD0, 0x2D}, // down: Down arrow, X
    {0x39, 0x2A}, // fire: Space, Left Shift
    {0x1C, 0x1D}, // bomb: Enter, Left Ctrl
};

constexpr std::int32_t DEFAULT_RESERVED744[4] = {0, 2, 2, 0};

std::int64_t now() {
    return currentUnixTime();
}

// The bytes of a text field are kept as they are, but the field must end
// inside itself: one without a NUL loses its last character.
void terminateText(char* text, int size) {
    // The search stops at size bytes, so a field without a NUL is not read past its end. Sixteen
    // nonzero bytes in a 16-byte field come out as 15 characters and a NUL.
    if (std::memchr(text, 0, static_cast<std::size_t>(size)) == nullptr)
        text[size - 1] = 0;
}

// Copies at most size - 1 characters of text and its NUL; the bytes after
// the NUL stay as they were.
void copyText(char* field, int size, const std::string& text) {
    // One byte is held back for the NUL, so size must be at least 1. A 20-character name in a
    // 16-byte field is cut to 15, with the NUL at index 15.
    const std::size_t length = std::min(text.size(), static_cast<std::size_t>(size - 1));
    std::memcpy(field, text.data(), length);
    field[length] = 0;
}

// The cast keeps the bit pattern, so -1 is stored as four 0xFF bytes and readInt gets -1 back.
void writeInt(std::uint8_t* out, FieldSpan span, std::int32_t value) {
    writeLE32(out + span.offset, static_cast<std::uint32_t>(value));
}

std::int32_t readInt(const std::uint8_t* in, FieldSpan span) {
    return static_cast<std::int32_t>(readLE32(in + span.offset));
}

void writeFlag(std::uint8_t* out, FieldSpan span, bool value) {
    out[span.offset] = value ? 1 : 0;
}

// Comparing with zero turns whatever byte the input holds into a proper bool; copying the raw byte
// into a bool would not be valid. A nonzero byte other than 1 is written back as 1.
bool readFlag(const std::uint8_t* in, FieldSpan span) {
    return in[span.offset] != 0;
}

} // namespace

std::uint32_t randomUint32() {
    // The draws are separate statements because the operands of | have no fixed order of
    // evaluation; inside one expression the first draw might not land in the top byte.
    const int first = qelRand();
    const int second = qelRand();
    const int third = qelRand();
    const int fourth = qelRand();
    // The conversion to unsigned comes before the shift, so a top byte of 0x80 or more does not
    // run into a sign bit. Draws ending in 0x12, 0x34, 0x56 and 0x78 give 0x12345678.
    return std::uint32_t(first & 0xFF) << 24 | std::uint32_t(second & 0xFF) << 16 |
           std::uint32_t(third & 0xFF) << 8 | std::uint32_t(fourth & 0xFF);
}

std::uint32_t getHighscoreTagKey() {
    // The game itself never checks a tag; the score server does, with the
    // same default key.
    if (qel == nullptr || qel->pStaticConfig == nullptr)
        return DEFAULT_HIGHSCORE_TAG_KEY;
    // The configuration deals in signed integers, so the key is cast on the way in and back on the
    // way out; all 32 bits survive both casts.
    return static_cast<std::uint32_t>(qel->pStaticConfig->getInt(
        "GlobalData", "highscoreTagKey", static_cast<std::int32_t>(DEFAULT_HIGHSCORE_TAG_KEY)));
}

// dataFolder is left empty here, which is what makes addPlayTimeAndSave skip the file for such a
// record.
GlobalData::GlobalData(GlobalDataWithoutFile) {
    runStart = now();
    setDefaults();
}

// Delegating first gives each field a value before load runs, since load may leave the record as
// it is. A missing file also counts as success, so the folder is remembered and the first save
// creates the record.
GlobalData::GlobalData(const std::string& folder) : GlobalData(GlobalDataWithoutFile{}) {
    // A record that is there but cannot be read is not saved over: the
    // player may still get it back.
    if (load(folder))
        dataFolder = folder;
}

GlobalData::GlobalData() : GlobalData(getUserDataFolder()) {}

std::string GlobalData::getPath() {
    return Global::getGameName() + ".hst";
}

void GlobalData::setDefaults() {
    std::uint8_t noise[SIZE];
    // Four bytes are filled per step, so SIZE must be a multiple of four. The 864 bytes take 216
    // values, which advances the engine's generator by 864 draws.
    for (int at = 0; at < SIZE; at += 4)
        writeLE32(noise + at, randomUint32());
    // This has to come before the defaults, which then overwrite the named fields. The unused
    // stretches and the text bytes behind a NUL keep their random values. The range checks are
    // left out because the settings are all assigned below.
    readFields(noise);

    copyText(gameName, GAME_NAME_SIZE, Global::getGameName());
    copyText(version, VERSION_SIZE, Global::GAME_VERSION);
    reserved1[0] = 0;
    // Zero means no id yet; load replaces it with a random one.
    installId = 0;
    countryCode[0] = '-';
    countryCode[1] = '-';
    resetHighscores();
    for (const IntSetting& setting : INT_SETTINGS)
        this->*setting.field = setting.fallback;
    bFullScreen = true;
    bBilinearFilter = true;
    bVSync = true;
    bShowFps = false;
    bInGameMusic = true;
    bAllowCheats = false;
    bSharedLives = true;
    reserved692 = 0;
    bNetworkWizardDone = false;
    std::copy(std::begin(DEFAULT_RESERVED744), std::end(DEFAULT_RESERVED744), reserved744);
    std::memset(&publicAddress.sockAddr, 0, sizeof publicAddress.sockAddr);
    publicAddress.sockAddr.sin_family = winsock::AF_INET;
    // The same unit vector globeDirection gives for longitude 0 and latitude 0: (0, 0, -1).
    globePosition[0] = 0.0f;
    globePosition[1] = 0.0f;
    globePosition[2] = -1.0f;
    // A plain copy works because both arrays have the same [action][player] shape and element
    // type.
    std::memcpy(keyBindings, DEFAULT_KEY_BINDINGS, sizeof keyBindings);
    runStart = now();
    playSeconds = 0;
    bNameRequested = true;
}

void GlobalData::resetHighscores() {
    // Read once before the loop, so all ten rows carry the same time.
    const std::int64_t stamp = now();
    for (int i = 0; i < HIGHSCORES; ++i) {
        HighscoreEntry& row = highscores[i];
        std::memset(row.tag, 0, sizeof row.tag);
        row.name[0] = 0;
        row.difficulty = 0;
        // Scores fall with the index, giving the best-first order insertHighscore relies on. Row
        // 3, for instance, gets 70000 at wave 7.
        row.score = 100000 - 10000 * i;
        row.wave = 10 - i;
        row.time = stamp;
    }
}

int GlobalData::insertHighscore(const std::string& name, int score, int wave, int difficulty, bool sign) {
    int slot = 0;
    // Equal scores are passed over as well. On the default table a score of 70000 skips rows 0 to
    // 3 and takes slot 4, below the older 70000.
    while (slot < HIGHSCORES && highscores[slot].score >= score)
        ++slot;
    // A score of 10000 only ties the last default row, so it runs off the end and is refused
    // before anything has changed.
    if (slot == HIGHSCORES)
        return -1;

    // Moves from the bottom up so that each row is copied before it is overwritten; going down
    // would spread one row over all those below. For slot 9 the loop does nothing and the last row
    // is simply replaced.
    for (int i = HIGHSCORES - 1; i > slot; --i)
        highscores[i] = highscores[i - 1];

    // The row keeps its reserved word and whatever follows the name's NUL.
    HighscoreEntry& row = highscores[slot];
    // The row still holds the tag of the score that stood here, and the unsigned case sets only
    // the first byte, so the rest must be cleared.
    std::memset(row.tag, 0, sizeof row.tag);
    copyText(row.name, HighscoreEntry::NAME_SIZE, name);
    row.score = score;
    row.wave = wave;
    row.difficulty = difficulty;
    row.time = now();
    if (sign) {
        std::uint8_t bytes[HighscoreEntry::SIZE];
        // The digest is made from the row's stored form, so score, wave, difficulty, name and time
        // must all be final by now. Changing one of them later would leave the tag out of step.
        row.write(bytes);
        HighscoreTag::sign(bytes, getHighscoreTagKey());
        // Takes the tag from the front of the stored row, which holds only as long as the tag is
        // the first thing in that layout.
        std::memcpy(row.tag, bytes, sizeof row.tag);
    } else {
        row.tag[0] = 1;
    }
    return slot;
}

bool GlobalData::load(const std::string& folder) {
    std::uint8_t bytes[SIZE];
    const SealedFileState state = loadSealedRecord(folder, getPath(), Global::GAME_VERSION, bytes, SIZE);
    // In the other states the buffer is not used and the record keeps its current values.
    if (state == SealedFileState::Loaded)
        fromBytes(bytes);
    // A run start in the future (the clock was set back) stays.
    const std::int64_t stamp = now();
    // The file holds the start of an earlier run. Without this step the time between the two runs
    // would be counted as play time.
    if (runStart <= stamp)
        runStart = stamp;
    // Comes after the file has been taken over, so an id already stored there is kept.
    if (installId == 0)
        installId = randomUint32();
    return state != SealedFileState::Unreadable;
}

void GlobalData::save(const std::string& folder) const {
    std::uint8_t bytes[SIZE];
    toBytes(bytes);
    saveSecureBlobFile(folder, getPath(), Global::GAME_VERSION, bytes, SIZE);
}

// The run start is not moved on, so a second call would add the same seconds again.
void GlobalData::addPlayTimeAndSave() {
    std::int64_t elapsed = 0;
    // The run start is taken from a file without a range check, so the subtraction is guarded: an
    // overflow, or a start in the future, adds nothing.
    if (!__builtin_sub_overflow(now(), runStart, &elapsed) && elapsed > 0) {
        // Limiting the elapsed time first keeps the 64-bit sum from overflowing.
        const std::int64_t total = std::int64_t(playSeconds) + std::min<std::int64_t>(elapsed, INT32_MAX);
        // With 2147483640 seconds stored and 20 elapsed, the total stops at 2147483647 instead of
        // turning negative.
        playSeconds = static_cast<std::int32_t>(std::min<std::int64_t>(total, INT32_MAX));
    }
    if (!dataFolder.empty())
        save(dataFolder);
}

// Each row of LAYOUT is written here and read back in readFields, so a field has to be added to
// both. The caller provides SIZE bytes.
void GlobalData::toBytes(std::uint8_t* out) const {
    std::memcpy(out + GAME_NAME.offset, gameName, GAME_NAME.size);
    std::memcpy(out + VERSION.offset, version, VERSION.size);
    std::memcpy(out + RESERVED1.offset, reserved1, RESERVED1.size);
    writeLE32(out + INSTALL_ID.offset, installId);
    std::memcpy(out + COUNTRY_CODE.offset, countryCode, COUNTRY_CODE.size);
    std::memcpy(out + UNUSED86.offset, unused86, UNUSED86.size);
    for (int i = 0; i < HIGHSCORES; ++i)
        highscores[i].write(out + HIGHSCORE_TABLE.offset + i * HighscoreEntry::SIZE);
    writeInt(out, DETAIL_LEVEL, detailLevel);
    writeInt(out, VIDEO_MODE, videoMode);
    writeInt(out, MAX_FPS, maxFps);
    writeFlag(out, FULL_SCREEN, bFullScreen);
    writeFlag(out, BILINEAR_FILTER, bBilinearFilter);
    writeFlag(out, VSYNC, bVSync);
    writeFlag(out, SHOW_FPS, bShowFps);
    writeInt(out, AUDIO_QUALITY, audioQuality);
    writeInt(out, SOUND_VOLUME, soundVolume);
    writeInt(out, MUSIC_VOLUME, musicVolume);
    writeFlag(out, IN_GAME_MUSIC, bInGameMusic);
    std::memcpy(out + UNUSED677.offset, unused677, UNUSED677.size);
    writeInt(out, MOUSE_SPEED, mouseSpeed);
    writeFlag(out, ALLOW_CHEATS, bAllowCheats);
    writeFlag(out, SHARED_LIVES, bSharedLives);
    std::memcpy(out + UNUSED686.offset, unused686, UNUSED686.size);
    writeInt(out, DIFFICULTY, difficulty);
    out[RESERVED692.offset] = reserved692;
    std::memcpy(out + UNUSED693.offset, unused693, UNUSED693.size);
    writeFlag(out, NETWORK_WIZARD_DONE, bNetworkWizardDone);
    std::memcpy(out + UNUSED725.offset, unused725, UNUSED725.size);
    // Family little-endian; port and address are already in network order.
    const winsock::sockaddr_in& address = publicAddress.sockAddr;
    std::uint8_t* at = out + PUBLIC_ADDRESS.offset;
    writeLE16(at, static_cast<std::uint16_t>(address.sin_family));
    // Family, port, address and padding take 2, 2, 4 and 8 bytes, filling the 16-byte row exactly.
    std::memcpy(at + 2, &address.sin_port, 2);
    std::memcpy(at + 4, &address.sin_addr.s_addr, 4);
    std::memcpy(at + 8, address.sin_zero, 8);
    for (int i = 0; i < 4; ++i)
        writeLE32(out + RESERVED744.offset + 4 * i, static_cast<std::uint32_t>(reserved744[i]));
    writeInt(out, COUNTRY_INDEX, countryIndex);
    // Floats are stored by bit pattern and so come back exactly; -1.0f becomes 0xBF800000, written
    // as 00 00 80 BF.
    for (int i = 0; i < 3; ++i)
        writeLE32(out + GLOBE_POSITION.offset + 4 * i, std::bit_cast<std::uint32_t>(globePosition[i]));
    // One action spans 8 bytes, four per player. Player 2's fire key, action 4 and player 1 as
    // indexes, lies at 776 + 32 + 4 = 812. The 8 stands for PLAYERS * 4 and must change with it.
    for (int action = 0; action < ACTIONS; ++action)
        for (int player = 0; player < PLAYERS; ++player)
            writeLE32(out + KEY_BINDINGS.offset + action * 8 + player * 4,
                      static_cast<std::uint32_t>(keyBindings[action][player]));
    writeInt(out, EXTRA_BINDING, extraBinding);
    std::memcpy(out + UNUSED828.offset, unused828, UNUSED828.size);
    writeLE64(out + RUN_START.offset, static_cast<std::uint64_t>(runStart));
    writeInt(out, PLAY_SECONDS, playSeconds);
    writeFlag(out, NAME_REQUESTED, bNameRequested);
    std::memcpy(out + UNUSED845.offset, unused845, UNUSED845.size);
}

// There is no length argument, so the caller must make sure that SIZE bytes are there. The checks
// run on the fields, after the raw values have been stored.
void GlobalData::fromBytes(const std::uint8_t* in) {
    readFields(in);
    checkFields();
}

// Stores values exactly as found, even out of range, so a caller must either run checkFields
// afterwards or overwrite the fields, as setDefaults does.
void GlobalData::readFields(const std::uint8_t* in) {
    std::memcpy(gameName, in + GAME_NAME.offset, GAME_NAME.size);
    std::memcpy(version, in + VERSION.offset, VERSION.size);
    std::memcpy(reserved1, in + RESERVED1.offset, RESERVED1.size);
    installId = readLE32(in + INSTALL_ID.offset);
    std::memcpy(countryCode, in + COUNTRY_CODE.offset, COUNTRY_CODE.size);
    std::memcpy(unused86, in + UNUSED86.offset, UNUSED86.size);
    for (int i = 0; i < HIGHSCORES; ++i)
        highscores[i].read(in + HIGHSCORE_TABLE.offset + i * HighscoreEntry::SIZE);
    detailLevel = readInt(in, DETAIL_LEVEL);
    videoMode = readInt(in, VIDEO_MODE);
    maxFps = readInt(in, MAX_FPS);
    bFullScreen = readFlag(in, FULL_SCREEN);
    bBilinearFilter = readFlag(in, BILINEAR_FILTER);
    bVSync = readFlag(in, VSYNC);
    bShowFps = readFlag(in, SHOW_FPS);
    audioQuality = readInt(in, AUDIO_QUALITY);
    soundVolume = readInt(in, SOUND_VOLUME);
    musicVolume = readInt(in, MUSIC_VOLUME);
    bInGameMusic = readFlag(in, IN_GAME_MUSIC);
    std::memcpy(unused677, in + UNUSED677.offset, UNUSED677.size);
    mouseSpeed = readInt(in, MOUSE_SPEED);
    bAllowCheats = readFlag(in, ALLOW_CHEATS);
    bSharedLives = readFlag(in, SHARED_LIVES);
    std::memcpy(unused686, in + UNUSED686.offset, UNUSED686.size);
    difficulty = readInt(in, DIFFICULTY);
    reserved692 = in[RESERVED692.offset];
    std::memcpy(unused693, in + UNUSED693.offset, UNUSED693.size);
    bNetworkWizardDone = readFlag(in, NETWORK_WIZARD_DONE);
    std::memcpy(unused725, in + UNUSED725.offset, UNUSED725.size);
    winsock::sockaddr_in& address = publicAddress.sockAddr;
    const std::uint8_t* at = in + PUBLIC_ADDRESS.offset;
    address.sin_family = static_cast<short>(readLE16(at));
    std::memcpy(&address.sin_port, at + 2, 2);
    std::memcpy(&address.sin_addr.s_addr, at + 4, 4);
    std::memcpy(address.sin_zero, at + 8, 8);
    for (int i = 0; i < 4; ++i)
        reserved744[i] = static_cast<std::int32_t>(readLE32(in + RESERVED744.offset + 4 * i));
    countryIndex = readInt(in, COUNTRY_INDEX);
    for (int i = 0; i < 3; ++i)
        globePosition[i] = std::bit_cast<float>(readLE32(in + GLOBE_POSITION.offset + 4 * i));
    for (int action = 0; action < ACTIONS; ++action)
        for (int player = 0; player < PLAYERS; ++player)
            keyBindings[action][player] =
                static_cast<std::int32_t>(readLE32(in + KEY_BINDINGS.offset + action * 8 + player * 4));
    extraBinding = readInt(in, EXTRA_BINDING);
    std::memcpy(unused828, in + UNUSED828.offset, UNUSED828.size);
    runStart = static_cast<std::int64_t>(readLE64(in + RUN_START.offset));
    playSeconds = readInt(in, PLAY_SECONDS);
    bNameRequested = readFlag(in, NAME_REQUESTED);
    std::memcpy(unused845, in + UNUSED845.offset, UNUSED845.size);
}

// The country code is not terminated here because it is two characters without a NUL.
void GlobalData::checkFields() {
    terminateText(gameName, GAME_NAME_SIZE);
    terminateText(version, VERSION_SIZE);
    for (HighscoreEntry& row : highscores)
        terminateText(row.name, HighscoreEntry::NAME_SIZE);
    // A value out of range goes back to its default rather than to the nearest limit: a music
    // volume of 30 becomes 15, not 24.
    for (const IntSetting& setting : INT_SETTINGS) {
        std::int32_t& value = this->*setting.field;
        if (value < setting.minimum || value > setting.maximum)
            value = setting.fallback;
    }
    // Slots are repaired one by one, so a bad key costs only that player's binding for that
    // action. The slots are signed, which is why values below zero need their own test.
    for (int action = 0; action < ACTIONS; ++action)
        for (int player = 0; player < PLAYERS; ++player)
            if (keyBindings[action][player] < 0 || keyBindings[action][player] >= NUMKEYS)
                keyBindings[action][player] = DEFAULT_KEY_BINDINGS[action][player];
}
