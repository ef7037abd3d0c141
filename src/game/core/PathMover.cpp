/*
 * Moves an object along queued Bezier segments and waits, with t running from 0 to 1 within a node
 * of either kind. moveTo and addWait only append nodes; advance takes the next one once t has
 * reached 1, and startNode copies what it needs into the mover, so the node can be destroyed at
 * once. The copied ctrl2 values outlast their segment, because the next segment's automatic
 * departure is read from them.
 */
#include "game/core/PathMover.h"

#include "engine/core/engine/Qel.h"
#include "game/core/GlobalGame.h"
#include "game/play/ContextGame.h"

#include <cmath>

namespace {

// Length of a segment's default arrival tangent.
constexpr double AUTO_CONTROL_LENGTH = 125.0;
// The step of a segment that does not follow its length: the field's width
// in pixels per unit of t.
constexpr double FIXED_STEP_LENGTH = 640.0;

// The formation's sideways sway, in pixels. It belongs to the play context;
// while none runs, paths have no sway to follow.
int formationSway() {
    auto* game = global ? dynamic_cast<ContextGame*>(gameGlobal()->pGame) : nullptr;
    return game ? game->sway.value : 0;
}

double lerp(double a, double b, double t) { return a + (b - a) * t; }

PathPoint lerp(const PathPoint& a, const PathPoint& b, double t) { return {lerp(a.x, b.x, t), lerp(a.y, b.y, t)}; }

} // namespace

PathMover::PathMover() = default;
PathMover::~PathMover() = default;

void PathMover::setPosition(double newX, double newY) {
    x = startX = endX = newX;
    y = startY = endY = newY;
    vx = vy = 0;
    ctrl1X = ctrl1Y = ctrl2X = ctrl2Y = 0;
    t = 1.0;
    nodes.deleteChildren();
}

void PathMover::moveTo(double targetX, double targetY, double c1x, double c1y, double c2x, double c2y, int flags) {
    auto* node = new PathNode();
    node->type = NODE_SEGMENT;
    node->flags = flags;
    node->targetX = targetX;
    node->targetY = targetY;
    node->ctrl1X = c1x;
    node->ctrl1Y = c1y;
    node->ctrl2X = c2x;
    node->ctrl2Y = c2y;
    // Only noted here: the automatic values depend on where the mover stands when the segment
    // starts, which is not known while it is queued.
    node->bCtrl1Auto = c1x == PATH_AUTO && c1y == PATH_AUTO;
    node->bCtrl2Auto = c2x == PATH_AUTO && c2y == PATH_AUTO;
    nodes.append(node);
}

void PathMover::addWait(double seconds) {
    auto* node = new PathNode();
    node->type = NODE_WAIT;
    node->duration = seconds;
    nodes.append(node);
}

void PathMover::moverEvent() {}

PathPoint PathMover::bezierPoint(double at) const {
    PathPoint p0{startX, startY};
    PathPoint p1{startX + ctrl1X, startY + ctrl1Y};
    PathPoint p2{endX - ctrl2X, endY - ctrl2Y};
    PathPoint p3{endX, endY};
    PathPoint a = lerp(p0, p1, at), b = lerp(p1, p2, at), c = lerp(p2, p3, at);
    PathPoint d = lerp(a, b, at), e = lerp(b, c, at);
    return lerp(d, e, at);
}

void PathMover::startNode(PathNode* node) {
    t = 0;
    nodeType = node->type;
    nodeFlags = node->flags;
    if (node->type == NODE_WAIT) {
        // With a period of 1/60 s, a wait of 0.5 s takes about 30 updates; a duration of zero or
        // less ends in the update that starts it.
        tStep = node->duration > 0 ? qel->timer.period / node->duration : 1.0;
        return;
    }
    // Must run before ctrl2X and ctrl2Y are overwritten below, as they still hold the previous
    // arrival offset. A wait returns earlier and leaves them alone, so the direction carries
    // across it; after setPosition they are zero.
    if (node->bCtrl1Auto) {
        node->ctrl1X = ctrl2X;
        node->ctrl1Y = ctrl2Y;
    }
    // From (0, 0) to (0, 200) the offset is about (0, 125), which puts the second control point at
    // (0, 75).
    if (node->bCtrl2Auto) {
        double a = std::atan2(node->targetY - y, node->targetX - x);
        node->ctrl2X = AUTO_CONTROL_LENGTH * std::cos(a);
        node->ctrl2Y = AUTO_CONTROL_LENGTH * std::sin(a);
    }
    startX = x;
    startY = y;
    ctrl1X = node->ctrl1X;
    ctrl1Y = node->ctrl1Y;
    ctrl2X = node->ctrl2X;
    ctrl2Y = node->ctrl2Y;
    endX = node->targetX;
    endY = node->targetY;
    if (bArcLength) {
        double p1x = startX + ctrl1X, p1y = startY + ctrl1Y;
        double p2x = endX - ctrl2X, p2y = endY - ctrl2Y;
        double length = std::hypot(ctrl1X, ctrl1Y) + std::hypot(p2x - p1x, p2y - p1y) + std::hypot(ctrl2X, ctrl2Y);
        // Speed 10 on a polygon of length 400 gives 0.025, about 40 updates; a length under 1
        // finishes in one step and is never divided by.
        tStep = length >= 1 ? speed / length : 1.0;
    } else {
        tStep = speed / FIXED_STEP_LENGTH;
    }
}

void PathMover::advance() {
    int sway = formationSway();
    if (t >= 1) {
        if (!nodes.first) {
            if (nodeFlags & PATH_FOLLOW_SWAY) {
                // Built from endX rather than x, so the sway does not pile up from update to
                // update.
                x = endX + sway;
                y = endY;
            }
        } else {
            auto* node = static_cast<PathNode*>(nodes.first);
            startNode(node);
            node->destroy();
            bPathDone = false;
        }
    }
    if (t >= 1)
        return;
    t += tStep;
    if (nodeType == NODE_SEGMENT) {
        double oldX = x, oldY = y;
        PathPoint p = bezierPoint(t);
        x = p.x;
        y = p.y;
        // With a sway of 40 at t = 0.25, following adds 10 and leaving adds 30; if both flags are
        // set, following wins.
        if (nodeFlags & PATH_FOLLOW_SWAY)
            x += sway * t;
        else if (nodeFlags & PATH_LEAVE_SWAY)
            x += sway * (1 - t);
        vx = x - oldX;
        vy = y - oldY;
    }
    if (t >= 1) {
        if (nodeType == NODE_SEGMENT) {
            // t can overshoot 1, where the curve runs on past its end, so the exact target is set
            // here.
            x = endX;
            y = endY;
            if (nodeFlags & PATH_FOLLOW_SWAY)
                x += sway;
        }
        if (!nodes.first) {
            // Set before the event, which comes last, so nodes queued by an override start at the
            // next advance.
            bPathDone = true;
            moverEvent();
        }
    }
}
