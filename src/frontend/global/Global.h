#pragma once
// The game's global object: one instance, reached through the process-wide
// pointer `global`, made by the application shell on the first frame after
// the engine and deleted before it. It owns the persistent game record, the
// profiles, the screen stack, the shared menu background and overlay, the two
// GUI themes and the holder of every loaded resource (the fonts among them).
// The members made by the two halves of start-up (initPreLoader before the
// loader, initPostLoader after it) are null until then; the destructor copes
// with any of them being null. Abstract: the game supplies bindResources.
// Main thread only.
#include "common/RecordLayout.h"
#include "engine/media/drawing/TextureHold.h"
#include "frontend/global/GlobalData.h"
#include "frontend/global/ProfileManager.h"
#include "platform/d3d8/D3DXVector.h"

#include <optional>
#include <string>

class Texture;

class Context;
class ContextBackground;
class ContextManager;
class FontQuad;
class GUIthemeMinimal;
class GUIthemeStandard;
class QelBase;

// Selects a global object whose record and profiles have no files behind
// them: defaults, nothing loaded or saved (fuzzing).
struct GlobalWithoutFiles {};

class Global {
public:
    // Loads the record, then the profiles (defaults when either is missing or
    // damaged).
    Global();
    explicit Global(GlobalWithoutFiles);
    // Deletes the screens and what they point at, the screen stack, the
    // resources; saves the profiles, then the record with this run's play time.
    virtual ~Global();
    // Saves the profiles, then the record with this run's play time, after
    // a full-screen setting held back for the run is put back. Once only:
    // the destructor calls it, or a shutdown that cannot run it (the display
    // lost).
    void saveRecords();
    Global(const Global&) = delete;
    Global& operator=(const Global&) = delete;

    // Called once by initPostLoader after the themes and the menu contexts
    // exist: the game binds its resources and pushes its first screens.
    virtual void bindResources() = 0;

    // Before the loader: the class registry sorted, the resource holder, the
    // data archive, the progress-bar and pointer textures, the screen stack
    // with the loader pushed.
    void initPreLoader();
    // Adds a loaded texture to menuImages: kept while the menus run, given
    // back while a game runs.
    void showsInMenusOnly(Texture* texture);
    // After the loader's last step: themes, menu contexts, the game's
    // screens, the logo, the crash report when a crash log exists, and the
    // graphics auto-configuration.
    void initPostLoader();
    // Pushes the record's settings into the engine: frame pacing, sample
    // rate, volumes, display, text shadows, mouse sensitivity.
    void applySettings();

    // The value with the current language's thousands separator ("1,000").
    // A negative value is its magnitude with '-' in front ("-1,000").
    static std::string formatNumber(long long value);
    // Fatal when the font lacks a glyph any text of the first four languages
    // needs.
    static void verifyFontCompleteness(FontQuad* font);
    // The game's internal name, "Tovmira": the stem of the configuration,
    // log, record and crash file names.
    static std::string getGameName();
    // "./Tovmira.dat".
    static std::string getDataArchivePath();
    // The version text of the record files, the log and the web site's link.
    static constexpr const char* GAME_VERSION = RecordLayout::VERSION_TEXT;

    GlobalData gameData;
    ProfileManager profiles;
    FontQuad* fontTiny = nullptr;   // child of resourceHolder
    FontQuad* fontSmall = nullptr;  // child of resourceHolder
    FontQuad* fontMedium = nullptr; // child of resourceHolder
    FontQuad* fontLarge = nullptr;  // child of resourceHolder
    ContextManager* contextManager = nullptr; // owned
    ContextBackground* menuBackground = nullptr; // owned
    Context* menuOverlay = nullptr;              // owned
    GUIthemeStandard* themeStandard = nullptr;   // owned
    GUIthemeMinimal* themeMinimal = nullptr;     // owned
    QelBase* resourceHolder = nullptr;           // owned
    // The images only the menus show (the title, the buttons, the pointer):
    // held from the start, given back while a game runs and made again when
    // it ends. Its textures live in resourceHolder.
    TextureHold menuImages;
    // The images only a game shows (the ships, the vorlacks, the shots, the
    // pickups, the HUD): parked from the load on and never held; a game
    // makes each as it is drawn (ContextGame parks those its recent waves
    // have not drawn, and all of them when it ends). In resourceHolder.
    TextureHold gameImages;
    // Opened by the shell after the engine has stopped; written by link buttons.
    std::string exitUrl;
    // Set while the destructor runs: screens freed then only free, and delete
    // no files, apply no settings, start no music and send nothing.
    bool bShuttingDown = false;
    // A full-screen choice a screen switched off only for its own time: the
    // destructor writes it back into the record and the graphics
    // configuration before either is saved, however the program ends.
    std::optional<bool> pendingFullScreenRestore;
};

// The game's global object; null before the first frame and after shutdown.
extern Global* global;

// The unit vector of a point on the globe (angles in radians):
// (cos(lat) sin(lon), sin(lat), -cos(lat) cos(lon)).
D3DXVECTOR3 globeDirection(float longitude, float latitude);
