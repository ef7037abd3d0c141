#pragma once
// The images a screen alone shows, held while it runs: hold() when the
// screen starts makes their device textures (see Texture::parkImage),
// letGo() when it ends gives them back; the destructor lets go of a hold
// still taken. A set that is never held is one whose textures are made as
// they are drawn and parked by the owner: parkIdleSince() and parkAll().
// The textures must outlive the hold. Main thread only.
#include <cstdint>
#include <vector>

class Texture;

class TextureHold {
public:
    TextureHold() = default;
    ~TextureHold();
    TextureHold(const TextureHold&) = delete;
    TextureHold& operator=(const TextureHold&) = delete;

    // Adds a texture to the set (null is ignored); one added while the set
    // is held is held at once.
    void add(Texture* texture);
    // Holds every texture of the set; nothing when held already.
    void hold();
    // Ends the hold; nothing when not held.
    void letGo();
    bool isHeld() const { return bHeld; }
    // For a set that is not held: parks the textures that no draw has
    // selected since the given engine frame (Texture::parkIfIdleSince).
    void parkIdleSince(std::int32_t frame);
    // Parks every texture of a set that is not held.
    void parkAll();

private:
    std::vector<Texture*> textures;
    bool bHeld = false;
};
