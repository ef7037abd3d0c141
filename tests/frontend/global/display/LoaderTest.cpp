// The loader run for real: the program's start-up on a window, one load step
// a frame, the bar read back from the back buffer, the resources found by
// their names, the settings, the language and the screens pushed after it.
#include "LoaderFixture.h"

#include "engine/core/config/ResourceManager.h"
#include "engine/core/storage/DiskFile.h"
#include "engine/core/storage/FileManager.h"
#include "engine/core/storage/WadReader.h"
#include "engine/core/storage/WadWriter.h"
#include "engine/media/audio/QelAudio.h"
#include "engine/media/audio/Sound.h"
#include "engine/media/audio/SoundStream.h"
#include "engine/media/drawing/MosaicSkin.h"
#include "engine/media/drawing/Quad.h"
#include "engine/media/drawing/Skin.h"
#include "engine/media/drawing/Texture.h"
#include "engine/media/text/FontQuad.h"
#include "frontend/global/ProgressBar.h"
#include "frontend/screens/ContextAutoConfigure.h"
#include "frontend/screens/ContextLanguageSelect.h"
#include "frontend/screens/ContextMain.h"
#include "localisation/Language.h"

#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace {

using frontendtest::StartupFixture;
using LoaderRun = StartupFixture;

// The run of bright fill pixels along the bar's middle row.
int fillWidth(const MemoryImageFile& image) {
    int n = 0;
    for (int x = 0; x < image.width; ++x)
        n += testsupport::pixel(image, x, image.height / 2).red() > 160;
    return n;
}

Loader* loaderOnTop() { return dynamic_cast<Loader*>(global->contextManager->getTopContext()); }

QelBase* resource(const std::string& name) { return qel->pResourceManager->find(name, false); }

TEST_F(LoaderRun, WithAStoredLanguageLoadsEveryStepShowsTheBarGrowAndFinishesStartUp) {
    writeWindowedConfig("[Qel]\ndefaultLanguage=2\n");
    start();
    // A named player, so that the menu does not ask for a name first.
    global->profiles.addProfile("Player");
    Loader* loader = loaderOnTop();
    ASSERT_NE(loader, nullptr);
    EXPECT_EQ(loader->numSteps, 132);
    EXPECT_EQ(Loader::currentStep, 0) << "counting runs no step";
    EXPECT_FALSE(loader->bEscapeCloses);
    EXPECT_TRUE(loader->bHideFps);

    frame();
    EXPECT_EQ(Loader::currentStep, 1);
    EXPECT_FLOAT_EQ(loader->pProgressBar->progress, 1.0f / 132);
    ASSERT_TRUE(framesUntil([] { return Loader::currentStep >= 20; }));
    int early = fillWidth(*backBuffer());
    ASSERT_TRUE(framesUntil([] { return Loader::currentStep >= 100; }));
    int late = fillWidth(*backBuffer());
    EXPECT_GT(early, 10);
    EXPECT_GT(late, early + 100) << "the fill grows to the right with the steps";
    EXPECT_NEAR(late, 240.0 * Loader::currentStep / 132, 8);

    // The menu music starts at step 3 at the record's volume over 24.
    ASSERT_NE(qel->pQelAudio->pMusic, nullptr);
    EXPECT_EQ(qel->pQelAudio->pMusic, resource("musicMenu"));

    ASSERT_TRUE(framesUntil([] { return Loader::currentStep == 132; }));
    EXPECT_EQ(qel->pLanguage->currentLanguage, 2);
    EXPECT_EQ(qel->pQelInput->keyNames[84], "UNBEKANNT-84");
    EXPECT_TRUE(logHas("Loader::loadStuff(): Multilanguage mode (2)."));
    // initPostLoader pushed the game's menu, the logo and the auto-configuration.
    EXPECT_NE(dynamic_cast<ContextAutoConfigure*>(global->contextManager->getTopContext()), nullptr);
    EXPECT_NE(global->themeStandard, nullptr);
    EXPECT_FALSE(global->gameData.bFullScreen) << "the settings step takes the window's mode";
    EXPECT_EQ(Loader::loadStuff(false, nullptr), 132) << "nothing is left to run";
    EXPECT_EQ(Loader::currentStep, 132);

    ASSERT_TRUE(framesUntil([] { return dynamic_cast<ContextMain*>(global->contextManager->getTopContext()); }));
    EXPECT_EQ(Loader::currentStep, 132);
}

TEST_F(LoaderRun, RegistersEveryResourceUnderItsNameWithTheFramesAndSettingsTheListGives) {
    writeWindowedConfig("[Qel]\ndefaultLanguage=0\n");
    start();
    ASSERT_TRUE(framesUntil([] { return Loader::currentStep == 132; }, 300));

    for (const char* name : {"gui-game-progressBar", "mousePointer", "drovane", "languageFlags", "autoConfigure",
                             "logo", "starfield", "gui-game-editbox", "gui-game-button", "bmp_sky", "bmp_fighter_0",
                             "bmp_laser", "bmp_endingEarthPan", "bmp_vorlack_5", "bmp_vorlack_6", "bmp_vorlack_7",
                             "bmp_asteroidBigIce", "bmp_asteroidSmallIce", "bmp_cutscene_roadblock",
                             "bmp_cutscene_billboard", "bmp_cutscene_garage", "bmp_cutscene_crossing",
                             "bmp_cutscene_speedtrap", "bmp_cutscene_police"}) {
        auto* texture = dynamic_cast<Texture*>(resource(name));
        ASSERT_NE(texture, nullptr) << name;
        EXPECT_EQ(resource(std::string(name) + ":0"), texture->skins[0]) << name;
        std::string last = std::string(name) + ":" + std::to_string(texture->skins.size() - 1);
        EXPECT_EQ(resource(last), texture->skins.back()) << name;
    }
    for (const char* name : {"fontTinyTex", "fontSmallTex", "fontMediumTex", "fontLargeTex1", "fontLargeTex2"}) {
        EXPECT_NE(dynamic_cast<Texture*>(resource(name)), nullptr) << name;
        EXPECT_EQ(resource(std::string(name) + ":0"), nullptr) << name << " is registered without its frames";
    }
    for (const char* name : {"musicMenu", "musicWin", "musicCutscene"})
        EXPECT_NE(dynamic_cast<SoundStream*>(resource(name)), nullptr) << name;
    for (const char* name : {"mouseClick", "pop", "wav_weaponDefault", "wav_carhorn", "wav_jetsonsEngine",
                             "wav_policeSiren", "wav_whistle", "wav_victory"})
        EXPECT_NE(dynamic_cast<Sound*>(resource(name)), nullptr) << name;
    EXPECT_DOUBLE_EQ(static_cast<Sound*>(resource("pop"))->minReplayInterval, 0.025);

    // The starfield is anchored bottom-left, the sky from the same file is not.
    auto* star = static_cast<Skin*>(resource("starfield:0"));
    auto* sky = static_cast<Skin*>(resource("bmp_sky:0"));
    EXPECT_FLOAT_EQ(star->origin.x, -star->width / 2);
    EXPECT_FLOAT_EQ(star->origin.y, -star->height / 2);
    EXPECT_FLOAT_EQ(sky->origin.x, 0);
    EXPECT_FLOAT_EQ(sky->origin.y, 0);
    // Both names of that file draw from one stored image.
    auto firstDeviceTexture = [](Skin* skin) {
        auto* mosaic = dynamic_cast<MosaicSkin*>(skin);
        Quad* quad = mosaic ? mosaic->tiles[0] : static_cast<Quad*>(skin);
        return quad->getTexture()->dxTexture;
    };
    EXPECT_NE(star, sky);
    EXPECT_NE(firstDeviceTexture(star), nullptr);
    EXPECT_EQ(firstDeviceTexture(star), firstDeviceTexture(sky));
    // The images of the splash, the intro and the cutscenes, and those no
    // screen shows, keep no device store until a screen holds them; the
    // game's own none until a game draws them.
    for (const char* name : {"drovane", "bmp_logo", "bmp_vorlackIntro80", "bmp_burgerJoint", "bmp_cutscene_police",
                             "bmp_ending", "bmp_halftone", "bmp_vorlack_0", "bmp_vorlack360", "bmp_HUD", "bmp_laser"})
        EXPECT_TRUE(static_cast<Texture*>(resource(name))->isParked()) << name;
    for (const char* name : {"bmp_sky", "starfield", "bmp_planets", "bmp_fighterSideView", "bmp_sparc", "logo"})
        EXPECT_FALSE(static_cast<Texture*>(resource(name))->isParked()) << name;
    // The probe of the auto-configuration is anchored top-left.
    auto* probe = static_cast<Skin*>(resource("autoConfigure:0"));
    EXPECT_FLOAT_EQ(probe->origin.x, -probe->width / 2);
    EXPECT_FLOAT_EQ(probe->origin.y, probe->height / 2);

    struct FontCase {
        const char* name;
        FontQuad* font;
        int spaceWidth, glyphSpacing, upperDrop, lowerDrop;
        bool bCache, bWhite;
    };
    const FontCase fonts[] = {
        {"fontTiny", global->fontTiny, 5, 1, 0, 0, true, true},
        {"fontSmall", global->fontSmall, 3, 1, 3, 5, true, true},
        {"fontMedium", global->fontMedium, 5, 0, 4, 7, true, true},
        {"fontLarge", global->fontLarge, 8, 1, 8, 12, false, false},
    };
    for (const FontCase& f : fonts) {
        ASSERT_NE(f.font, nullptr) << f.name;
        EXPECT_EQ(resource(f.name), f.font) << f.name;
        EXPECT_EQ(f.font->spaceWidth, f.spaceWidth) << f.name;
        EXPECT_EQ(f.font->glyphSpacing, f.glyphSpacing) << f.name;
        EXPECT_EQ(f.font->upperAccentDrop, f.upperDrop) << f.name;
        EXPECT_EQ(f.font->lowerAccentDrop, f.lowerDrop) << f.name;
        EXPECT_EQ(f.font->bUseCache, f.bCache) << f.name;
        EXPECT_EQ(f.font->bWhiteCacheBackground, f.bWhite) << f.name;
        EXPECT_EQ(f.font->getClassInfo(), resource(f.name)->getClassInfo());
    }
    // The menu fonts start at symbol 0 (the arrow keys' glyphs); the tiny one after "!".
    EXPECT_TRUE(global->fontSmall->hasGlyph(5));
    EXPECT_FALSE(global->fontTiny->hasGlyph(5));
    EXPECT_TRUE(global->fontTiny->hasGlyph('!'));
    // Composites exist after the character set.
    EXPECT_TRUE(global->fontLarge->hasGlyph(0xE9));
}

TEST_F(LoaderRun, SingleLanguageModeIgnoresTheStoredChoiceAndRunsTheCodepageSteps) {
    writeStaticConfig("[Language]\nbMultilanguage=No\nsingleLanguage=1\n[Edition]\nbHoliday=No\n[Graphics]\nditherDepth=15\n"
                      "[Input]\nhardwareMouseScaling=1.00000000\n");
    writeWindowedConfig("[Qel]\ndefaultLanguage=7\n");
    start();
    ASSERT_NE(loaderOnTop(), nullptr);
    EXPECT_EQ(loaderOnTop()->numSteps, 135);
    ASSERT_TRUE(framesUntil([] { return Loader::currentStep == 135; }, 300));
    EXPECT_EQ(qel->defaultLanguage, 1);
    EXPECT_EQ(qel->pLanguage->currentLanguage, 1);
    EXPECT_TRUE(logHas("Loader::loadStuff(): Single language mode (1)."));
    EXPECT_EQ(dynamic_cast<ContextLanguageSelect*>(global->contextManager->getTopContext()), nullptr);
}

TEST_F(LoaderRun, AStoredLanguageOutOfRangeAsksAgain) {
    writeWindowedConfig("[Qel]\ndefaultLanguage=7\n");
    start();
    ASSERT_TRUE(framesUntil(
        [] { return dynamic_cast<ContextLanguageSelect*>(global->contextManager->getTopContext()) != nullptr; },
        300));
    EXPECT_EQ(Loader::currentStep, 131) << "the loader waits below the question";
    EXPECT_EQ(qel->defaultLanguage, -1);
    EXPECT_TRUE(logHas("Loader::loadStuff(): Multilanguage mode (-1)."));
    for (int i = 0; i < 5; ++i)
        frame();
    EXPECT_EQ(Loader::currentStep, 131);
    EXPECT_EQ(qel->pLanguage->currentLanguage, -1);
}

// Every image and sound of the list is decoded ahead and used at its own
// step: by the last sound's step the queue has handed out one product per
// file, and it is gone once the fonts start.
TEST_F(LoaderRun, EveryImageAndSoundIsDecodedAheadAndTakenAtItsStep) {
    writeWindowedConfig("[Qel]\ndefaultLanguage=0\n");
    start();
    Loader* loader = loaderOnTop();
    ASSERT_NE(loader, nullptr);
    ASSERT_NE(loader->pReadAhead, nullptr);
    EXPECT_EQ(qel->pFileManager->pReadAhead, loader->pReadAhead.get());
    const int lastSoundStep = loader->numSteps - 7; // four fonts, settings, language, finish follow
    ASSERT_TRUE(framesUntil([&] { return Loader::currentStep == lastSoundStep; }, 300));
    ASSERT_NE(loader->pReadAhead, nullptr);
    Loader::Files files = Loader::listFiles();
    const std::size_t expected = files.textures.size() + (qel->pQelAudio->bMute ? 0 : files.sounds.size());
    EXPECT_EQ(static_cast<std::size_t>(loader->pReadAhead->taken()), expected);
    frame();
    EXPECT_EQ(loader->pReadAhead, nullptr);
    EXPECT_EQ(qel->pFileManager->pReadAhead, nullptr);
}

// The data archive with one entry's bytes replaced, written over the
// fixture's link to the built one.
void writeArchiveWith(const std::filesystem::path& to, const std::string& name, std::vector<std::uint8_t> bytes) {
    const std::string from = std::filesystem::read_symlink(to).string();
    DiskFile file(from, DiskFile::READ);
    std::vector<std::uint8_t> all(static_cast<std::size_t>(file.size));
    ASSERT_EQ(file.read(all.data(), file.size), file.size);
    std::vector<WadEntry> entries;
    std::string problem;
    ASSERT_EQ(WadReader::readDirectory(all.data(), all.size(), file.size, from, entries, problem), WadStatus::Ok);
    std::map<std::string, std::vector<std::uint8_t>> contents;
    std::vector<WadWriter::Source> sources;
    for (const WadEntry& e : entries) {
        ASSERT_TRUE(WadReader::readEntry(file, e, contents[e.name], problem)) << problem;
        sources.push_back({e.name, e.name});
    }
    ASSERT_TRUE(contents.count(name));
    contents[name] = std::move(bytes);
    std::filesystem::remove(to);
    auto read = [&contents](const WadWriter::Source& s, std::vector<std::uint8_t>& out) {
        out = contents.at(s.name);
        return true;
    };
    std::string error;
    ASSERT_TRUE(WadWriter::write(to.string(), sources, true, read, [](const std::string&) {}, error)) << error;
}

// A damaged image later in the list fails at its own step with the message
// that names it, not earlier from the worker that decoded it ahead.
TEST_F(LoaderRun, ADamagedImageIsReportedAtItsOwnStepByName) {
    // A TGA with an image ID in front of its pixels, which the reader refuses.
    std::vector<std::uint8_t> egg(18 + 4, 0);
    egg[0] = 4;
    egg[2] = 2;
    egg[12] = 1;
    egg[14] = 1;
    egg[16] = 32;
    ASSERT_NO_FATAL_FAILURE(writeArchiveWith(scratch / "Tovmira.dat", "gfx/qzr/egg.tga", egg));
    writeWindowedConfig("[Qel]\ndefaultLanguage=0\n");
    EXPECT_DEATH(
        {
            start();
            // The step before the egg's: by now a worker has tried the egg.
            if (framesUntil([this] { return logHas("Texture::Texture(): Loading texture 'gfx/qzr/smoke.tga'..."); }))
                std::fprintf(stderr, "reached the step before the egg\n");
            frames(3);
        },
        "reached the step before the egg.*TGA 'gfx/qzr/egg\\.tga' has an image ID or a colour map\\.");
}

} // namespace
