/*
 * Keeps the profile slots in memory and moves them to and from one sealed record. A constructor
 * given a folder loads over zeroed slots and remembers that folder unless the file was unreadable,
 * and the destructor saves only when a folder was remembered. The first byte of a name tells a
 * used slot from a free one, and adding, deleting and counting all rely on it. Adding also
 * announces the new current profile, which resets the highlight.
 */
#include "frontend/global/ProfileManager.h"

#include "common/FieldSpan.h"
#include "common/LittleEndian.h"
#include "engine/core/config/SecureBlob.h"
#include "engine/core/objects/Utilities.h"
#include "engine/core/storage/Logger.h"
#include "frontend/global/FrontEndPaths.h"
#include "frontend/global/Global.h"
#include "frontend/global/GlobalData.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr FieldSpan HIGHLIGHT_SLOT{0, 4};
constexpr FieldSpan CURRENT_PROFILE{4, 4};
constexpr FieldSpan PROFILES{8, ProfileManager::MAXPROFILES* Profile::SIZE};

constexpr FieldSpan LAYOUT[] = {HIGHLIGHT_SLOT, CURRENT_PROFILE, PROFILES};
static_assert(FieldSpan::tiles(LAYOUT, ProfileManager::SIZE));

} // namespace

ProfileManager::ProfileManager(ProfilesWithoutFile) {
    // A Profile made alone draws an id; the manager's slots start all zero.
    for (Profile& profile : profiles) {
        std::memset(profile.name, 0, sizeof profile.name);
        profile.id = 0;
    }
}

// Delegating first fills in the defaults, so the slots hold valid values even when load changes
// nothing.
ProfileManager::ProfileManager(const std::string& folder) : ProfileManager(ProfilesWithoutFile{}) {
    // A file that is there but cannot be read is not saved over: the player
    // may still get it back.
    if (load(folder))
        dataFolder = folder;
    // Runs whether or not load succeeded, and drops a highlight that came in from the file.
    onCurrentProfileChanged();
}

ProfileManager::ProfileManager() : ProfileManager(getUserDataFolder()) {}

ProfileManager::~ProfileManager() {
    if (!dataFolder.empty())
        save(dataFolder);
}

std::string ProfileManager::getPath() {
    return Global::getGameName() + ".pro";
}

bool ProfileManager::load(const std::string& folder) {
    std::uint8_t bytes[SIZE];
    const SealedFileState state = loadSealedRecord(folder, getPath(), Global::GAME_VERSION, bytes, SIZE);
    if (state == SealedFileState::Loaded)
        fromBytes(bytes);
    // Unreadable is the one state that forbids a later save; the others allow it, even when the
    // slots were not replaced.
    return state != SealedFileState::Unreadable;
}

void ProfileManager::save(const std::string& folder) const {
    std::uint8_t bytes[SIZE];
    toBytes(bytes);
    saveSecureBlobFile(folder, getPath(), Global::GAME_VERSION, bytes, SIZE);
}

void ProfileManager::addProfile(const std::string& name) {
    int slot = 0;
    // The bound is tested before the name, so a full table ends at slot 10 without reading past
    // the array.
    while (slot < MAXPROFILES && profiles[slot].name[0] != 0)
        ++slot;
    if (slot == MAXPROFILES)
        return;
    Profile& profile = profiles[slot];
    // One byte is kept for the NUL: a name of 20 characters is cut to 15, and the NUL goes to
    // name[15].
    const std::size_t length = std::min(name.size(), static_cast<std::size_t>(Profile::NAME_SIZE - 1));
    std::memcpy(profile.name, name.data(), length);
    profile.name[length] = 0;
    profile.id = randomProfileId();
    currentProfile = slot;
    onCurrentProfileChanged();
}

void ProfileManager::deleteProfile(int index) {
    // The index must be 0 to 9. For 9 the loop does nothing, and only the clearing of the last
    // slot below takes effect.
    for (int i = index; i < MAXPROFILES - 1; ++i)
        profiles[i] = profiles[i + 1];
    std::memset(profiles[MAXPROFILES - 1].name, 0, sizeof profiles[MAXPROFILES - 1].name);
    profiles[MAXPROFILES - 1].id = 0;
    // Tested after the shift, so the name looked at is the one that moved in. With slots 0 to 2
    // used and 2 current, deleting 2 finds slot 2 empty and goes back to 0.
    if (index == currentProfile && profiles[index].name[0] == 0)
        currentProfile = 0;
}

int ProfileManager::countProfiles() const {
    return static_cast<int>(std::count_if(std::begin(profiles), std::end(profiles),
                                          [](const Profile& p) { return p.name[0] != 0; }));
}

void ProfileManager::onCurrentProfileChanged() {
    logEvent("ProfileManager::onCurrentProfileChanged",
             format("Changing profile to '%s'...", getCurrentProfileName()));
    highlightSlot = -1;
}

const char* ProfileManager::getCurrentProfileName() const {
    // The index is used unchecked, so code that writes currentProfile must keep it in range. The
    // pointer leads into the slot itself, so a later add or delete can change the text behind it.
    return profiles[currentProfile].name;
}

void ProfileManager::toBytes(std::uint8_t* out) const {
    // No highlight, -1, is stored as 0xFFFFFFFF, and the signed cast in fromBytes turns it back
    // into -1.
    writeLE32(out + HIGHLIGHT_SLOT.offset, static_cast<std::uint32_t>(highlightSlot));
    writeLE32(out + CURRENT_PROFILE.offset, static_cast<std::uint32_t>(currentProfile));
    for (int i = 0; i < MAXPROFILES; ++i)
        profiles[i].write(out + PROFILES.offset + i * Profile::SIZE);
}

void ProfileManager::fromBytes(const std::uint8_t* in) {
    highlightSlot = static_cast<std::int32_t>(readLE32(in + HIGHLIGHT_SLOT.offset));
    currentProfile = static_cast<std::int32_t>(readLE32(in + CURRENT_PROFILE.offset));
    for (int i = 0; i < MAXPROFILES; ++i)
        profiles[i].read(in + PROFILES.offset + i * Profile::SIZE);

    if (highlightSlot < -1 || highlightSlot >= GlobalData::HIGHSCORES)
        highlightSlot = -1;
    // getCurrentProfileName indexes the array with this value, so a stored 10 or -1 must not get
    // through.
    if (currentProfile < 0 || currentProfile >= MAXPROFILES)
        currentProfile = 0;
    // A name must end inside its field: one without a NUL loses its last character.
    for (Profile& profile : profiles)
        if (std::memchr(profile.name, 0, sizeof profile.name) == nullptr)
            profile.name[Profile::NAME_SIZE - 1] = 0;
}
