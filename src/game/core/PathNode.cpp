/*
 * Keeps the node's constructor and destructor out of line; both are defaulted.
 */
#include "game/core/PathNode.h"

PathNode::PathNode() = default;
PathNode::~PathNode() = default;
