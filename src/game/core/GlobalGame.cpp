#include "game/core/GlobalGame.h"

#include "frontend/screens/ContextMain.h"
#include "frontend/stack/ContextManager.h"

void GlobalGame::bindResources() {
    auto* menu = new ContextMain();
    menu->bDeleteWhenPopped = true;
    contextManager->pushContext(menu);
}
