#pragma once
// Sprites without a display: a skin of a given size that records where each
// draw put it: the renderable's position, which is the image's top-left
// corner once a surface has moved the skin's origin there.
#include "engine/core/engine/Qel.h"
#include "engine/media/drawing/Renderable.h"
#include "engine/media/drawing/Skin.h"

#include <memory>
#include <ostream>
#include <vector>

namespace gametest {

struct DrawnAt {
    float x;
    float y;
    bool operator==(const DrawnAt&) const = default;
};

inline std::ostream& operator<<(std::ostream& out, const DrawnAt& d) { return out << "(" << d.x << ", " << d.y << ")"; }

// Game pixel of a recorded engine position (the image's top-left corner).
inline DrawnAt gamePixel(const DrawnAt& engine) { return {engine.x + 320, 240 - engine.y}; }

class RecordingSkin : public Skin {
public:
    RecordingSkin(float w, float h) {
        width = w;
        height = h;
    }
    void draw(Renderable* renderable) override {
        draws.push_back(gamePixel({renderable->position.x, renderable->position.y}));
    }
    std::vector<DrawnAt> draws;
};

// A set of recording skins that stands for a texture's skins.
struct SkinSheet {
    SkinSheet(int count, float w, float h) {
        for (int i = 0; i < count; ++i) {
            owned.push_back(std::make_unique<RecordingSkin>(w, h));
            skins.push_back(owned.back().get());
        }
    }
    RecordingSkin& operator[](int i) { return *owned[static_cast<std::size_t>(i)]; }
    int totalDraws() const {
        int n = 0;
        for (const auto& s : owned)
            n += static_cast<int>(s->draws.size());
        return n;
    }
    void clearDraws() {
        for (auto& s : owned)
            s->draws.clear();
    }
    std::vector<std::unique_ptr<RecordingSkin>> owned;
    std::vector<Skin*> skins;
};

} // namespace gametest
