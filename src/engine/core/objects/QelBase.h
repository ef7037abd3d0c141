#pragma once
// The engine object: a node of the parent/child tree (the BasicLink part:
// its owner is its parent, its own list holds its children) with a timed
// state machine (the StateBase part), a class record and the virtual
// operations for time steps, drawing, picking, events, display-mode notices,
// serialisation and child management.
//
// Ownership: a parent owns its children. Destroying an object destroys its
// subtree depth first, each node's children last first, before the node
// leaves its parent; every weak reference to a node of the subtree is cleared
// and its holder told. To remove an object from a running scene, set bDead:
// the parent's next tick or render walk destroys it. The children of an
// engine object are engine objects.
//
// Every engine object enters itself at the end of the engine's list of live
// objects (Qel::allObjects) when the engine object exists, and leaves it when
// it dies. Main thread only.
#include "engine/core/focus/QelEvent.h"
#include "engine/core/objects/BasicLink.h"
#include "engine/core/objects/ChildIterator.h"
#include "engine/core/objects/ClassInfo.h"
#include "engine/core/objects/Link.h"
#include "engine/core/objects/LinkList.h"
#include "engine/core/objects/StateBase.h"
#include "engine/core/objects/WeakLink.h"

#include <cstdint>
#include <string>

class Packet;
class PropertyContainer;

class QelBase : public BasicLink, public StateBase {
public:
    QelBase();

    const ClassInfo* getClassInfo() const override;
    ~QelBase() override;
    // How owners and iterators kill an object: deletes it.
    void destroy() override;
    // The state machine's step, then every child's tick with the same values,
    // first to last, destroying children marked dead as the walk passes them.
    void tick(double time, double dt) override;
    // Every child's render, first to last, destroying marked children.
    virtual void render();
    // The object under the pointer: children last to first, then the object
    // itself; each hit counts n down and the hit that takes it below 0 wins.
    // An object with bIgnoreInput and its subtree are never picked.
    virtual QelBase* pick(int& n);
    // Whether the pointer is over the object; false here.
    virtual bool hitTest();
    // The capture pass from the root down to this object: true when some
    // object on the way swallowed the event.
    virtual bool captureEvent(Event& e);
    // The bubble pass from this object up to the root: true when some object
    // on the way handled the event.
    virtual bool bubbleEvent(Event& e);
    // The handlers: forward to pListener, false without one.
    virtual bool onCaptureEvent(Event& e);
    virtual bool onEvent(Event& e);
    virtual bool onBubbleEvent(Event& e);
    // The display-mode notice; nothing here.
    virtual void onQELmodeChange(int fromMode, int toMode);
    // Moves the object's state and children through a packet.
    virtual void netSerialize(Packet& packet);
    virtual void netSerializeChildren(Packet& packet);
    // Empty in every class.
    virtual void netHook1();
    virtual void netHook2();
    // Destroys the children, last first.
    virtual void deleteChildren();
    // Appends child as the last child. The child must be in no list.
    virtual void addChild(QelBase* child);
    // Takes child, a child of this object, out of the list.
    virtual void removeChild(QelBase* child);
    // "objectUID" (not sent, not kept locally), then the state machine's
    // container.
    void registerProperties(PropertyContainer* container) override;

    // A container of the object's properties, named after its class and
    // address ("Renderable (0012f3a0)"), filled by its registerProperties.
    // The caller owns it.
    static PropertyContainer* createPropertyContainer(QelBase* object);
    using StateBase::createPropertyContainer;
    // Each appends a new property on the field as the container's last child:
    // PropertyInt (flags 0), PropertyDouble (PROPERTY_HALF_FLOAT),
    // PropertyPointer (flags 0, expected class QelBase), PropertyDWORD
    // (flags 0). The field must outlive the container.
    void addPropertyInt(std::int32_t* field, PropertyContainer* container, const std::string& name);
    void addPropertyDouble(double* field, PropertyContainer* container, const std::string& name);
    void addPropertyPointer(QelBase** field, PropertyContainer* container, const std::string& name);
    void addPropertyDWORD(std::uint32_t* field, PropertyContainer* container, const std::string& name);

    // Delivers e to target: the capture pass through the target's parents,
    // then the target's own onEvent (unless it ignores input), then the
    // bubble pass from its parent. Used by the focus router and weak links.
    static void deliverEvent(QelBase* target, Event& e);
    // The parent as an engine object, or null at a root.
    QelBase* getParent() const;
    // The nearest object, this one first, whose class record is Context or
    // derives from it; fatal when there is none.
    QelBase* findContext();
    // The record's factory: a new plain engine object, or null.
    static QelBase* create();

    bool bVisible = true;
    bool bSkipVisibility = false;
    bool bIgnoreInput = false;
    // The network object id: -1 when not registered.
    std::int32_t objectUID = -1;
    QelBase* pListener = nullptr;
    // The weak references whose target is this object.
    LinkList weakLinks;
    // This object's element in Qel::allObjects.
    Link allObjectsLink;
};

QEL_DECLARE_CLASS_INFO(BasicLink);
QEL_DECLARE_CLASS_INFO(QelBase);
