#pragma once
// The menu screens on the real program: start-up with the real loader on a
// scratch data folder, a base screen at the bottom of the stack that never
// ends, the start-up screens (auto-configuration, logo) let go, and helpers
// to read the drawn frame back in the screens' centred logical units.
#include "engine/core/Context.h"
#include "engine/media/FontQuad.h"
#include "engine/media/MemoryImageFile.h"
#include "engine/media/QelGraphics.h"
#include "frontend/global/Global.h"
#include "frontend/screens/ContextLogo.h"
#include "frontend/stack/ContextManager.h"

#include "support/FrontEndFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace screentest {

constexpr int DIK_ESCAPE = 0x01;
constexpr int DIK_BACK = 0x0E;
constexpr int DIK_RETURN = 0x1C;
constexpr int DIK_LSHIFT = 0x2A;
constexpr int DIK_SPACE = 0x39;
constexpr int DIK_GRAVE = 0x29;

// A rectangle of back-buffer pixels; right and bottom exclusive.
struct PixelBox {
    int left = 1 << 30, top = 1 << 30, right = -1, bottom = -1;
    bool empty() const { return right < 0; }
    int width() const { return empty() ? 0 : right - left; }
};

class MenuScreenFixture : public testsupport::FrontEndFixture {
protected:
    // Starts the program; bind runs where the game pushes its first screens,
    // above the base screen. Returns once start-up's own screens are gone.
    void startMenus(const std::function<void()>& bind = nullptr) {
        auto* g = new testsupport::TestGlobal();
        g->onBind = [this, bind] {
            base = new Context();
            base->bEscapeCloses = false;
            base->bDeleteWhenPopped = true;
            global->contextManager->pushContext(base);
            if (bind)
                bind();
        };
        startProgram(g);
        letStartUpScreensGo();
    }
    // Frames until neither the auto-configuration nor the logo is on top; the
    // logo is finished rather than waited for.
    void letStartUpScreensGo() {
        for (int i = 0; i < 200; ++i) {
            Context* t = top();
            if (auto* logo = dynamic_cast<ContextLogo*>(t))
                logo->bFinished = true;
            else if (t && std::string(t->getClassInfo()->name) != "ContextAutoConfigure")
                return;
            frame();
        }
        FAIL() << "start-up screens did not go";
    }
    // One frame of the program. Tests run side by side on one display, so
    // another test's window may take the focus at any time, which releases
    // every key and button: the window is given the focus back after its
    // events, as a player would click into it, and what the test holds is
    // reported held again.
    void frame() {
        pumpWindowEvents();
        SDL_Event focus{};
        focus.type = SDL_WINDOWEVENT;
        focus.window.event = SDL_WINDOWEVENT_FOCUS_GAINED;
        SDL_PushEvent(&focus);
        for (int dik : heldKeys)
            FrontEndFixture::keyEvent(dik, true);
        for (int button : heldButtons)
            FrontEndFixture::mouseButton(true, button);
        qel->frame(global->contextManager);
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i)
            frame();
    }
    void keyEvent(int dik, bool bDown) {
        std::erase(heldKeys, dik);
        if (bDown)
            heldKeys.push_back(dik);
        FrontEndFixture::keyEvent(dik, bDown);
    }
    void mouseButton(bool bDown, int button = SDL_BUTTON_LEFT) {
        std::erase(heldButtons, button);
        if (bDown)
            heldButtons.push_back(button);
        FrontEndFixture::mouseButton(bDown, button);
    }
    // A key pressed for one frame and released in the next.
    void tapKey(int dik) {
        keyEvent(dik, true);
        frame();
        keyEvent(dik, false);
        frame();
    }
    // Moves the pointer to (x, y) in centred logical units, y up.
    void moveMouseTo(float x, float y) {
        for (int i = 0; i < 8; ++i) {
            QelInput* input = qel->pQelInput;
            float scale = static_cast<float>(input->sensitivity * qel->hardwareMouseScaling);
            float dx = (x + 320.0f) - input->mousePos.x;
            float dy = (y + 240.0f) - input->mousePos.y;
            if (std::fabs(dx) < 0.5f && std::fabs(dy) < 0.5f)
                return;
            SDL_Event e{};
            e.type = SDL_MOUSEMOTION;
            e.motion.xrel = static_cast<int>(std::lround(dx / scale));
            e.motion.yrel = static_cast<int>(std::lround(-dy / scale));
            SDL_PushEvent(&e);
            frame();
        }
    }
    // Moves there, presses for one frame, releases, and runs a frame more.
    void clickAt(float x, float y) {
        moveMouseTo(x, y);
        mouseButton(true);
        frame();
        mouseButton(false);
        frame();
    }
    void push(Context* screen) {
        global->contextManager->pushContext(screen);
        frame();
    }
    // Frames until the condition holds (false after the limit).
    bool framesUntil(const std::function<bool()>& condition, int limit = 400) {
        for (int i = 0; i < limit && !condition(); ++i)
            frame();
        return condition();
    }
    template <class T>
    T* topAs() {
        return dynamic_cast<T*>(top());
    }
    // Types the key, with Shift held down a frame before when asked (keys
    // that go down in the same frame count as the lowest one alone).
    void typeKey(int dik, bool bShift = false) {
        if (bShift) {
            keyEvent(DIK_LSHIFT, true);
            frame();
        }
        tapKey(dik);
        if (bShift) {
            keyEvent(DIK_LSHIFT, false);
            frame();
        }
    }

    // The frame last drawn.
    std::unique_ptr<MemoryImageFile> backBuffer() {
        bool bOk = false;
        std::unique_ptr<MemoryImageFile> image(qel->pQelGraphics->grabBackBuffer(&bOk));
        EXPECT_TRUE(bOk);
        return image;
    }
    // The back-buffer pixel of the logical point (x, y), y up.
    static UColor at(const MemoryImageFile& image, int x, int y) {
        return image.pImageData[(240 - y) * image.width + (320 + x)];
    }
    // The box of the pixels that pass the test within the logical rectangle
    // [left, right) x (bottom, top] (y up), in back-buffer pixels.
    static PixelBox inkBox(const MemoryImageFile& image, int left, int right, int bottom, int top,
                           const std::function<bool(UColor)>& isInk) {
        PixelBox box;
        for (int py = 240 - top; py < 240 - bottom; ++py)
            for (int px = 320 + left; px < 320 + right; ++px) {
                if (px < 0 || py < 0 || px >= image.width || py >= image.height)
                    continue;
                if (!isInk(image.pImageData[py * image.width + px]))
                    continue;
                box.left = std::min(box.left, px);
                box.top = std::min(box.top, py);
                box.right = std::max(box.right, px + 1);
                box.bottom = std::max(box.bottom, py + 1);
            }
        return box;
    }
    static bool isBright(UColor c) { return c.red() > 0x90 && c.green() > 0x90 && c.blue() > 0x90; }

    Context* base = nullptr;
    std::vector<int> heldKeys;
    std::vector<int> heldButtons;
};

} // namespace screentest
