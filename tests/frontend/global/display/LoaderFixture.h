#pragma once
// The program's start-up watched from its first frame: the shared front-end
// fixture with the game's menu as what the game pushes, started up to the
// loader pushed and no further, so that the tests run the loader's frames
// themselves. Each test writes the user's configuration it needs first.
#include "frontend/global/Global.h"
#include "frontend/screens/ContextMain.h"
#include "frontend/stack/ContextManager.h"

#include "support/FrontEndFixture.h"

namespace frontendtest {

// A global object whose game, as the front end sees it, pushes the main menu.
class MenuGlobal : public Global {
public:
    void bindResources() override {
        auto* menu = new ContextMain();
        menu->bDeleteWhenPopped = true;
        contextManager->pushContext(menu);
    }
};

class StartupFixture : public testsupport::FrontEndFixture {
protected:
    // The engine, the global object and the loader, as the first frame of
    // the program makes them.
    void start() {
        ASSERT_NO_FATAL_FAILURE(startEngine());
        startLoader(new MenuGlobal());
    }
};

} // namespace frontendtest
