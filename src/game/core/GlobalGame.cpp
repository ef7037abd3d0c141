/*
 * Builds the game's text handles, images and sounds, mostly from constant tables, and tears them
 * down again. A table row pairs a resource name with the GlobalGame member it fills; bindResources
 * looks the name up, wraps the result, stores it in the member and hands it to gameResources as
 * owner. The first screens are pushed last, when the members are set. The destructor goes the
 * other way: play context, screen stack, then the wrappers.
 */
#include "game/core/GlobalGame.h"

#include "engine/core/config/ResourceManager.h"
#include "engine/core/engine/Context.h"
#include "engine/core/engine/Qel.h"
#include "engine/core/objects/ClassInfo.h"
#include "engine/core/objects/Utilities.h"
#include "engine/core/storage/ErrorManager.h"
#include "engine/media/audio/Sound.h"
#include "engine/media/drawing/Texture.h"
#include "frontend/stack/ContextManager.h"
#include "game/core/ResourceHandle.h"
#include "game/core/Surface.h"
#include "game/core/SurfaceChain.h"
#include "game/scenes/ContextIntro.h"
#include "game/scenes/ContextNewGame.h"

// Needed by the run-time kind tests in findTexture and findSound.
QEL_DECLARE_CLASS_INFO(Sound);
QEL_DECLARE_CLASS_INFO(Texture);

namespace {

// Marks a setting a row leaves alone. It cannot be 0, because 0 is a real anchor in the tables
// below; scales and durations use 0 for the same purpose.
constexpr int UNCHANGED = -1;

// A single-frame image: skin 0 of the texture of the same name.
struct SurfaceRow {
    const char* name;
    // A pointer to member lets the constant table name a field before any GlobalGame exists;
    // bindResources applies it to this.
    Surface* GlobalGame::*member;
    double collisionScale = 0; // 0: unchanged
    int anchor = UNCHANGED;
};

// Makes the resource name out of the member's name: SURFACE(bmp_heart) looks up "bmp_heart" and
// fills GlobalGame::bmp_heart. Renaming such a member therefore also changes the resource that is
// asked for.
#define SURFACE(m) .name = #m, .member = &GlobalGame::m

// A new single image needs both a member in the class and a row here; a member without a row stays
// null.
constexpr SurfaceRow SURFACES[] = {
    {SURFACE(bmp_cutscene_gaspump)},
    {SURFACE(bmp_cutscene_signattention)},
    {SURFACE(bmp_cutscene_roadblock)},
    {SURFACE(bmp_cutscene_billboard)},
    {SURFACE(bmp_cutscene_garage)},
    {SURFACE(bmp_cutscene_crossing)},
    {SURFACE(bmp_cutscene_speedtrap)},
    {SURFACE(bmp_egg96), .collisionScale = 0.75},
    {SURFACE(bmp_ending), .anchor = 0},
    {SURFACE(bmp_endingEarthPan), .anchor = 3},
    {SURFACE(bmp_endingOverlay), .anchor = 8},
    {SURFACE(bmp_heart)},
    {SURFACE(bmp_iconbomb)},
    {SURFACE(bmp_logo), .anchor = 0},
    {SURFACE(bmp_roastvorlack)},
    {SURFACE(bmp_sky), .anchor = 0},
    {SURFACE(bmp_zigzag), .collisionScale = 0.25},
    {SURFACE(bmp_zigzagBig), .collisionScale = 0.25},
    {SURFACE(bmp_zigzagSmall), .collisionScale = 0.25},
};

#undef SURFACE

// Every skin of the texture of the same name as one chain. minFrames is the
// highest frame the game draws from it plus one: a texture with fewer frames
// fails at binding instead of in the middle of a game.
struct ChainRow {
    const char* name;
    // A function and not a pointer to member, because some slots are array elements such as
    // bmp_vorlack[3], which a pointer to member cannot name. It returns a reference so that the
    // caller can assign the chain through it.
    SurfaceChain*& (*slot)(GlobalGame&);
    double collisionScale = 0; // 0: unchanged
    int anchor = UNCHANGED;    // on every frame
    int link = UNCHANGED;      // LINK_ONCE or LINK_LOOP from linkFirst to the end
    int linkFirst = 0;
    int frameDuration = 0;     // on every frame; 0: unchanged
    int lastFrameDuration = 0; // 0: unchanged
    int minFrames = 1;
};

// The name is written out, since a slot like bmp_vorlack[0] does not spell its resource
// "bmp_vorlack_0". The lambda captures nothing, which lets it convert to the plain function
// pointer in slot.
#define CHAIN(text, member) .name = text, .slot = [](GlobalGame& g) -> SurfaceChain*& { return g.member; }

// Settings left out keep the defaults of ChainRow, so a row with just a name and a slot asks for
// one frame and changes nothing. Those given must follow the order of the fields, as designated
// initializers require. The largest demand is bmp_vorlack360 with 32 * 8 = 256 frames.
constexpr ChainRow CHAINS[] = {
    {CHAIN("bmp_asteroidBig", bmp_asteroidBig), .link = LINK_LOOP},
    {CHAIN("bmp_asteroidSmall", bmp_asteroidSmall), .link = LINK_LOOP},
    {CHAIN("bmp_asteroidBigIce", bmp_asteroidBigIce), .link = LINK_LOOP},
    {CHAIN("bmp_asteroidSmallIce", bmp_asteroidSmallIce), .link = LINK_LOOP},
    {CHAIN("bmp_atom", bmp_atom), .link = LINK_LOOP},
    {CHAIN("bmp_burgerJoint", bmp_burgerJoint), .link = LINK_LOOP, .frameDuration = 25},
    {CHAIN("bmp_vorlack_0", bmp_vorlack[0]), .collisionScale = 0.75, .minFrames = 2},
    {CHAIN("bmp_vorlack_1", bmp_vorlack[1]), .collisionScale = 0.75, .minFrames = 2},
    {CHAIN("bmp_vorlack_2", bmp_vorlack[2]), .collisionScale = 0.75, .minFrames = 2},
    {CHAIN("bmp_vorlack_3", bmp_vorlack[3]), .collisionScale = 0.75, .minFrames = 2},
    {CHAIN("bmp_vorlack_4", bmp_vorlack[4]), .collisionScale = 0.75, .minFrames = 2},
    {CHAIN("bmp_vorlack_5", bmp_vorlack[5]), .collisionScale = 0.75, .minFrames = 2},
    {CHAIN("bmp_vorlack_6", bmp_vorlack[6]), .collisionScale = 0.75, .minFrames = 2},
    {CHAIN("bmp_vorlack_7", bmp_vorlack[7]), .collisionScale = 0.75, .minFrames = 2},
    {CHAIN("bmp_vorlack360", bmp_vorlack360), .collisionScale = 0.75, .minFrames = 32 * 8},
    {CHAIN("bmp_vorlackBoss", bmp_vorlackBoss), .collisionScale = 0.75, .minFrames = 2},
    {CHAIN("bmp_vorlackIntro160", bmp_vorlackIntro160)},
    {CHAIN("bmp_vorlackIntro40", bmp_vorlackIntro40)},
    {CHAIN("bmp_vorlackIntro40Left", bmp_vorlackIntro40Left)},
    {CHAIN("bmp_vorlackIntro80", bmp_vorlackIntro80)},
    {CHAIN("bmp_vorlackLeg", bmp_vorlackLeg)},
    {CHAIN("bmp_vorlackSarge", bmp_vorlackSarge), .collisionScale = 0.75, .minFrames = 2},
    {CHAIN("bmp_coin", bmp_coin), .link = LINK_LOOP},
    // 32 headings: the intro draws frame 24 as a shot flying left.
    {CHAIN("bmp_crystal", bmp_crystal), .collisionScale = 0.25, .minFrames = 32},
    {CHAIN("bmp_crystalDouble", bmp_crystalDouble), .collisionScale = 0.5},
    {CHAIN("bmp_cutscene_pig", bmp_cutscene_pig), .link = LINK_LOOP},
    {CHAIN("bmp_cutscene_trafficlight", bmp_cutscene_trafficlight), .minFrames = 2},
    {CHAIN("bmp_cutscene_police", bmp_cutscene_police), .link = LINK_LOOP},
    // Frame 0 flies and follows itself; frames 1.. splat once, the last one
    // lying for two seconds at the default pace.
    {CHAIN("bmp_egg", bmp_egg), .link = LINK_ONCE, .linkFirst = 1, .lastFrameDuration = 50, .minFrames = 2},
    {CHAIN("bmp_engine", bmp_engine)},
    {CHAIN("bmp_feather", bmp_feather), .minFrames = 8},
    {CHAIN("bmp_fighter_0", bmp_fighter[0]), .collisionScale = 0.5, .minFrames = 9},
    {CHAIN("bmp_fighter_1", bmp_fighter[1]), .collisionScale = 0.5, .minFrames = 9},
    {CHAIN("bmp_fighter360", bmp_fighter360), .minFrames = 32},
    {CHAIN("bmp_fighterSideView", bmp_fighterSideView), .minFrames = 2},
    {CHAIN("bmp_flyingsaucer", bmp_flyingsaucer), .collisionScale = 0.75, .link = LINK_LOOP},
    {CHAIN("bmp_giftbox_0", bmp_giftbox[0]), .link = LINK_LOOP},
    {CHAIN("bmp_giftbox_1", bmp_giftbox[1]), .link = LINK_LOOP},
    {CHAIN("bmp_giftbox_2", bmp_giftbox[2]), .link = LINK_LOOP},
    {CHAIN("bmp_halftone", bmp_halftone), .anchor = 0},
    // Frame 0 the panel, 1 to 5 the popup plates.
    {CHAIN("bmp_HUD", bmp_HUD), .minFrames = 6},
    {CHAIN("bmp_laser", bmp_laser), .anchor = 8, .minFrames = 3},
    {CHAIN("bmp_missile", bmp_missile)},
    {CHAIN("bmp_motherEgg", bmp_motherEgg), .collisionScale = 0.75, .minFrames = 7},
    {CHAIN("bmp_planets", bmp_planets), .minFrames = 11},
    {CHAIN("bmp_shield", bmp_shield), .minFrames = 11},
    {CHAIN("bmp_smoke", bmp_smoke), .link = LINK_ONCE, .minFrames = 20},
    {CHAIN("bmp_smokeBubble", bmp_smokeBubble), .link = LINK_ONCE},
    // Four fade stages of 32 headings.
    {CHAIN("bmp_sparc", bmp_sparc), .minFrames = 4 * 32},
    {CHAIN("bmp_umbrella", bmp_umbrella), .minFrames = 2},
    {CHAIN("bmp_zigzagPurple", bmp_zigzagPurple), .collisionScale = 0.5},
};

#undef CHAIN

struct SoundRow {
    const char* name;
    ResourceHandle* GlobalGame::*member;
};

// Pairs name and member as SURFACE does, but by position, so the order of SoundRow's two fields
// matters.
#define SOUND(member) {#member, &GlobalGame::member}

constexpr SoundRow SOUNDS[] = {
    SOUND(wav_bonewah),        SOUND(wav_carhorn),         SOUND(wav_vorlackDie),     SOUND(wav_vorlackHit),
    SOUND(wav_vorlackHit16k),  SOUND(wav_vorlackPluck),    SOUND(wav_vorlackPluck16k), SOUND(wav_chomp),
    SOUND(wav_chompBig),       SOUND(wav_click),           SOUND(wav_coinBounce),     SOUND(wav_crack),
    SOUND(wav_eggDrop),        SOUND(wav_eggSplat),        SOUND(wav_engineStart),    SOUND(wav_engineStop),
    SOUND(wav_explosion),      SOUND(wav_explosionMedium), SOUND(wav_extraLife),      SOUND(wav_fanfare),
    SOUND(wav_fanfareBig),     SOUND(wav_jetsonsEngine),   SOUND(wav_laserLow),       SOUND(wav_missile),
    SOUND(wav_recordscratch),  SOUND(wav_shortBleep),      SOUND(wav_skid),           SOUND(wav_smallBoom),
    SOUND(wav_suspense),       SOUND(wav_switchweapon),    SOUND(wav_weaponDefault),  SOUND(wav_weaponLaser),
    SOUND(wav_weaponNeutron),  SOUND(wav_policeSiren),     SOUND(wav_whistle),        SOUND(wav_victory),
};

#undef SOUND

// The manager hands out the common base class, so the kind is tested before the cast: a sound
// registered under an image's name ends in an error here and is never used as a Texture.
Texture* findTexture(const char* name) {
    QelBase* found = qel->pResourceManager->find(name, true);
    if (!found->getClassInfo()->isKindOf(&QEL_CLASS_INFO(Texture)))
        QEL_ERROR(format("Resource '%s' is not an image.", name), "GlobalGame::bindResources");
    return static_cast<Texture*>(found);
}

// The same test for sounds; bindResources wraps the result in a ResourceHandle.
Sound* findSound(const char* name) {
    QelBase* found = qel->pResourceManager->find(name, true);
    if (!found->getClassInfo()->isKindOf(&QEL_CLASS_INFO(Sound)))
        QEL_ERROR(format("Resource '%s' is not a sound.", name), "GlobalGame::bindResources");
    return static_cast<Sound*>(found);
}

// Applies a row's settings to a chain already built. The frame count is checked first, so the
// later steps can count on the frames the row asks for: bmp_egg links from frame 1 and demands 2
// frames.
void setUp(SurfaceChain* chain, const ChainRow& row) {
    if (chain->count < row.minFrames)
        QEL_ERROR(format("Resource '%s' has %d frames; the game draws %d.", row.name, chain->count, row.minFrames),
                  "GlobalGame::bindResources");
    if (row.collisionScale > 0)
        chain->setCollisionScale(row.collisionScale);
    if (row.anchor != UNCHANGED)
        chain->setAnchor(row.anchor);
    // The -1 stands for the chain's end. A bmp_egg of 5 frames gets frames 1 to 4 linked, and
    // frame 0 is left out.
    if (row.link != UNCHANGED)
        chain->subChain(row.link, row.linkFirst, -1);
    if (row.frameDuration > 0)
        for (Surface* s : chain->surfaces)
            s->frameDuration = row.frameDuration;
    // Comes after the loop above, so a row giving both durations keeps its own value on the last
    // frame.
    if (row.lastFrameDuration > 0)
        chain->getSurf(chain->count - 1)->frameDuration = row.lastFrameDuration;
}

} // namespace

GlobalGame::GlobalGame() = default;

GlobalGame::~GlobalGame() {
    // The play context's closing logic must see the shutdown (it starts no
    // menu music then), and it goes before the surfaces its objects point at.
    bShuttingDown = true;
    delete pGame;
    // Cleared at once, because the screens deleted next may still look at it through gameGlobal().
    pGame = nullptr;
    // So do the other game screens still on the stack, while this is still
    // the game's global object they may reach.
    delete contextManager;
    // The base class destructor runs after this body and must not find a pointer to the deleted
    // stack.
    contextManager = nullptr;
    // The bmp_, wav_ and text members keep their old addresses, so nothing may read them from here
    // on.
    delete gameResources;
    gameResources = nullptr;
}

// Needs the three fonts, the registered resources and the context manager to be in place. The text
// handles and the tables do not depend on each other; only the colour comparison needs the chains,
// and the screens come last.
void GlobalGame::bindResources() {
    // Must exist before the first keep, which adds to it.
    gameResources = new QelBase();
    auto keep = [this](QelBase* object) { gameResources->addChild(object); };

    textLarge = new ResourceHandle(fontLarge);
    keep(textLarge);
    textMedium = new ResourceHandle(fontMedium);
    keep(textMedium);
    textSmall = new ResourceHandle(fontSmall);
    keep(textSmall);

    for (const SurfaceRow& row : SURFACES) {
        auto* surface = new Surface(findTexture(row.name), 0);
        this->*row.member = surface;
        keep(surface);
        if (row.collisionScale > 0)
            surface->collisionScale = row.collisionScale;
        // Compared with UNCHANGED and not with 0, so that the anchor 0 of bmp_ending, bmp_logo and
        // bmp_sky is applied.
        if (row.anchor != UNCHANGED)
            surface->setAnchor(row.anchor);
    }
    // Fills all the vorlack colours before the comparison below, which reads the count of each.
    for (const ChainRow& row : CHAINS) {
        auto* chain = new SurfaceChain(findTexture(row.name));
        // Assigns through the returned reference, so the chain lands in the member or array
        // element itself.
        row.slot(*this) = chain;
        // Before setUp, so the chain already has its owner when a check in there fails.
        keep(chain);
        setUp(chain, row);
    }
    // A vorlack's colour only changes its look: every colour beats its wings
    // through the same frames.
    for (int i = 1; i < VORLACK_COLOURS; ++i)
        if (bmp_vorlack[i]->count != bmp_vorlack[0]->count)
            QEL_ERROR(format("Resource 'bmp_vorlack_%d' has %d frames; 'bmp_vorlack_0' has %d.", i,
                             bmp_vorlack[i]->count, bmp_vorlack[0]->count),
                      "GlobalGame::bindResources");
    for (const SoundRow& row : SOUNDS) {
        auto* handle = new ResourceHandle(findSound(row.name));
        this->*row.member = handle;
        keep(handle);
    }

    // Pushed first, so it lies beneath the intro.
    auto* menu = new ContextNewGame();
    menu->bDeleteWhenPopped = true;
    contextManager->pushContext(menu);
    // Above the menu: it plays once the start-up screens pushed after it are done.
    contextManager->pushContext(new ContextIntro());
}
