#pragma once
// The whole program in a test with the game's global object: the front end
// fixture's engine, window and screen stack, started with a GlobalGame whose
// binding first registers stand-ins for every game resource the loader has
// not registered (each image a texture of solid frames, each sound a short
// sound of the archive), so the game binds whether or not the real assets are loaded. A
// test may register its own images beforehand (`textures`) to change what
// the binding finds.
#include "engine/core/config/ResourceManager.h"
#include "engine/core/engine/Qel.h"
#include "engine/core/engine/SteppedClock.h"
#include "engine/media/audio/Sound.h"
#include "engine/media/drawing/Quad.h"
#include "engine/media/drawing/Texture.h"
#include "engine/media/graphics/QelGraphics.h"
#include "engine/media/images/MemoryImageFile.h"
#include "engine/media/text/FontQuad.h"
#include "frontend/global/Loader.h"
#include "game/core/GlobalGame.h"

#include "support/FrontEndFixture.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <algorithm>
#include <string>
#include <vector>

namespace gametest {

// A texture of `frames` frames of width x height side by side in rows, every
// texel the colour.
inline Texture* solidTexture(int frames, int width, int height, UColor colour) {
    int perRow = std::max(1, 256 / width);
    int rows = (frames + perRow - 1) / perRow;
    int textureWidth = std::min(frames, perRow) * width;
    int textureHeight = rows * height;
    auto* texture = new Texture(textureWidth, textureHeight);
    MemoryImageFile image(textureWidth, textureHeight);
    for (int i = 0; i < textureWidth * textureHeight; ++i)
        image.pImageData[i] = colour;
    texture->copyImageData(nullptr, &image, nullptr);
    for (Skin* s : texture->skins)
        s->destroy();
    texture->skins.clear();
    for (int i = 0; i < frames; ++i) {
        auto* quad = new Quad();
        quad->pTexture = texture;
        quad->setSizeFromTexture();
        int x = (i % perRow) * width, y = (i / perRow) * height;
        quad->setPixelRect(PixelRect{x, y, y + height, x + width});
        texture->skins.push_back(quad);
    }
    return texture;
}

// Every image and sound name the game binds.
inline const std::vector<std::string>& gameImageNames() {
    static const std::vector<std::string> names = {
        "bmp_cutscene_gaspump", "bmp_cutscene_signattention", "bmp_cutscene_roadblock", "bmp_cutscene_billboard",
        "bmp_cutscene_garage", "bmp_cutscene_crossing", "bmp_cutscene_speedtrap", "bmp_egg96", "bmp_ending",
        "bmp_endingEarthPan", "bmp_endingOverlay", "bmp_heart", "bmp_iconbomb", "bmp_logo", "bmp_roastvorlack",
        "bmp_sky", "bmp_zigzag", "bmp_zigzagBig", "bmp_zigzagSmall", "bmp_asteroidBig", "bmp_asteroidSmall",
        "bmp_asteroidBigIce", "bmp_asteroidSmallIce", "bmp_atom", "bmp_burgerJoint", "bmp_vorlack_0",
        "bmp_vorlack_1", "bmp_vorlack_2", "bmp_vorlack_3", "bmp_vorlack_4", "bmp_vorlack_5", "bmp_vorlack_6",
        "bmp_vorlack_7", "bmp_vorlack360", "bmp_vorlackBoss", "bmp_vorlackIntro160", "bmp_vorlackIntro40",
        "bmp_vorlackIntro40Left", "bmp_vorlackIntro80", "bmp_vorlackLeg", "bmp_vorlackSarge", "bmp_coin",
        "bmp_crystal", "bmp_crystalDouble", "bmp_cutscene_pig", "bmp_cutscene_trafficlight", "bmp_cutscene_police",
        "bmp_egg", "bmp_engine", "bmp_feather", "bmp_fighter_0", "bmp_fighter_1", "bmp_fighter360",
        "bmp_fighterSideView", "bmp_flyingsaucer", "bmp_giftbox_0", "bmp_giftbox_1", "bmp_giftbox_2",
        "bmp_halftone", "bmp_HUD", "bmp_laser", "bmp_missile", "bmp_motherEgg", "bmp_planets", "bmp_shield",
        "bmp_smoke", "bmp_smokeBubble", "bmp_sparc", "bmp_umbrella", "bmp_zigzagPurple"};
    return names;
}
inline const std::vector<std::string>& gameSoundNames() {
    static const std::vector<std::string> names = {
        "wav_bonewah", "wav_carhorn", "wav_vorlackDie", "wav_vorlackHit", "wav_vorlackHit16k", "wav_vorlackPluck",
        "wav_vorlackPluck16k", "wav_chomp", "wav_chompBig", "wav_click", "wav_coinBounce", "wav_crack",
        "wav_eggDrop", "wav_eggSplat", "wav_engineStart", "wav_engineStop", "wav_explosion",
        "wav_explosionMedium", "wav_extraLife", "wav_fanfare", "wav_fanfareBig", "wav_jetsonsEngine",
        "wav_laserLow", "wav_missile", "wav_recordscratch", "wav_shortBleep", "wav_skid", "wav_smallBoom",
        "wav_suspense", "wav_switchweapon", "wav_weaponDefault", "wav_weaponLaser", "wav_weaponNeutron",
        "wav_policeSiren", "wav_whistle", "wav_victory"};
    return names;
}

// Frames of the stand-in images: enough for every frame the game draws.
constexpr int STAND_IN_FRAMES = 256;
constexpr UColor STAND_IN_COLOUR = 0xFF3060C0u;
// A short sound of the data archive.
constexpr const char* STAND_IN_SOUND = "sfx/pop.ogg";

class TestGame : public GlobalGame {
public:
    void bindResources() override {
        if (beforeBind)
            beforeBind();
        GlobalGame::bindResources();
        if (afterBind)
            afterBind();
    }
    std::function<void()> beforeBind;
    std::function<void()> afterBind;
};

class GameFixture : public testsupport::FrontEndFixture {
protected:
    void TearDown() override {
        FrontEndFixture::TearDown();
        if (bSteppedClock)
            SteppedClock::uninstall();
    }

    // From here on every frame takes exactly one frame period of the game's
    // default pace (1/25 s), on a clock that only moves between frames; call
    // before startGame.
    void useSteppedClock() {
        SteppedClock::install(1.0 / 25);
        bSteppedClock = true;
    }

    // Starts the program with a TestGame; the images in `textures` and then
    // the stand-ins are registered just before the game binds. Loads at a
    // quick pace, then runs at framesPerSecond.
    void startGame(int framesPerSecond = 25) {
        ASSERT_NO_FATAL_FAILURE(startEngine());
        game = new TestGame();
        game->gameData.maxFps = 250;
        game->beforeBind = [this] { registerStandIns(); };
        game->afterBind = afterBind;
        startLoader(game);
        runLoader();
        if (HasFatalFailure())
            return;
        game->gameData.maxFps = framesPerSecond;
        qel->timer.setPeriod(1.0 / framesPerSecond);
    }

    void registerStandIns() {
        ResourceManager* resources = qel->pResourceManager;
        for (auto& [name, make] : textures) {
            // In place of the loaded one and its frames.
            std::erase_if(resources->byName, [&](const auto& entry) {
                return entry.first == name || entry.first.starts_with(name + ":");
            });
            Loader::registerTexture(make(), name);
        }
        for (const std::string& name : gameImageNames())
            if (!resources->find(name, false))
                Loader::registerTexture(solidTexture(STAND_IN_FRAMES, 16, 16, STAND_IN_COLOUR), name);
        for (const std::string& name : gameSoundNames())
            if (!resources->find(name, false))
                Loader::registerResource(new Sound(STAND_IN_SOUND, false, 4), name);
        // As if the loader had never registered them.
        for (const std::string& name : withheld)
            resources->byName.erase(name);
        FontQuad** fonts[] = {&game->fontTiny, &game->fontSmall, &game->fontMedium, &game->fontLarge};
        for (FontQuad** font : fonts)
            if (!*font) {
                *font = new FontQuad();
                game->resourceHolder->addChild(*font);
            }
    }

    // The colour bits (no alpha) of the back-buffer pixel in column x, row y
    // from the top: the game's tests compare colours without alpha.
    static UColor pixel(const MemoryImageFile& image, int x, int y) {
        return UColor(testsupport::pixel(image, x, y).rgb());
    }

    TestGame* game = nullptr;
    bool bSteppedClock = false;
    // Images the test registers under these names before the stand-ins.
    std::map<std::string, std::function<Texture*()>> textures;
    std::function<void()> afterBind;
    // Names the binding will not find.
    std::vector<std::string> withheld;
};

} // namespace gametest
