// The cutscene base on the running program: the cutscene music when the
// in-game music is on, the skip by a player's fire key or a click, and the
// music faded out when the scene closes, whatever played.
#include "game/core/display/GameFixture.h"

#include "engine/core/config/ResourceManager.h"
#include "engine/media/audio/QelAudio.h"
#include "engine/media/audio/SoundStream.h"
#include "game/scenes/ContextCutscene.h"
#include "game/ships/Ship.h"

using namespace gametest;

namespace {

class Cutscene : public GameFixture {
protected:
    SoundStream* stream(const char* name) {
        return static_cast<SoundStream*>(qel->pResourceManager->find(name, true));
    }
    SoundStream* music() { return qel->pQelAudio->pMusic; }
    ContextCutscene* push() {
        auto* scene = new ContextCutscene();
        game->contextManager->pushContext(scene);
        frames(2);
        return scene;
    }
};

TEST_F(Cutscene, PlaysItsMusicAndFadesItOutWhenSkipped) {
    startGame();
    game->gameData.bInGameMusic = true;
    ContextCutscene* scene = push();
    ASSERT_EQ(top(), scene);
    EXPECT_EQ(music(), stream("musicCutscene"));
    EXPECT_TRUE(scene->bSkippable);
    tapKey(game->gameData.keyBindings[Ship::ACTION_FIRE][1]);
    frame();
    EXPECT_NE(top(), scene);
    EXPECT_EQ(music(), nullptr) << "faded to silence, which ends it";
}

TEST_F(Cutscene, WithoutInGameMusicItLeavesTheMusicAloneButStillFadesItOnClose) {
    startGame();
    game->gameData.bInGameMusic = false;
    qel->pQelAudio->playMusic(stream("musicMenu"));
    ContextCutscene* scene = push();
    EXPECT_EQ(music(), stream("musicMenu"));
    clickAt(0, 0);
    frame();
    EXPECT_NE(top(), scene);
    EXPECT_EQ(music(), nullptr);
}

} // namespace
