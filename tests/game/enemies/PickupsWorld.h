#pragma once
// The game world of the pickups' and enemy shots' motion tests: the chains
// they draw, made of recording skins and bound to the game global as the
// resource binding binds them. No play context runs.
#include "game/core/GameWorld.h"
#include "game/core/RecordingSkin.h"
#include "game/core/Surface.h"
#include "game/core/SurfaceChain.h"

#include <memory>

namespace gametest {

class PickupsWorld : public GameWorld {
protected:
    void SetUp() override {
        GameWorld::SetUp();
        legChain = std::make_unique<SurfaceChain>(legSheet.skins);
        coinChain = std::make_unique<SurfaceChain>(coinSheet.skins);
        coinChain->subChain(LINK_LOOP, 0, -1);
        atomChain = std::make_unique<SurfaceChain>(atomSheet.skins);
        atomChain->subChain(LINK_LOOP, 0, -1);
        roast = std::make_unique<Surface>(&roastSheet[0]);
        GlobalGame& g = gameGlobal();
        for (int i = 0; i < GlobalGame::GIFTBOX_KINDS; ++i) {
            giftChains[i] = std::make_unique<SurfaceChain>(giftSheets[i].skins);
            g.bmp_giftbox[i] = giftChains[i].get();
        }
        g.bmp_vorlackLeg = legChain.get();
        g.bmp_coin = coinChain.get();
        g.bmp_atom = atomChain.get();
        g.bmp_roastvorlack = roast.get();
    }
    void TearDown() override {
        for (auto& chain : giftChains)
            chain.reset();
        roast.reset();
        atomChain.reset();
        coinChain.reset();
        legChain.reset();
        GameWorld::TearDown();
    }

    SkinSheet legSheet{16, 20, 20};
    SkinSheet coinSheet{8, 16, 16};
    SkinSheet atomSheet{4, 16, 16};
    SkinSheet roastSheet{1, 32, 24};
    SkinSheet giftSheets[GlobalGame::GIFTBOX_KINDS] = {{2, 20, 20}, {2, 20, 20}, {2, 20, 20}};
    std::unique_ptr<SurfaceChain> legChain, coinChain, atomChain;
    std::unique_ptr<SurfaceChain> giftChains[GlobalGame::GIFTBOX_KINDS];
    std::unique_ptr<Surface> roast;
};

} // namespace gametest
