#pragma once
// The player profiles: up to ten named profiles, the index of the current
// one, and the high-score row to highlight after a game. Its 208-byte form
// is the payload of the sealed file "Tovmira.pro" in the data folder,
// written and read field by field, little-endian:
//
//   offset 0    4 bytes  highlightSlot
//   offset 4    4 bytes  currentProfile
//   offset 8  200 bytes  ten Profile records
//
// Loaded when built and saved only when destroyed, so adding, deleting or
// switching profiles reaches the disk at a normal exit. A missing file gives
// ten free slots with slot 0 current. A file that is there but does not load
// gives the same and is never lost: a damaged or wrongly sized one is kept
// aside under another name and a new one is saved; one that cannot be opened
// or read is left as it is and not saved over in that run (both logged, see
// loadSealedRecord). The highlight never survives a restart. Main thread only.
#include "frontend/global/Profile.h"

#include <cstdint>
#include <string>

// Selects profiles with no file behind them: ten free slots, nothing loaded,
// logged or saved (tests, fuzzing).
struct ProfilesWithoutFile {};

class ProfileManager {
public:
    static constexpr int SIZE = 208;
    static constexpr int MAXPROFILES = 10;

    // Ten free slots, slot 0 current, no highlight; then loads from folder
    // (getUserDataFolder() by default), keeps that folder for the save at
    // destruction unless the file there could not be read, and announces
    // the current profile.
    explicit ProfileManager(const std::string& folder);
    ProfileManager();
    explicit ProfileManager(ProfilesWithoutFile);
    // Saves into the folder given at construction (not without a file).
    ~ProfileManager();
    ProfileManager(const ProfileManager&) = delete;
    ProfileManager& operator=(const ProfileManager&) = delete;

    // Replaces the profiles by the sealed file in folder when it unseals to
    // exactly SIZE bytes; otherwise they stay as they are (a damaged file is
    // moved aside). False when the file is there but could not be read: it
    // must not be saved over.
    bool load(const std::string& folder);
    // Seals the profiles into folder; a failed save keeps the old file and is logged.
    void save(const std::string& folder) const;
    // "Tovmira.pro": the file's name inside the data folder.
    static std::string getPath();

    // Puts a new profile with a random id into the first free slot and makes
    // it current; at most 15 characters of the name are kept. Does nothing
    // when all ten slots are used.
    void addProfile(const std::string& name);
    // Removes the profile at index (0 to 9): the ones after it move up one
    // slot and slot 9 is freed. When the current profile was removed, the one
    // that moved into its slot becomes current, or slot 0 when none did.
    // Neither logs nor clears the highlight.
    void deleteProfile(int index);
    // The used slots among the ten (those with a name).
    int countProfiles() const;
    // Logs the change to the current profile and clears the highlight; the
    // players screen calls it after writing currentProfile.
    void onCurrentProfileChanged();
    // The current profile's name; empty when that slot is free.
    const char* getCurrentProfileName() const;

    // The profiles' SIZE bytes, as saved.
    void toBytes(std::uint8_t* out) const;
    // Takes the profiles from SIZE bytes of outside input: every field is
    // read, then checked, and a value out of its range gets its default.
    void fromBytes(const std::uint8_t* in);

    // Hall of Fame row to highlight (0 to 9), -1 for none.
    std::int32_t highlightSlot = -1;
    // Index of the current profile (0 to 9).
    std::int32_t currentProfile = 0;
    // Packed from slot 0 by addProfile and deleteProfile.
    Profile profiles[MAXPROFILES];

    // The folder given at construction; empty without a file, or when its
    // file could not be read.
    std::string dataFolder;
};
