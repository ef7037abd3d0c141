#pragma once
// The game world of the effects' tests: the chains the effects draw, made
// of recording skins and bound to the game global as the resource binding
// binds them.
#include "game/core/GameWorld.h"
#include "game/core/RecordingSkin.h"
#include "game/core/Surface.h"
#include "game/core/SurfaceChain.h"

#include <memory>

namespace gametest {

class EffectsWorld : public GameWorld {
protected:
    void SetUp() override {
        GameWorld::SetUp();
        skyTile = std::make_unique<Surface>(&skySheet[0]);
        skyTile->setAnchor(0);
        engineChain = std::make_unique<SurfaceChain>(engineSheet.skins);
        featherChain = std::make_unique<SurfaceChain>(featherSheet.skins);
        smokeChain = std::make_unique<SurfaceChain>(smokeSheet.skins);
        smokeChain->subChain(LINK_ONCE, 0, -1);
        sparcChain = std::make_unique<SurfaceChain>(sparcSheet.skins);
        GlobalGame& g = gameGlobal();
        g.bmp_sky = skyTile.get();
        g.bmp_engine = engineChain.get();
        g.bmp_feather = featherChain.get();
        g.bmp_smoke = smokeChain.get();
        g.bmp_sparc = sparcChain.get();
    }
    void TearDown() override {
        sparcChain.reset();
        smokeChain.reset();
        featherChain.reset();
        engineChain.reset();
        skyTile.reset();
        GameWorld::TearDown();
    }
    // The frames of a sheet drawn since the last clear, in frame order.
    static std::vector<int> framesDrawn(SkinSheet& sheet) {
        std::vector<int> frames;
        for (int i = 0; i < static_cast<int>(sheet.owned.size()); ++i)
            for (std::size_t n = 0; n < sheet[i].draws.size(); ++n)
                frames.push_back(i);
        return frames;
    }

    SkinSheet skySheet{1, 640, 480};
    SkinSheet engineSheet{8, 16, 24};
    SkinSheet featherSheet{8, 12, 12};
    SkinSheet smokeSheet{20, 1, 1};
    SkinSheet sparcSheet{128, 1, 1};
    std::unique_ptr<Surface> skyTile;
    std::unique_ptr<SurfaceChain> engineChain, featherChain, smokeChain, sparcChain;
};

} // namespace gametest
