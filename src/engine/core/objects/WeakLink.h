#pragma once
// A reference to an engine object that clears itself when the object dies.
// While it has a target it is an element of the target's weakLinks. When it
// goes from a target to none (set(nullptr), or the target's destruction) its
// holder receives EVENT_LINK_LOST, exactly once per loss. It owns neither
// its target nor its holder. Main thread only.
#include "engine/core/objects/BasicLink.h"

class QelBase;

class WeakLink : public BasicLink {
public:
    WeakLink() = default;
    explicit WeakLink(QelBase* holder) : holder(holder) {}
    // Clears the target (with the notice when there was one).
    ~WeakLink() override;

    // Leaves the old target's weakLinks, then joins newTarget's. Going from a
    // target to null sends EVENT_LINK_LOST to the holder (when there is one);
    // moving from one target to another, or clearing an empty link, sends
    // nothing.
    void set(QelBase* newTarget);

    QelBase* target = nullptr;
    QelBase* holder = nullptr;
};
