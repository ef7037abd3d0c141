#pragma once
// Every skin of one texture as an indexed array of surfaces, frame i made
// from skin i, with the operations that anchor, scale and link them into
// animations. Right after construction every frame follows itself, so a
// chain is a set of still frames until subChain links a range. The chain
// owns its surfaces (they are not children in the object tree) and deletes
// them with itself. Main thread only.
#include "engine/core/objects/QelBase.h"

#include <vector>

class Skin;
class Surface;
class Texture;

// End rules of SurfaceChain::subChain.
constexpr int LINK_ONCE = 0; // the last frame of the range has no successor
constexpr int LINK_HOLD = 1; // the last frame follows itself
constexpr int LINK_LOOP = 2; // the last frame is followed by the first

class SurfaceChain : public QelBase {
public:
    explicit SurfaceChain(Texture* texture);
    // The same from skins the caller already holds (a texture's, in order);
    // at least one.
    explicit SurfaceChain(const std::vector<Skin*>& skins);
    ~SurfaceChain() override;

    // Frame index; outside 0..count-1 it is fatal, naming the index and the
    // range.
    Surface* getSurf(int index) const;
    void setAnchor(int type);
    void setCollisionScale(double scale);
    // Links frames first..first+length-1 (length -1: to the end; cut at the
    // last frame) each to the next, and applies the end rule to the last;
    // other end values leave the last frame's successor as it was. An empty
    // range applies the end rule to frame first. A range starting outside
    // the chain is fatal. Returns the last frame of the range.
    Surface* subChain(int endType, int first, int length);

    // The frame of the chain that shows an object heading at angle.
    static Surface* getSurfByAngle(double angle, SurfaceChain* chain);

    int count = 0;
    std::vector<Surface*> surfaces; // owned
};

// The frame index for a heading in radians (game coordinates, y downward,
// direction (cos a, sin a)) in a chain of frameCount frames that show an
// object turned clockwise in equal steps from frame 0 pointing up: -pi/2
// gives 0, 0 gives a quarter of the frames. Rounds to the nearest frame,
// half up. A non-finite angle or an empty chain gives 0.
int angleToFrame(double angle, int frameCount);
