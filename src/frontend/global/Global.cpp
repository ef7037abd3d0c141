/*
 * Builds, configures and tears down the front end around one global object. Start-up has two
 * stages: initPreLoader names the data archive, registers the first textures and pushes the
 * loader's screen, and initPostLoader makes the themes from the fonts and pushes the opening
 * screens. applySettings carries the stored settings into the timer, audio, graphics and mouse.
 * The destructor takes the objects down in order of dependence and saves the profiles and the
 * record last. The remaining helpers format numbers, check a font against the language texts and
 * turn angles into a direction.
 */
#include "frontend/global/Global.h"

#include "common/NumberText.h"
#include "common/RecordLayout.h"
#include "engine/core/engine/Console.h"
#include "engine/core/engine/Qel.h"
#include "engine/core/engine/TimeKeeper.h"
#include "engine/core/objects/ClassRegistry.h"
#include "engine/core/objects/Utilities.h"
#include "engine/core/storage/ErrorManager.h"
#include "engine/core/storage/FileManager.h"
#include "engine/core/storage/Logger.h"
#include "engine/media/audio/QelAudio.h"
#include "engine/media/drawing/Texture.h"
#include "engine/media/graphics/QelGraphics.h"
#include "engine/media/input/QelInput.h"
#include "engine/media/text/FontQuad.h"
#include "frontend/global/FrontEndPaths.h"
#include "frontend/global/Loader.h"
#include "frontend/screens/ContextAutoConfigure.h"
#include "frontend/screens/ContextBackground.h"
#include "frontend/screens/ContextCrashReport.h"
#include "frontend/screens/ContextLogo.h"
#include "frontend/stack/ContextManager.h"
#include "frontend/widgets/GUIthemeMinimal.h"
#include "frontend/widgets/GUIthemeStandard.h"
#include "localisation/Language.h"
#include "platform/bass/Bass.h"

#include <cmath>
#include <cstdio>
#include <tuple>

Global* global = nullptr;

namespace {

// The pointer is cleared only after the destructor has finished, so code called from that
// destructor still sees the old value. Null is accepted, since delete ignores it.
template <class T>
void deleteAndClear(T*& p) {
    delete p;
    p = nullptr;
}

// A volume of 0..24 on the mixer's global scale of 0..10000, in single
// precision as the sliders' steps were tuned against.
DWORD volumeToMixer(int volume) {
    // 12 gives 5000 and 1 gives 416, the fraction being dropped; 30 would be capped at 10000.
    float v = static_cast<float>(volume) / 24.0f * 10000.0f;
    // Negative values must leave here, because casting a negative float to an unsigned type is
    // undefined.
    if (!(v > 0.0f))
        return 0;
    if (v > 10000.0f)
        return 10000;
    return static_cast<DWORD>(v);
}

// Indexed by gameData.videoMode. applySettings writes the row count out as 4, so a new row needs
// that number changed as well.
constexpr struct {
    int width;
    int height;
} VIDEO_MODES[] = {
    {320, 240},
    {640, 480},
    {800, 600},
    {1024, 768},
};

// Indexed by gameData.audioQuality, with the count written out as 3 in applySettings.
constexpr int SAMPLE_RATES[] = {11025, 22050, 44100};

} // namespace

Global::Global() = default;

Global::Global(GlobalWithoutFiles) : gameData(GlobalDataWithoutFile{}), profiles(ProfilesWithoutFile{}) {}

Global::~Global() {
    // Set before the first deletion, so code run by the deletions below can see it.
    bShuttingDown = true;
    // The screens point at the background, the overlay and the themes, so the
    // stack goes before them; the music stops before its stream is freed.
    if (qel && qel->pQelAudio)
        qel->pQelAudio->stopMusic();
    deleteAndClear(contextManager);
    deleteAndClear(menuBackground);
    deleteAndClear(menuOverlay);
    deleteAndClear(themeStandard);
    deleteAndClear(themeMinimal);
    // The textures go with the holder: the hold ends first.
    menuImages.letGo();
    deleteAndClear(resourceHolder);
    // The font pointers are only cleared here, not deleted.
    fontTiny = fontSmall = fontMedium = fontLarge = nullptr;
    exitUrl.clear();
    saveRecords();
}

// A repeated call is allowed for: the pending value is reset and the profile folder emptied, so
// the second call goes straight to the record.
void Global::saveRecords() {
    if (pendingFullScreenRestore) {
        // Has to precede the save at the end, or the record would be written with the current
        // full-screen value instead of the pending one.
        gameData.bFullScreen = *pendingFullScreenRestore;
        if (qel && qel->pQelGraphics)
            qel->pQelGraphics->bFullScreen = *pendingFullScreenRestore;
        pendingFullScreenRestore.reset();
    }
    // The profiles first, then the record: the profiles' own destructor
    // would save them only after the record, once this body has run.
    if (!profiles.dataFolder.empty()) {
        profiles.save(profiles.dataFolder);
        profiles.dataFolder.clear();
    }
    gameData.addPlayTimeAndSave();
}

void Global::initPreLoader() {
    ClassRegistry* m = ClassRegistry::instance();
    m->sortByName();
    QEL_ASSERT(!m->bBadClasses, "Global::initPreLoader");
    if (!qel->bDebugLocked && qel->pConsole)
        for (ClassInfo* record : m->records)
            qel->pConsole->print("%d (%08x): %s", record->index, record->hash, record->name.c_str());

    resourceHolder = new QelBase();
    qel->pFileManager->useWad(getDataArchivePath());
    // Ended by letGo in the destructor.
    menuImages.hold();
    for (auto [file, flags, name] : {std::tuple{"gfx/gui/game/progressbar.tga", 2, "gui-game-progressBar"},
                                     std::tuple{"gfx/gui/game/mousepointer.tga", 0, "mousePointer"}}) {
        auto* texture = new Texture(file, flags);
        Loader::registerTexture(texture, name);
        showsInMenusOnly(texture);
    }

    contextManager = new ContextManager();
    contextManager->pushContext(new Loader());
}

void Global::showsInMenusOnly(Texture* texture) {
    menuImages.add(texture);
    texture->parkImage();
}

void Global::initPostLoader() {
    themeStandard = new GUIthemeStandard(fontSmall);
    themeMinimal = new GUIthemeMinimal(fontTiny);
    menuBackground = new ContextBackground();
    menuOverlay = new Context();
    bindResources();
    // The last push lies on top of the stack: ContextAutoConfigure, below it the crash report if a
    // crash log exists, and the logo at the bottom.
    contextManager->pushContext(new ContextLogo());
    if (qel->pFileManager->existsDisk(getCrashLogPath()))
        contextManager->pushContext(new ContextCrashReport());
    contextManager->pushContext(new ContextAutoConfigure());
    logEvent("Global::initPostLoader",
             format("Global initialization complete at t=%.3lf sec.",
                    qel->pTimeKeeper->getPhysicalTime() - qel->pTimeKeeper->discardedTime));
}

void Global::applySettings() {
    QelTimer& timer = qel->timer;
    // A limit of 50 frames gives a period of 0.02 seconds.
    timer.setPeriod(1.0 / gameData.maxFps);
    // Both marks move to the present, so the new period is not measured from a time kept under the
    // old one.
    timer.lastTime = timer.previousTime = qel->getGameTime();

    // Quality 0, 1 or 2 picks 11025, 22050 or 44100; any other value leaves the frequency as it
    // was.
    if (qel->pQelAudio && gameData.audioQuality >= 0 && gameData.audioQuality < 3)
        qel->pQelAudio->frequency = SAMPLE_RATES[gameData.audioQuality];
    BASS_SetConfig(BASS_CONFIG_GVOL_SAMPLE, volumeToMixer(gameData.soundVolume));
    // BASS keeps separate global volumes for module music and streams, so the one music setting is
    // given to both.
    DWORD music = volumeToMixer(gameData.musicVolume);
    BASS_SetConfig(BASS_CONFIG_GVOL_MUSIC, music);
    BASS_SetConfig(BASS_CONFIG_GVOL_STREAM, music);

    if (QelGraphics* graphics = qel->pQelGraphics) {
        // The desktop size stands unless videoMode names a row: 2 gives 800 x 600, while -1 or 4
        // keeps the desktop's.
        int width = graphics->desktopWidth;
        int height = graphics->desktopHeight;
        if (gameData.videoMode >= 0 && gameData.videoMode < 4) {
            width = VIDEO_MODES[gameData.videoMode].width;
            height = VIDEO_MODES[gameData.videoMode].height;
        }
        graphics->changePresentationParameters(width, height, gameData.bFullScreen, gameData.bVSync,
                                               gameData.bBilinearFilter);
        // FontQuad::printShadowed draws its shadow pass only while this is set.
        graphics->bTextShadow = gameData.detailLevel >= 1 && !graphics->bBrokenAlphaOp;
    }

    if (qel->pQelInput) {
        // Speed 0 gives a sensitivity of 0.5, 2 gives 1.0 and 6 gives 2.0, so the lowest setting
        // still moves the pointer.
        float quotient = static_cast<float>(gameData.mouseSpeed / 4.0);
        qel->pQelInput->sensitivity = static_cast<float>(quotient + 0.5f);
    }
}

std::string Global::formatNumber(long long value) {
    // The comma serves until a language is chosen, so numbers can be formatted before then.
    std::string separator = ",";
    if (qel && qel->pLanguage && qel->pLanguage->currentLanguage >= 0)
        separator = qel->pLanguage->getString(StringId::THOUSANDSEPARATOR);
    return NumberText::withThousands(value, separator);
}

void Global::verifyFontCompleteness(FontQuad* font) {
    Language* language = qel->pLanguage;
    for (int lang = 0; lang < 4; ++lang)
        for (int id = 0; id < STRING_MAX; ++id) {
            std::string text = language->texts[lang][id];
            for (int pos = 0; pos < static_cast<int>(text.size()); ++pos) {
                std::uint16_t symbol = font->getSymbol(text, pos);
                // A space needs no glyph, since the font advances by spaceWidth instead, and 30 is
                // FONT_COLOR_MARKER, which is not drawn.
                if (symbol == 32 || symbol == 30)
                    continue;
                if (!font->hasGlyph(symbol))
                    QEL_ERROR(format("Font is missing character %c (0x%02x), needed for string %d-%d (%s).",
                                     static_cast<char>(symbol), static_cast<unsigned>(symbol), lang, id,
                                     text.c_str()),
                              "Global::verifyFontCompleteness");
            }
        }
}

std::string Global::getGameName() { return RecordLayout::GAME_NAME_TEXT; }

// The path is relative, so the working directory decides where the archive is looked for.
std::string Global::getDataArchivePath() { return "./" + getGameName() + ".dat"; }

// Angles are in radians and the result has length 1. Zero for both gives (0, 0, -1), a longitude
// of a quarter turn (1, 0, 0), and a latitude of a quarter turn (0, 1, 0), whatever the longitude.
D3DXVECTOR3 globeDirection(float longitude, float latitude) {
    return D3DXVECTOR3{std::cos(latitude) * std::sin(longitude), std::sin(latitude),
                       -std::cos(latitude) * std::cos(longitude)};
}
