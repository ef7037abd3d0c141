/*
 * Keeps the loaded resources in two hash maps, one from name to object and one from object to
 * name. addResource fills both, while find and getName each read one and change nothing.
 */
#include "engine/core/config/ResourceManager.h"

#include "engine/core/objects/ClassInfo.h"
#include "engine/core/objects/Utilities.h"
#include "engine/core/storage/ErrorManager.h"
#include "engine/core/storage/Logger.h"

ResourceManager::ResourceManager() { logEvent("ResourceManager::ResourceManager", "Starting..."); }

QEL_REGISTER_ROOT_CLASS(ResourceManager, nullptr)

ResourceManager::~ResourceManager() {
    logEvent("ResourceManager::~ResourceManager", format("Destroying %d resources.", count));
}

void ResourceManager::addResource(const std::string& name, QelBase* object) {
    auto& map = byName;
    const auto& key = name;
    QEL_ASSERT(map.find(key)==map.end(), "ResourceManager::addResource");
    map.emplace(key, object);
    // emplace leaves an existing entry alone: an object added as "a" and then "b" is found under
    // both names, getName still gives "a", and count rises by 2.
    byObject.emplace(object, name);
    ++count;
}

QelBase* ResourceManager::find(const std::string& name, bool bRequired) {
    auto it = byName.find(name);
    if (it != byName.end())
        return it->second;
    if (bRequired)
        QEL_ERROR(format("Could not find resource '%s'.", name.c_str()), "ResourceManager::find");
    return nullptr;
}

std::string ResourceManager::getName(const QelBase* object) const {
    auto it = byObject.find(object);
    return it == byObject.end() ? std::string() : it->second;
}
