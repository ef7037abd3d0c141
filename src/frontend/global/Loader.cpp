#include "frontend/global/Loader.h"

#include "engine/core/Qel.h"
#include "engine/core/ResourceManager.h"
#include "engine/core/Utilities.h"
#include "engine/media/Skin.h"
#include "engine/media/Texture.h"
#include "frontend/global/Global.h"
#include "localisation/Language.h"

Loader::Loader() { bDeleteWhenPopped = true; }

void Loader::tickContents(double t, double step) {
    Context::tickContents(t, step);
    if (bFinished)
        return;
    global->applySettings();
    int language = qel->defaultLanguage >= 0 && qel->defaultLanguage < LANGUAGE_MAX ? qel->defaultLanguage : 0;
    qel->pLanguage->setCurrentLanguage(static_cast<LanguageIndex>(language));
    global->initPostLoader();
    bFinished = true;
}

void Loader::registerResource(QelBase* object, const std::string& name) {
    global->resourceHolder->addChild(object);
    qel->pResourceManager->addResource(name, object);
}

void Loader::registerTexture(Texture* texture, const std::string& name) {
    registerResource(texture, name);
    for (size_t i = 0; i < texture->skins.size(); ++i)
        qel->pResourceManager->addResource(format("%s:%d", name.c_str(), static_cast<int>(i)), texture->skins[i]);
}
