/*
 * Fills one vertex record in memory; nothing reaches the device here.
 */
#include "engine/media/drawing/Vertex.h"

void Vertex::set(float px, float py, float pz, UColor c, float pu, float pv) {
    x = px;
    y = py;
    z = pz;
    color = c;
    u = pu;
    v = pv;
}
