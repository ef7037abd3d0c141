#pragma once
// The head of the WeakLink elements that point at one engine object. When it
// is destroyed every such reference is cleared, first to last, and each
// holder is told that its link lost its target.
#include "engine/core/objects/BasicLink.h"

class LinkList : public BasicLink {
public:
    LinkList() = default;
    ~LinkList() override;
};
