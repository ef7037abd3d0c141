#pragma once
// The loader screen (placeholder until the load list is built): it only
// applies the settings, fixes the language and finishes start-up. Its two
// registration calls are the ones every loaded resource goes through.
#include "engine/core/Context.h"

#include <string>

class Texture;

class Loader : public Context {
public:
    Loader();
    void tickContents(double time, double dt) override;

    // Appends the object to the global object's resource holder and enters
    // it in the resource manager under the name.
    static void registerResource(QelBase* object, const std::string& name);
    // The same for a texture, and every frame i under "<name>:<i>".
    static void registerTexture(Texture* texture, const std::string& name);
};
