/*
 * Loads the program's music, images, sounds and fonts from one fixed table, LOAD_LIST, one row per
 * tick. loadStuff numbers the rows that apply, picks the first one above currentStep and hands it
 * to runStep, which makes the object and registers it so that later rows can find it by name. Row
 * order is therefore part of the logic: music is registered before it is played, font textures
 * before the fonts, fonts before their extra glyphs, and the language is settled before the last
 * row applies it. A read-ahead queue owned by the Loader is lent to the file manager until the
 * first font row, or the destructor, withdraws it.
 */
#include "frontend/global/Loader.h"

#include "engine/core/config/ResourceManager.h"
#include "engine/core/engine/Qel.h"
#include "engine/core/objects/Utilities.h"
#include "engine/core/storage/ErrorManager.h"
#include "engine/core/storage/FileManager.h"
#include "engine/core/storage/Logger.h"
#include "engine/media/audio/QelAudio.h"
#include "engine/media/audio/Sound.h"
#include "engine/media/audio/SoundStream.h"
#include "engine/media/drawing/Skin.h"
#include "engine/media/drawing/Texture.h"
#include "engine/media/graphics/QelGraphics.h"
#include "engine/media/images/MemoryImageFile.h"
#include "engine/media/text/FontQuad.h"
#include "frontend/global/Global.h"
#include "frontend/global/ProgressBar.h"
#include "frontend/screens/ContextLanguageSelect.h"
#include "frontend/stack/ContextManager.h"
#include "localisation/Language.h"
#include "platform/win32/WinMemory.h"

#include <cstdint>
#include <cstring>
#include <iterator>
#include <string>

// Counts applicable rows from 1, so it is not an index into LOAD_LIST. With code-page rows left
// out, the "autoConfigure" row is step 13 although it is the table's 16th row.
std::int32_t Loader::currentStep = 0;

namespace {

// What a row of the load list does.
enum class Load : std::uint8_t {
    // Takes a step number but does no work, so the first tick returns without loading anything.
    Nothing,
    Music,          // a SoundStream, registered
    StartMenuMusic, // the music volume, then "musicMenu" playing
    Texture,        // registered with its frames
    SceneTexture,   // the same, parked until the one screen that shows it holds it
    MenuTexture,    // the same, parked while a game runs (Global::menuImages)
    GameTexture,    // the same, parked until a game draws it (Global::gameImages)
    PlainTexture,   // registered, frames not named
    Sound,          // registered
    Font,           // FONTS[index], stored in its slot and registered
    CodepageTextures, // CODEPAGE_FONTS[index]'s textures from the code-page folder
    CodepageGlyphs,   // CODEPAGE_FONTS[index]'s textures added to its font
    Settings,
    LanguageChoice,
    Finish,
};

// When a row is part of the list; rows that do not apply get no number.
enum class When : std::uint8_t {
    Always,
    CodepageFonts,  // single-language mode with a non-empty code page
    SingleLanguage, // single-language mode, whatever the code page
};

// What is done to a texture's frames or a sound after loading.
enum class After : std::uint8_t {
    None,
    AnchorTopLeft,    // frame 0's origin (-w/2, h/2, 0)
    AnchorBottomLeft, // frame 0 aligned by keypad code 1
    PopInterval,      // minimum replay interval 0.025 s
};

// Rows are filled by position, so a field can be given only after all those before it: the zeros
// in a Font row are there to reach index. Sound rows are the ones that use playbacks, so the 0 in
// a texture row has no effect, while a Sound row that stops at its name gets 2. Reordering the
// fields would silently change the meaning of the table.
struct LoadRow {
    Load load;
    const char* file;
    const char* name;
    std::int32_t flags = 0;    // texture flags
    bool bLoop = false;        // music and sounds
    int playbacks = 2;         // sounds: simultaneous playbacks
    int index = 0;             // fonts and code-page rows
    When when = When::Always;
    After after = After::None;
};

// Says whether setupCharacterSet and verifyFontCompleteness run on the finished font, and in which
// order. The order is set per font, so it belongs to the row and not to loadFont.
enum class FontThen : std::uint8_t { Nothing, SetupThenVerify, VerifyThenSetup };

// Names a texture already registered by an earlier row, not a file. firstSymbol is handed to
// FontQuad::addSourceTexture together with it.
struct FontSource {
    const char* texture;
    std::uint16_t firstSymbol;
};

// The slot is a pointer to a member of Global, not an address, so the table can be constexpr and
// is bound to the global object only when loadFont runs.
struct FontRow {
    const char* name;
    FontQuad* Global::*slot;
    int spaceWidth;
    int glyphSpacing;
    int upperAccentDrop;
    int lowerAccentDrop;
    bool bUseCache;
    bool bWhiteCacheBackground;
    FontSource sources[2]; // a null texture ends the list
    FontThen then;
};

// Passed as firstSymbol in place of a symbol number. Textures after a font's first one use it, as
// "fontLargeTex2" and the second and later code-page textures do, and so does the single texture
// of fontTiny.
constexpr std::uint16_t CONTINUE = 0xffff;

// The space advances keep a word space at least twice as wide as the
// widest gap between two letters of a word, so that no word reads as two.
constexpr FontRow FONTS[] = {
    {"fontTiny", &Global::fontTiny, 5, 1, 0, 0, true, true, {{"fontTinyTex", CONTINUE}, {nullptr, 0}}, FontThen::Nothing},
    {"fontSmall", &Global::fontSmall, 3, 1, 3, 5, true, true, {{"fontSmallTex", 0}, {nullptr, 0}}, FontThen::SetupThenVerify},
    {"fontMedium", &Global::fontMedium, 5, 0, 4, 7, true, true, {{"fontMediumTex", 0}, {nullptr, 0}}, FontThen::SetupThenVerify},
    {"fontLarge", &Global::fontLarge, 8, 1, 8, 12, false, false, {{"fontLargeTex1", 0}, {"fontLargeTex2", CONTINUE}}, FontThen::VerifyThenSetup},
};

// The extra glyph textures of a single-language code page, per font.
struct CodepageFontRow {
    const char* fileStem;   // "gfx/font/<code page>/<stem><n>.tga"
    const char* namePrefix; // "<prefix><n>"
    std::int32_t flags;
    FontQuad* Global::*slot;
};

// Position matters here: LOAD_LIST refers to these rows by index, and loadCodepageTextures
// switches archives at the first and last index. A fourth font would need its own CodepageTextures
// and CodepageGlyphs rows in LOAD_LIST, otherwise index 3 is never reached and the main archive is
// not mounted again.
constexpr CodepageFontRow CODEPAGE_FONTS[] = {
    {"font-small-", "fontSmallCodepageTex", 10, &Global::fontSmall},
    {"font-medium-", "fontMediumCodepageTex", 10, &Global::fontMedium},
    {"font-large-", "fontLargeCodepageTex", 2, &Global::fontLarge},
};

// The load list, one row a step, in order.
constexpr LoadRow LOAD_LIST[] = {
    {Load::Nothing, nullptr, nullptr},
    {Load::Music, "sfx/music/justtofunk.ogg", "musicMenu", 0, true},
    {Load::StartMenuMusic, nullptr, "musicMenu"},
    {Load::Music, "sfx/music/shortage.ogg", "musicWin", 0, true},
    {Load::Music, "sfx/music/lillychip8.ogg", "musicCutscene", 0, true},
    {Load::SceneTexture, "gfx/system/drovane.tga", "drovane", 0},
    {Load::MenuTexture, "gfx/system/languageflags.tga", "languageFlags", 0},
    {Load::PlainTexture, "gfx/font/font-tiny.tga", "fontTinyTex", 10},
    {Load::PlainTexture, "gfx/font/font-small.tga", "fontSmallTex", 10},
    {Load::PlainTexture, "gfx/font/font-medium.tga", "fontMediumTex", 10},
    {Load::PlainTexture, "gfx/font/font-large-1.tga", "fontLargeTex1", 2},
    {Load::PlainTexture, "gfx/font/font-large-2.tga", "fontLargeTex2", 2},
    {Load::CodepageTextures, nullptr, nullptr, 0, false, 0, 0, When::CodepageFonts},
    {Load::CodepageTextures, nullptr, nullptr, 0, false, 0, 1, When::CodepageFonts},
    {Load::CodepageTextures, nullptr, nullptr, 0, false, 0, 2, When::CodepageFonts},
    {Load::MenuTexture, "gfx/system/autoconfigure.tga", "autoConfigure", 0, false, 0, 0, When::Always, After::AnchorTopLeft},
    {Load::MenuTexture, "gfx/logo.tga", "logo", 0},
    {Load::Texture, "gfx/qzr/salmonsky-tile.jpg", "starfield", 0, false, 0, 0, When::Always, After::AnchorBottomLeft},
    {Load::MenuTexture, "gfx/gui/game/editbox.tga", "gui-game-editbox", 18},
    {Load::MenuTexture, "gfx/gui/game/button.tga", "gui-game-button", 18},
    {Load::Texture, "gfx/qzr/salmonsky-tile.jpg", "bmp_sky", 0},
    // Game sprites.
    {Load::GameTexture, "gfx/qzr/fighter-2.tga", "bmp_fighter_0", 0},
    {Load::GameTexture, "gfx/qzr/fighter.tga", "bmp_fighter_1", 0},
    {Load::Texture, "gfx/qzr/engine.tga", "bmp_engine", 0},
    {Load::GameTexture, "gfx/qzr/vorlack-red.tga", "bmp_vorlack_0", 0},
    {Load::GameTexture, "gfx/qzr/vorlack-orange.tga", "bmp_vorlack_1", 0},
    {Load::GameTexture, "gfx/qzr/vorlack-yellow.tga", "bmp_vorlack_2", 0},
    {Load::GameTexture, "gfx/qzr/vorlack-green.tga", "bmp_vorlack_3", 0},
    {Load::GameTexture, "gfx/qzr/vorlack-cyan.tga", "bmp_vorlack_4", 0},
    {Load::GameTexture, "gfx/qzr/vorlack-attack.tga", "bmp_vorlack360", 0},
    {Load::GameTexture, "gfx/qzr/vorlack-sarge.tga", "bmp_vorlackSarge", 0},
    {Load::GameTexture, "gfx/qzr/flyingsaucer.tga", "bmp_flyingsaucer", 0},
    {Load::Texture, "gfx/qzr/smoke.tga", "bmp_smoke", 0},
    {Load::GameTexture, "gfx/qzr/egg.tga", "bmp_egg", 0},
    {Load::Texture, "gfx/qzr/sparc.tga", "bmp_sparc", 0},
    {Load::Texture, "gfx/qzr/crystal2.tga", "bmp_crystal", 0},
    {Load::GameTexture, "gfx/qzr/crystal-double.tga", "bmp_crystalDouble", 0},
    {Load::GameTexture, "gfx/qzr/laser.tga", "bmp_laser", 2},
    {Load::GameTexture, "gfx/qzr/zigzag.tga", "bmp_zigzag", 0},
    {Load::GameTexture, "gfx/qzr/zigzag-small.tga", "bmp_zigzagSmall", 0},
    {Load::GameTexture, "gfx/qzr/zigzag-big.tga", "bmp_zigzagBig", 0},
    {Load::GameTexture, "gfx/qzr/zigzag-purple.tga", "bmp_zigzagPurple", 0},
    {Load::GameTexture, "gfx/qzr/vorlackLegB.tga", "bmp_vorlackLeg", 0},
    {Load::GameTexture, "gfx/qzr/roastvorlack.tga", "bmp_roastvorlack", 0},
    {Load::GameTexture, "gfx/qzr/asteroid-small-rock.tga", "bmp_asteroidSmall", 0},
    {Load::GameTexture, "gfx/qzr/asteroid-big-rock.tga", "bmp_asteroidBig", 0},
    {Load::GameTexture, "gfx/qzr/vorlack-boss.tga", "bmp_vorlackBoss", 0},
    {Load::GameTexture, "gfx/qzr/umbrella.tga", "bmp_umbrella", 0},
    {Load::GameTexture, "gfx/qzr/egg96.tga", "bmp_egg96", 0},
    {Load::GameTexture, "gfx/qzr/motherEgg.tga", "bmp_motherEgg", 0},
    {Load::GameTexture, "gfx/qzr/hud.tga", "bmp_HUD", 0},
    {Load::GameTexture, "gfx/qzr/heart.tga", "bmp_heart", 0},
    {Load::GameTexture, "gfx/qzr/iconbomb.tga", "bmp_iconbomb", 0},
    {Load::GameTexture, "gfx/qzr/smokeBubble.tga", "bmp_smokeBubble", 0},
    {Load::GameTexture, "gfx/qzr/shield2.tga", "bmp_shield", 0},
    {Load::GameTexture, "gfx/qzr/coin.tga", "bmp_coin", 0},
    {Load::GameTexture, "gfx/qzr/giftbox-red.tga", "bmp_giftbox_0", 0},
    {Load::GameTexture, "gfx/qzr/giftbox-green.tga", "bmp_giftbox_1", 0},
    {Load::GameTexture, "gfx/qzr/giftbox-yellow.tga", "bmp_giftbox_2", 0},
    {Load::GameTexture, "gfx/qzr/atom.tga", "bmp_atom", 0},
    {Load::GameTexture, "gfx/qzr/missile.tga", "bmp_missile", 0},
    {Load::SceneTexture, "gfx/qzr/burgerjoint.tga", "bmp_burgerJoint", 0},
    {Load::Texture, "gfx/qzr/fighter360.tga", "bmp_fighter360", 0},
    {Load::GameTexture, "gfx/qzr/feather.tga", "bmp_feather", 0},
    {Load::Texture, "gfx/qzr/planet.tga", "bmp_planets", 0},
    {Load::Texture, "gfx/qzr/fighter-sideview.tga", "bmp_fighterSideView", 0},
    {Load::SceneTexture, "gfx/qzr/halftone32.tga", "bmp_halftone", 0},
    {Load::SceneTexture, "gfx/qzr/vorlack-intro40.tga", "bmp_vorlackIntro40", 0},
    {Load::SceneTexture, "gfx/qzr/vorlack-intro40Left.tga", "bmp_vorlackIntro40Left", 0},
    {Load::SceneTexture, "gfx/qzr/vorlack-intro80.tga", "bmp_vorlackIntro80", 0},
    {Load::SceneTexture, "gfx/qzr/vorlack-intro160.tga", "bmp_vorlackIntro160", 0},
    {Load::SceneTexture, "gfx/qzr/cutscene_signattention.tga", "bmp_cutscene_signattention", 0},
    {Load::SceneTexture, "gfx/qzr/cutscene_trafficlight.tga", "bmp_cutscene_trafficlight", 0},
    {Load::SceneTexture, "gfx/qzr/pig-falling.tga", "bmp_cutscene_pig", 0},
    {Load::SceneTexture, "gfx/qzr/cutscene_gaspump.tga", "bmp_cutscene_gaspump", 0},
    {Load::SceneTexture, "gfx/qzr/logo2.jpg", "bmp_logo", 0},
    {Load::SceneTexture, "gfx/qzr/ending.jpg", "bmp_ending", 0},
    {Load::SceneTexture, "gfx/qzr/endingOverlay.tga", "bmp_endingOverlay", 0},
    {Load::SceneTexture, "gfx/qzr/endingEarthPan.tga", "bmp_endingEarthPan", 0},
    // The later systems' vorlacks, ice asteroids and cutscene pictures.
    {Load::GameTexture, "gfx/qzr/vorlack-blue.tga", "bmp_vorlack_5", 0},
    {Load::GameTexture, "gfx/qzr/vorlack-purple.tga", "bmp_vorlack_6", 0},
    {Load::GameTexture, "gfx/qzr/vorlack-pink.tga", "bmp_vorlack_7", 0},
    {Load::GameTexture, "gfx/qzr/asteroid-big-ice.tga", "bmp_asteroidBigIce", 0},
    {Load::GameTexture, "gfx/qzr/asteroid-small-ice.tga", "bmp_asteroidSmallIce", 0},
    {Load::SceneTexture, "gfx/qzr/cutscene_roadblock.tga", "bmp_cutscene_roadblock", 0},
    {Load::SceneTexture, "gfx/qzr/cutscene_billboard.tga", "bmp_cutscene_billboard", 0},
    {Load::SceneTexture, "gfx/qzr/cutscene_garage.tga", "bmp_cutscene_garage", 0},
    {Load::SceneTexture, "gfx/qzr/cutscene_crossing.tga", "bmp_cutscene_crossing", 0},
    {Load::SceneTexture, "gfx/qzr/cutscene_speedtrap.tga", "bmp_cutscene_speedtrap", 0},
    {Load::SceneTexture, "gfx/qzr/cutscene_police.tga", "bmp_cutscene_police", 0},
    // Front-end sounds.
    {Load::Sound, "sfx/clickXP.ogg", "mouseClick"},
    {Load::Sound, "sfx/pop.ogg", "pop", 0, false, 3, 0, When::Always, After::PopInterval},
    // Game sounds.
    {Load::Sound, "sfx/qzr/tr3_239.ogg", "wav_weaponDefault"},
    {Load::Sound, "sfx/qzr/laser.ogg", "wav_weaponLaser"},
    {Load::Sound, "sfx/qzr/halflife_0040.ogg", "wav_weaponNeutron"},
    {Load::Sound, "sfx/qzr/gpbleep.ogg", "wav_switchweapon"},
    {Load::Sound, "sfx/qzr/laserLow.ogg", "wav_laserLow"},
    {Load::Sound, "sfx/qzr/rdfx31.ogg", "wav_vorlackHit"},
    {Load::Sound, "sfx/qzr/rdfx31-16k.ogg", "wav_vorlackHit16k"},
    {Load::Sound, "sfx/qzr/fx39trimmed.ogg", "wav_vorlackPluck"},
    {Load::Sound, "sfx/qzr/fx39trimmed-16k.ogg", "wav_vorlackPluck16k"},
    {Load::Sound, "sfx/qzr/fx39start-11k.ogg", "wav_vorlackDie"},
    {Load::Sound, "sfx/qzr/chomp.ogg", "wav_chomp"},
    {Load::Sound, "sfx/qzr/toon40.ogg", "wav_chompBig"},
    {Load::Sound, "sfx/qzr/fx110.ogg", "wav_eggDrop"},
    {Load::Sound, "sfx/qzr/fx11.ogg", "wav_eggSplat"},
    {Load::Sound, "sfx/qzr/gpolice_12.ogg", "wav_missile"},
    {Load::Sound, "sfx/qzr/fx113.ogg", "wav_explosion"},
    {Load::Sound, "sfx/qzr/gp82.ogg", "wav_explosionMedium"},
    {Load::Sound, "sfx/qzr/cannonfire.ogg", "wav_smallBoom"},
    {Load::Sound, "sfx/qzr/mouselb.ogg", "wav_shortBleep"},
    {Load::Sound, "sfx/qzr/gasengstart.ogg", "wav_engineStart"},
    {Load::Sound, "sfx/qzr/gasengstop.ogg", "wav_engineStop"},
    {Load::Sound, "sfx/qzr/bonewah.ogg", "wav_bonewah"},
    {Load::Sound, "sfx/qzr/fanfare.ogg", "wav_fanfare"},
    {Load::Sound, "sfx/qzr/fanfar1.ogg", "wav_fanfareBig"},
    {Load::Sound, "sfx/qzr/mazemaniaB.ogg", "wav_extraLife"},
    {Load::Sound, "sfx/qzr/hb12.ogg", "wav_jetsonsEngine", 0, true},
    {Load::Sound, "sfx/qzr/dragnet.ogg", "wav_suspense"},
    {Load::Sound, "sfx/qzr/coinbnce.ogg", "wav_coinBounce"},
    {Load::Sound, "sfx/qzr/clickXP.ogg", "wav_click"},
    {Load::Sound, "sfx/qzr/skid.ogg", "wav_skid"},
    {Load::Sound, "sfx/qzr/recordscratch.ogg", "wav_recordscratch"},
    {Load::Sound, "sfx/qzr/crack.ogg", "wav_crack"},
    {Load::Sound, "sfx/qzr/carhorn.ogg", "wav_carhorn"},
    // The police chase of the later cutscenes and the last system's end.
    {Load::Sound, "sfx/qzr/siren.ogg", "wav_policeSiren", 0, true},
    {Load::Sound, "sfx/qzr/whistle.ogg", "wav_whistle"},
    {Load::Sound, "sfx/qzr/victory.ogg", "wav_victory"},
    // Fonts.
    {Load::Font, nullptr, nullptr, 0, false, 0, 0},
    {Load::Font, nullptr, nullptr, 0, false, 0, 1},
    {Load::Font, nullptr, nullptr, 0, false, 0, 2},
    {Load::Font, nullptr, nullptr, 0, false, 0, 3},
    {Load::CodepageGlyphs, nullptr, nullptr, 0, false, 0, 0, When::SingleLanguage},
    {Load::CodepageGlyphs, nullptr, nullptr, 0, false, 0, 1, When::SingleLanguage},
    {Load::CodepageGlyphs, nullptr, nullptr, 0, false, 0, 2, When::SingleLanguage},
    // Settings, language, and the rest of start-up.
    {Load::Settings, nullptr, nullptr},
    {Load::LanguageChoice, nullptr, nullptr},
    {Load::Finish, nullptr, nullptr},
};

// The largest configuration is single-language mode with a code page. With an empty code page the
// three CodepageTextures rows drop out, leaving 135 steps; in multi-language mode the three
// CodepageGlyphs rows go too, leaving 132. Adding or removing a row means changing this number.
static_assert(std::size(LOAD_LIST) == 138, "every row counts in the largest configuration");

// For names that earlier rows must already have registered. Callers cast and use the result
// without a null check, so a lookup that may fail has to call find with false, as
// addCodepageGlyphs does.
QelBase* findRequired(const std::string& name) { return qel->pResourceManager->find(name, true); }

// The code page of the single language; "" in the multi-language mode.
std::string singleLanguageCodepage() {
    if (qel->bMultilanguage)
        return "";
    // An index outside 0..LANGUAGE_MAX-1 reads row 0, so the table is never indexed out of bounds.
    int row = qel->singleLanguage >= 0 && qel->singleLanguage < LANGUAGE_MAX ? qel->singleLanguage : 0;
    return qel->pLanguage->texts[row][toIndex(StringId::LANGUAGECODEPAGE)];
}

// The answer must stay the same for the whole of loading, because loadStuff renumbers the rows
// from scratch on each call. If the language mode changed halfway, currentStep would point at a
// different row and steps would be skipped or run twice.
bool applies(When when) {
    switch (when) {
    case When::Always:
        return true;
    case When::CodepageFonts:
        return !qel->bMultilanguage && !singleLanguageCodepage().empty();
    case When::SingleLanguage:
        return !qel->bMultilanguage;
    }
    return false;
}

// Decides which rows are queued for image decoding and listed as textures. A new texture kind must
// be added here as well as to the switch in runStep; otherwise it would load, but without
// read-ahead and without appearing in listFiles.
bool isTextureRow(const LoadRow& row) {
    return row.load == Load::Texture || row.load == Load::PlainTexture || row.load == Load::SceneTexture ||
           row.load == Load::MenuTexture || row.load == Load::GameTexture;
}

// The earlier row of the list that loads the same image (file and flags)
// into a texture that stays made, or null: a second name for an image
// shares the first one's texels.
const LoadRow* earlierSameImage(const LoadRow& row) {
    // The search stops at the row itself by comparing addresses, so the argument must be a
    // reference into LOAD_LIST. A copy would never match and could find its own original as the
    // "earlier" image.
    for (const LoadRow& other : LOAD_LIST) {
        if (&other == &row)
            break;
        // Scene, menu and game rows do not qualify as the source, since their textures may be
        // parked. The flags must match too, because the same file loaded with other flags is not
        // the same image. For example, "bmp_sky" finds "starfield": both read salmonsky-tile.jpg
        // with flags 0. Rows without a file are passed over before strcmp sees them.
        if ((other.load == Load::Texture || other.load == Load::PlainTexture) && other.file && applies(other.when) &&
            std::strcmp(other.file, row.file) == 0 && other.flags == row.flags)
            return &other;
    }
    return nullptr;
}

void loadTexture(const LoadRow& row) {
    const bool bParked = row.load == Load::SceneTexture || row.load == Load::GameTexture;
    // A parked texture is always built from its own file and never shares. For the other kinds the
    // shared texture is already registered, because its row comes earlier in the list and applies
    // in this configuration.
    const LoadRow* same = bParked ? nullptr : earlierSameImage(row);
    auto* texture = same ? new Texture(row.file, *static_cast<Texture*>(findRequired(same->name)))
                         : new Texture(row.file, row.flags, bParked);
    // Leaves before any frame is named or touched: there is a "fontTinyTex" but no
    // "fontTinyTex:0", and an After value on such a row would have no effect.
    if (row.load == Load::PlainTexture) {
        Loader::registerResource(texture, row.name);
        return;
    }
    // Registration comes before the grouping and the anchoring, but the frame changed below is the
    // same object that is registered as "<name>:0", so users of that name get the new origin. A
    // SceneTexture joins neither group; being constructed parked is all that sets it apart here.
    Loader::registerTexture(texture, row.name);
    if (row.load == Load::MenuTexture)
        global->showsInMenusOnly(texture);
    else if (row.load == Load::GameTexture)
        global->gameImages.add(texture);
    Skin* first = texture->skins[0];
    // Only frame 0 is moved; further frames keep the origin they were made with. For a frame 64
    // wide and 32 high the origin becomes (-32, 16, 0).
    if (row.after == After::AnchorTopLeft)
        first->origin = {-first->width / 2, first->height / 2, 0};
    else if (row.after == After::AnchorBottomLeft)
        first->setAlignment(1);
}

void loadFont(const FontRow& row) {
    auto* font = new FontQuad();
    // The slot is filled as soon as the font exists, before it has any glyphs. addCodepageGlyphs
    // later reads the font back from this slot, which is why its rows must follow the Font rows.
    global->*row.slot = font;
    font->spaceWidth = row.spaceWidth;
    font->glyphSpacing = row.glyphSpacing;
    font->upperAccentDrop = row.upperAccentDrop;
    font->lowerAccentDrop = row.lowerAccentDrop;
    font->bUseCache = row.bUseCache;
    font->bWhiteCacheBackground = row.bWhiteCacheBackground;
    // Sources are added in table order, so a source using CONTINUE comes after the one it follows.
    // Their textures must have been registered by earlier rows.
    for (const FontSource& source : row.sources)
        if (source.texture)
            font->addSourceTexture(static_cast<Texture*>(findRequired(source.texture)), source.firstSymbol);
    // Both calls come after the sources have been added. A row with FontThen::Nothing, as for
    // fontTiny, gets neither of them.
    if (row.then == FontThen::SetupThenVerify) {
        font->setupCharacterSet();
        Global::verifyFontCompleteness(font);
    } else if (row.then == FontThen::VerifyThenSetup) {
        Global::verifyFontCompleteness(font);
        font->setupCharacterSet();
    }
    Loader::registerResource(font, row.name);
}

// The code page's own archive is mounted for the first of these steps and
// the main archive again after the last.
void loadCodepageTextures(int index) {
    // The three rows that lead here form one unit: index 0 mounts the code page's archive and the
    // last index puts the main one back. They share the same When, so either all run or none does.
    // No row that reads a file may be placed between them, since it would look in the wrong
    // archive.
    const CodepageFontRow& row = CODEPAGE_FONTS[index];
    std::string codepage = singleLanguageCodepage();
    if (index == 0)
        qel->pFileManager->useWad(Global::getDataArchivePath() + "." + codepage);
    // Textures are numbered from 1 with no gaps, and the first missing number ends the set: with
    // files 1, 2 and 4 present, 4 is not loaded. For index 0, the file "font-small-1.tga" is
    // registered as "fontSmallCodepageTex1".
    for (int n = 1;; ++n) {
        std::string file = format("gfx/font/%s/%s%d.tga", codepage.c_str(), row.fileStem, n);
        if (!qel->pFileManager->exists(file))
            break;
        Loader::registerResource(new Texture(file, row.flags), format("%s%d", row.namePrefix, n));
    }
    if (index == static_cast<int>(std::size(CODEPAGE_FONTS)) - 1)
        qel->pFileManager->useWad(Global::getDataArchivePath());
}

// Finds the textures again by the names loadCodepageTextures gave them, so prefix and numbering
// must agree between the two. With an empty code page none were registered: the lookup of number 1
// gives null and the step ends with the font unchanged.
void addCodepageGlyphs(int index) {
    const CodepageFontRow& row = CODEPAGE_FONTS[index];
    FontQuad* font = global->*row.slot;
    for (int n = 1;; ++n) {
        QelBase* texture = qel->pResourceManager->find(format("%s%d", row.namePrefix, n), false);
        if (!texture)
            break;
        // The first extra texture starts at symbol 256, just above the single-byte range 0..255;
        // later ones pass CONTINUE.
        font->addSourceTexture(static_cast<Texture*>(texture), n == 1 ? 256 : CONTINUE);
    }
}

// Settles qel->defaultLanguage, which the Finish row then makes current, so this row has to come
// first. In multi-language mode any value out of range is reduced to -1, and -1 is what brings up
// the language screen; a valid stored language goes through without asking.
void chooseLanguage() {
    if (!qel->bMultilanguage) {
        qel->defaultLanguage = qel->singleLanguage;
        logEvent("Loader::loadStuff", format("Single language mode (%d).", qel->defaultLanguage));
        return;
    }
    if (qel->defaultLanguage < 0 || qel->defaultLanguage >= LANGUAGE_MAX)
        qel->defaultLanguage = -1;
    logEvent("Loader::loadStuff", format("Multilanguage mode (%d).", qel->defaultLanguage));
    if (qel->defaultLanguage < 0)
        global->contextManager->pushContext(new ContextLanguageSelect());
}

// Queues every image and sound of the list that the archives hold, in list
// order, on a read-ahead queue attached to the file manager.
void startReadAhead(Loader* pLoader) {
    FileManager* files = qel->pFileManager;
    // Reading ahead works on archive entries only. When files come from disk, or there is no file
    // manager, the Loader's queue stays null and each step reads and decodes its own file.
    if (!files || !files->bUseWad || files->bForceDisk)
        return;
    pLoader->pReadAhead = std::make_unique<ReadAhead>(Loader::READ_AHEAD_THREADS, Loader::READ_AHEAD_WINDOW);
    // With the audio muted only images are queued, and the sound rows are left to their own steps.
    const bool bSounds = !qel->pQelAudio->bMute;
    for (const LoadRow& row : LOAD_LIST) {
        if (!row.file || !applies(row.when))
            continue;
        ReadAhead::Prepare prepare;
        // The chosen function runs on the worker threads, not in the tick. An image that shares an
        // earlier texture is not queued, as its step has no file to decode. Music is not queued
        // either; its rows fall through to the last branch.
        if (isTextureRow(row) && !earlierSameImage(row))
            prepare = MemoryImageFile::prepare;
        else if (row.load == Load::Sound && bSounds)
            prepare = Sound::prepare;
        else
            continue;
        // A file the archives lack is left to its step, which reports it.
        if (const WadEntry* entry = files->findWadEntry(row.file))
            pLoader->pReadAhead->add(*entry, prepare);
    }
    // The file manager only borrows the queue; the Loader owns it. This pointer must therefore be
    // cleared before the queue is destroyed, which is the job of stopReadAhead.
    files->pReadAhead = pLoader->pReadAhead.get();
}

// May be called repeatedly and with a null loader: once the queue is gone it returns at once. The
// first Font row, each later one and the destructor all rely on this.
void stopReadAhead(Loader* pLoader) {
    if (!pLoader || !pLoader->pReadAhead)
        return;
    // Detaches before destroying, so the file manager is never left holding a dangling pointer.
    // The comparison keeps it from detaching a queue that belongs to another Loader.
    if (qel->pFileManager && qel->pFileManager->pReadAhead == pLoader->pReadAhead.get())
        qel->pFileManager->pReadAhead = nullptr;
    pLoader->pReadAhead.reset();
}

// The loader may be null: only the Font and Finish rows use it, and both allow for that.
// Everything made here is registered in the same step, so the next row can already look it up.
void runStep(const LoadRow& row, Loader* pLoader) {
    switch (row.load) {
    case Load::Nothing:
        break;
    case Load::Music:
        Loader::registerResource(new SoundStream(row.file, row.bLoop), row.name);
        break;
    case Load::StartMenuMusic:
        // In floating point: the record's volume runs 0..24.
        qel->pQelAudio->setVolume(static_cast<float>(global->gameData.musicVolume / 24.0));
        // Needs the "musicMenu" stream from the Music row just before it. The volume is set first,
        // so the stream starts at the player's level: a stored 12 gives 12 / 24.0 = 0.5, where
        // integer division would give 0 for everything below 24.
        qel->pQelAudio->playMusic(static_cast<SoundStream*>(findRequired(row.name)));
        break;
    case Load::Texture:
    case Load::SceneTexture:
    case Load::MenuTexture:
    case Load::GameTexture:
    case Load::PlainTexture:
        loadTexture(row);
        break;
    case Load::Sound: {
        auto* sound = new Sound(row.file, row.bLoop, row.playbacks);
        if (row.after == After::PopInterval)
            sound->minReplayInterval = 0.025;
        Loader::registerResource(sound, row.name);
        break;
    }
    // Makes the first Font row the end of reading ahead. A texture or sound row placed after it
    // would still be queued by startReadAhead, but the queue would be gone by the time its step
    // ran.
    case Load::Font:
        // Every file the queue holds has been used by now.
        stopReadAhead(pLoader);
        loadFont(FONTS[row.index]);
        break;
    case Load::CodepageTextures:
        loadCodepageTextures(row.index);
        break;
    case Load::CodepageGlyphs:
        addCodepageGlyphs(row.index);
        break;
    case Load::Settings:
        // The record takes over the mode the graphics are in now, so applySettings works with the
        // current screen mode and not with the one the record held before.
        global->gameData.bFullScreen = qel->pQelGraphics->bFullScreen;
        global->applySettings();
        break;
    case Load::LanguageChoice:
        chooseLanguage();
        break;
    case Load::Finish:
        // The language is made current before the second half of start-up runs. The heap is
        // trimmed after both, and the finished flag is set last.
        qel->pLanguage->setCurrentLanguage(static_cast<LanguageIndex>(qel->defaultLanguage));
        global->initPostLoader();
        // The files' bytes and decoded pixels are freed: give their pages back.
        releaseFreedHeap();
        if (pLoader)
            pLoader->bFinished = true;
        break;
    }
}

} // namespace

Loader::Loader() {
    logEvent("Loader::Loader", "Loading resources...");
    bEscapeCloses = false;
    bShowPointer = !qel->bDebugLocked;
    bDeleteWhenPopped = true;
    bHideFps = true;
    clearColor = UColor(0xff000000u);
    // The bar's texture has no row in LOAD_LIST, since the bar is needed before the first row
    // runs. It must be registered before a Loader is constructed.
    auto* texture = static_cast<Texture*>(qel->pResourceManager->find("gui-game-progressBar", true));
    pProgressBar = new ProgressBar(0, texture, 1);
    addChild(pProgressBar);
    // The total has to be known before the first tick, which divides by it. This call only counts,
    // so currentStep is unchanged when it is tested below.
    numSteps = loadStuff(true, this);
    // The counter outlives the Loader, so one made after loading has completed skips this and
    // starts no worker threads. The heap limit set here belongs with the releaseFreedHeap call in
    // the Finish row.
    if (currentStep < numSteps) {
        // Loading frees the bytes and pixels of every file it reads: none of
        // that may stay resident.
        limitRetainedHeap();
        startReadAhead(this);
    }
}

// Matters when the Loader goes away before the first Font row; after that row the queue is already
// gone and this does nothing.
Loader::~Loader() { stopReadAhead(this); }

void Loader::tickContents(double t, double step) {
    Context::tickContents(t, step);
    // The bar and numSteps are still used after the step returns, so no step may delete the
    // loader. The Finish row only sets its bFinished flag.
    std::int32_t n = loadStuff(false, this);
    // The division is done in double, because in integers the bar would stay at 0 until the last
    // step. Step 66 of 132 gives 0.5.
    pProgressBar->setProgress(static_cast<float>(static_cast<double>(n) / numSteps));
}

std::int32_t Loader::loadStuff(bool bCountOnly, Loader* pLoader) {
    std::int32_t number = 0;
    for (const LoadRow& row : LOAD_LIST) {
        if (!applies(row.when))
            continue;
        ++number;
        // Rows are numbered before this test, so counting and running give a row the same number.
        // With currentStep at 2, the first two rows are passed over and the third, which starts
        // the menu music, is run and 3 is returned.
        if (bCountOnly || number <= currentStep)
            continue;
        // Recorded before the row runs, so a step that led back into loadStuff would go on to the
        // next row and not start the same one again.
        currentStep = number;
        runStep(row, pLoader);
        return number;
    }
    // Reached when only counting, or when every step has already run; in both cases number is the
    // total, which keeps the bar at 1.
    return number;
}

Loader::Files Loader::listFiles() {
    Files files;
    for (const LoadRow& row : LOAD_LIST) {
        // Every row that names a file is When::Always, so applies never has to consult qel on this
        // path and the list can be made before the engine is set up.
        if (row.when != When::Always || !row.file)
            continue;
        // A repeated image fails this test and matches neither branch below, so "bmp_sky" adds
        // nothing after "starfield". Sounds and music are listed row by row without a check for
        // repeats.
        if (isTextureRow(row) && !earlierSameImage(row))
            files.textures.push_back(row.file);
        else if (row.load == Load::Sound)
            files.sounds.push_back(row.file);
        else if (row.load == Load::Music)
            files.music.push_back(row.file);
    }
    return files;
}

void Loader::registerResource(QelBase* object, const std::string& name) {
    // The holder gets the object itself, while the manager gets a name for it. Fonts, sounds,
    // music and textures all pass through here, so this is the one place that ties the two
    // together.
    global->resourceHolder->addChild(object);
    qel->pResourceManager->addResource(name, object);
}

void Loader::registerTexture(Texture* texture, const std::string& name) {
    // Only the texture is added to the holder; its frames are entered by name alone. They are
    // named once, here, so the texture must already have all its frames: one added later would
    // have no name. A texture "bmp_smoke" with two frames gives "bmp_smoke", "bmp_smoke:0" and
    // "bmp_smoke:1".
    registerResource(texture, name);
    for (std::size_t i = 0; i < texture->skins.size(); ++i)
        qel->pResourceManager->addResource(format("%s:%d", name.c_str(), static_cast<int>(i)), texture->skins[i]);
}
