#pragma once
// A picture that waits (delay), then shows for its lifetime, fading in at
// the start and out at the end when asked, and marks itself dead when its
// lifetime is over so that its parent's next walk destroys it. The fades
// change only the alpha byte of the colour. The skin is a registered
// resource's and is not owned. Main thread only.
#include "engine/media/drawing/Renderable.h"

#include <string>

class LogoPicture : public Renderable {
public:
    // The skin registered under resourceName (fatal when missing); no delay,
    // a lifetime of 999999 s, no fades.
    explicit LogoPicture(const std::string& resourceName);
    ~LogoPicture() override;

    // Children, the delay, the lifetime, then the fade alpha.
    void tick(double time, double dt) override;
    // Nothing while the delay runs.
    void render() override;

    double delay = 0;
    double lifetime = 999999;
    double fadeIn = 0;
    double fadeOut = 0;
    double age = 0;
};
