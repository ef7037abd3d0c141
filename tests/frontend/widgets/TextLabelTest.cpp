// A label's timing: delay, fades and the end of its lifetime.
#include "engine/core/engine/Qel.h"
#include "engine/media/text/FontQuad.h"
#include "frontend/widgets/TextLabel.h"

#include "support/ScratchFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

namespace {

constexpr double DT = 0.05;

// Renderables count their updates in the engine object, whose shutdown
// writes a log into the data folder.
class TextLabelTiming : public testing::Test {
protected:
    void SetUp() override {
        // The log lies in the data folder, <U3_APP_DATA_PATH>/2.90.
        dir = testsupport::makeScratchDataFolder("label");
        previous = std::filesystem::current_path();
        std::filesystem::current_path(dir);
        engine = std::make_unique<Qel>(QelWithoutServices{});
    }
    void TearDown() override {
        engine.reset();
        qel = nullptr;
        unsetenv("U3_APP_DATA_PATH");
        std::filesystem::current_path(previous);
        std::filesystem::remove_all(dir);
    }
    std::filesystem::path dir;
    std::filesystem::path previous;
    std::unique_ptr<Qel> engine;
};

TEST_F(TextLabelTiming, DefaultsLiveAlmostForever) {
    FontQuad font;
    QelBase screen;
    auto* label = new TextLabel(D3DXVECTOR3{10, 20, 0}, "Title", &font, 0xFF8040C0u);
    screen.addChild(label);
    EXPECT_TRUE(label->bRemoveWhenDone);
    EXPECT_TRUE(label->bShadow);
    EXPECT_EQ(label->alignment, 5);
    EXPECT_EQ(label->lifetime, 999999.0);
    EXPECT_EQ(label->position.x, 10);
    EXPECT_EQ(label->position.y, 20);
    EXPECT_EQ(label->color, 0xFF8040C0u);
    for (int i = 0; i < 1000; ++i)
        screen.tick(i * DT, DT);
    EXPECT_EQ(screen.first, label);
    EXPECT_EQ(label->color, 0xFF8040C0u); // no fades: the alpha is never touched
    EXPECT_NEAR(label->age, 1000 * DT, 1e-6);
    label->age = 999999.0 - DT / 2;
    screen.tick(0, DT); // reaches the end
    EXPECT_EQ(label->age, 999999.0);
    EXPECT_EQ(screen.first, label);
    screen.tick(0, DT); // marked dead and destroyed by the walk
    EXPECT_EQ(screen.first, nullptr);
}

TEST_F(TextLabelTiming, WaitsFadesInAndOutThenGoes) {
    FontQuad font;
    QelBase screen;
    auto* label = new TextLabel(D3DXVECTOR3{0, 0, 0}, "x", &font, 0xFFFFFFFFu);
    screen.addChild(label);
    label->delay = 1;
    label->fadeIn = 0.5;
    label->fadeOut = 0.5;
    label->lifetime = 3;
    // Ticks of a quarter second keep the sums exact.
    struct Step {
        double delay;
        double age;
        std::uint32_t alpha;
    } steps[] = {
        {0.75, 0, 255}, {0.5, 0, 255},  {0.25, 0, 255}, // waiting
        {0, 0.25, 127}, {0, 0.5, 255},  {0, 0.75, 255}, // fading in
        {0, 2.5, 255},  {0, 2.75, 127}, {0, 3, 0},      // fading out
    };
    int i = 0;
    for (const Step& s : steps) {
        SCOPED_TRACE(i++);
        if (s.age == 2.5)
            label->age = 2.25;
        screen.tick(0, 0.25);
        EXPECT_EQ(label->delay, s.delay);
        EXPECT_EQ(label->age, s.age);
        EXPECT_EQ(label->color.alpha(), s.alpha);
    }
    EXPECT_FALSE(label->bDead);
    // The tick after its age reached the lifetime marks it dead, and the
    // walk that ran it destroys it.
    screen.tick(0, 0.25);
    EXPECT_EQ(screen.first, nullptr);
}

TEST_F(TextLabelTiming, KeptLabelOutlivesItsLifetime) {
    FontQuad font;
    QelBase screen;
    auto* label = new TextLabel(D3DXVECTOR3{0, 0, 0}, "kept", &font, 0xFFFFFFFFu);
    screen.addChild(label);
    label->bRemoveWhenDone = false;
    label->lifetime = 0.5;
    for (int i = 0; i < 5; ++i)
        screen.tick(0, 0.25);
    EXPECT_FALSE(label->bDead);
    EXPECT_EQ(screen.first, label);
    EXPECT_EQ(label->age, 0.5);
}

} // namespace
