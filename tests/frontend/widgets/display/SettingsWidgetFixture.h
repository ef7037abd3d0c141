#pragma once
// The whole program on the test display (the shared front-end fixture) with
// a screen at the bottom of the stack that never ends, so that the screens
// and widgets under test can be pushed over it, and the helpers the tests
// of the settings widgets and pages share: the children of a screen by
// class, the game record's bytes, and a drawing of the stack read back.
#include "engine/core/Context.h"
#include "engine/core/ResourceManager.h"
#include "engine/media/FontQuad.h"
#include "engine/media/MemoryImageFile.h"
#include "engine/media/Sound.h"
#include "frontend/screens/ContextLogo.h"
#include "frontend/widgets/MenuItem.h"
#include "localisation/Language.h"
#include "platform/d3d8/D3D8.h"

#include "support/FrontEndFixture.h"

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

namespace settingstest {

using Record = std::array<std::uint8_t, GlobalData::SIZE>;

class SettingsFixture : public testsupport::FrontEndFixture {
protected:
    void SetUp() override {
        FrontEndFixture::SetUp();
        startWithBase();
    }
    void startWithBase() {
        auto* g = new testsupport::TestGlobal();
        g->onBind = [this] {
            base = new Context();
            base->bEscapeCloses = false;
            base->bDeleteWhenPopped = true;
            global->contextManager->pushContext(base);
        };
        startProgram(g);
        // The logo is finished rather than waited for.
        for (int i = 0; i < 200 && top() != base; ++i) {
            if (auto* logo = dynamic_cast<ContextLogo*>(top()))
                logo->bFinished = true;
            frame();
        }
        ASSERT_EQ(top(), base) << "start-up's own screens did not end";
    }

    // Pushed and entered.
    template <class T>
    T* push(T* screen) {
        global->contextManager->pushContext(screen);
        frames(2);
        return screen;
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

    template <class T>
    static std::vector<T*> childrenOf(QelBase* parent) {
        std::vector<T*> found;
        for (BasicLink* link = parent->first; link; link = link->next)
            if (auto* child = dynamic_cast<T*>(static_cast<QelBase*>(link)))
                found.push_back(child);
        return found;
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

    // The screen stack drawn once and read back.
    static std::unique_ptr<MemoryImageFile> drawing() {
        QelGraphics* graphics = qel->pQelGraphics;
        graphics->clear(UColor(0xFF000000u));
        graphics->dxDevice->BeginScene();
        global->contextManager->renderFrame();
        graphics->dxDevice->EndScene();
        bool bOk = false;
        std::unique_ptr<MemoryImageFile> image(graphics->grabBackBuffer(&bOk));
        EXPECT_TRUE(bOk);
        return image;
    }
    // Whether the bands of pixel rows [a, a + height) and [b, b + height)
    // hold the same pixels.
    static bool sameBands(const MemoryImageFile& image, int a, int b, int height) {
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < image.width; ++x)
                if (image.pImageData[(a + y) * image.width + x] != image.pImageData[(b + y) * image.width + x])
                    return false;
        return true;
    }
    // Pixel row of centred logical y (640 x 480 back buffer).
    static int row(float y) { return 240 - static_cast<int>(y); }

    Context* base = nullptr;
};

} // namespace settingstest
