#pragma once
// The whole program on the test display (the shared front-end fixture,
// started over its base screen) and what the tests of the settings widgets
// and pages share: an item on a bare screen of its own, the game record's
// bytes and the click sound's last play.
#include "engine/core/config/ResourceManager.h"
#include "engine/core/engine/Context.h"
#include "engine/core/engine/Qel.h"
#include "engine/media/audio/Sound.h"
#include "frontend/global/GlobalData.h"

#include "support/FrontEndFixture.h"

#include <array>
#include <cstdint>

namespace settingstest {

using Record = std::array<std::uint8_t, GlobalData::SIZE>;

class SettingsFixture : public testsupport::FrontEndFixture {
protected:
    void SetUp() override {
        FrontEndFixture::SetUp();
        startWithBase();
    }

    // A bare screen holding the item, pushed.
    template <class T>
    T* pushItem(T* item) {
        auto* screen = new Context();
        screen->bDeleteWhenPopped = true;
        screen->bEscapeCloses = false;
        screen->addChild(item);
        push(screen);
        return item;
    }

    static Record record() {
        Record bytes{};
        global->gameData.toBytes(bytes.data());
        return bytes;
    }
    // Forgets the last play of "mouseClick"; clickSounded tells whether it played since.
    static Sound* clickSound() { return static_cast<Sound*>(qel->pResourceManager->find("mouseClick", true)); }
    static void forgetClickSound() { clickSound()->lastPlayTime = -1; }
    static bool clickSounded() { return clickSound()->lastPlayTime != -1; }
};

} // namespace settingstest
