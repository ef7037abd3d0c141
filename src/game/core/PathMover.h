#pragma once
// Movement along a scripted path: a queue of nodes, each a cubic Bezier
// segment to a target point or a wait, and a current position that advance
// moves by one step, once per update. When the last queued node finishes,
// advance raises moverEvent once, which owners override to queue the next
// path or change state.
//
// A second base class of the objects that move along paths (not an engine
// object). Segments start where the mover stands; a control point left to
// the mover continues the previous segment's arrival direction (the first)
// or arrives along the line from the start to the target (the second). A
// segment's step is its speed over the length of its control polygon, so
// the curve is never walked faster than the speed. The speed and the
// automatic control points are fixed when a segment starts. Waits count
// updates at the nominal frame period. The queued nodes are owned.
// Main thread only.
#include "game/core/ObjectList.h"
#include "game/core/PathNode.h"

struct PathPoint {
    double x;
    double y;
};

class PathMover {
public:
    PathMover();
    virtual ~PathMover();
    PathMover(const PathMover&) = delete;
    PathMover& operator=(const PathMover&) = delete;

    // One step: starts the next node when the current one is done, then
    // moves along it; raises moverEvent when the last node finishes.
    virtual void advance();
    // Places the mover at (x, y), idle: the current node and every queued
    // one are dropped without an event.
    virtual void setPosition(double x, double y);
    // Queues a segment to (x, y) with control offsets (c1x, c1y) from its
    // start and (c2x, c2y) back from its end; a control point whose two
    // coordinates are PATH_AUTO is left to the mover.
    virtual void moveTo(double x, double y, double c1x, double c1y, double c2x, double c2y, int flags);
    // Raised by advance in the update in which the last queued node finishes.
    virtual void moverEvent();

    // Queues a wait of that many seconds.
    void addWait(double seconds);
    // The current segment's curve at t (not clamped).
    PathPoint bezierPoint(double t) const;

    double x = 0;
    double y = 0;
    double vx = 0;
    double vy = 0;
    double startX = 0;
    double startY = 0;
    double endX = 0;
    double endY = 0;
    double ctrl1X = 0;
    double ctrl1Y = 0;
    double ctrl2X = 0;
    double ctrl2Y = 0;
    double speed = 10.0;
    double t = 1.0;
    double tStep = 0;
    bool bArcLength = true;
    int nodeType = NODE_WAIT;
    int nodeFlags = 0;
    ObjectList nodes;
    bool bPathDone = false;

private:
    void startNode(PathNode* node);
};
