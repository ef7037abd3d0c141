#pragma once
// Placeholder for the player profiles; replaced by their own implementation.
class ProfileManager {
public:
    void save() {}
};
