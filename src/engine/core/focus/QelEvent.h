#pragma once
// Events delivered to engine objects: a plain record built on the stack by
// the sender and valid only during delivery. Link lost is sent by a weak
// reference to its holder when the target goes away; the others come from the
// focus router.
#include <cstdint>

class QelBase;
class FocusRouter;

constexpr int EVENT_LINK_LOST = 0;
constexpr int EVENT_FOCUS_LOST = 2;
constexpr int EVENT_FOCUS_GAINED = 3;
constexpr int EVENT_CLICK = 4;
constexpr int EVENT_DRAG = 5;
constexpr int EVENT_KEY = 6;
constexpr int EVENT_POINTER_MOVE = 7;

struct Event {
    std::int32_t type = EVENT_LINK_LOST;
    // The router for router events; null for EVENT_LINK_LOST.
    QelBase* sender = nullptr;
    QelBase* target = nullptr;
    FocusRouter* router = nullptr;
    // The WeakLink that lost its target (EVENT_LINK_LOST); 0 otherwise.
    std::intptr_t param1 = 0;
    // The object about to receive the focus (EVENT_FOCUS_LOST); 0 otherwise.
    std::intptr_t param2 = 0;
};
