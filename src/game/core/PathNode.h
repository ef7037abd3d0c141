#pragma once
// One queued step of a path: a curved segment to a target point or a wait.
// Nodes are only stored in their mover's list, never updated.
#include "game/core/GameObject.h"

constexpr int NODE_SEGMENT = 0;
constexpr int NODE_WAIT = 1;

// Segment flags: the target drifts with the play context's formation sway
// (follow), or the start does and the segment leaves it (leave).
constexpr int PATH_FOLLOW_SWAY = 1;
constexpr int PATH_LEAVE_SWAY = 2;

// The coordinate by which a caller leaves a control point to the mover.
constexpr double PATH_AUTO = -32768.0;

class PathNode : public GameObject {
public:
    PathNode();
    ~PathNode() override;

    int type = NODE_WAIT;
    int flags = 0;
    double ctrl1X = 0;
    double ctrl1Y = 0;
    double ctrl2X = 0;
    double ctrl2Y = 0;
    double targetX = 0;
    double targetY = 0;
    double duration = 0;
    bool bCtrl1Auto = false;
    bool bCtrl2Auto = false;
};
