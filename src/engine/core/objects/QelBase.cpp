/*
 * Implements the common engine object: a node in an owning tree that passes ticks, drawing,
 * picking and input events between parents and children. Ticks and rendering run down the tree,
 * while events climb through getParent. Each object also sits in the engine's list of live objects
 * and keeps a list of the weak references to it. Property containers built here describe its
 * fields to other code.
 */
#include "engine/core/objects/QelBase.h"

#include "engine/core/engine/Qel.h"
#include "engine/core/net/NetRole.h"
#include "engine/core/objects/ChildIterator.h"
#include "engine/core/objects/Utilities.h"
#include "engine/core/objects/WeakLink.h"
#include "engine/core/properties/Property.h"
#include "engine/core/properties/PropertyContainer.h"
#include "engine/core/properties/PropertyDWORD.h"
#include "engine/core/properties/PropertyDouble.h"
#include "engine/core/properties/PropertyInt.h"
#include "engine/core/properties/PropertyPointer.h"
#include "engine/core/storage/ErrorManager.h"

QEL_REGISTER_CLASS(QelBase, BasicLink, []() -> void* { return QelBase::create(); })

QEL_DECLARE_CLASS_INFO(Context);

QelBase::QelBase() : allObjectsLink(this) {
    // Objects made without an engine (tools, unit tests) are simply not
    // entered in the list of live objects.
    if (qel)
        qel->allObjects.append(&allObjectsLink);
}

QelBase::~QelBase() {
    // A registered object belongs to the network role, which deletes it
    // through netDelete; no role exists in this program, so this never fires.
    if (objectUID >= 1 && currentNetRole())
        QEL_ERROR(format("Deletion of registered object %d is not allowed (use NETDELETE instead).", objectUID),
                  "QelBase::~QelBase");
    // Done here rather than left to BasicLink, whose deleteAll would delete children outright;
    // this way each goes through its virtual destroy().
    deleteChildren();
    if (allObjectsLink.owner)
        allObjectsLink.owner->remove(&allObjectsLink);
    // Clear the weak references now, while this object is still in its
    // parent's list, so each holder hears of it before the object leaves.
    while (weakLinks.first)
        static_cast<WeakLink*>(weakLinks.first)->set(nullptr);
    // The BasicLink part then takes this object out of its parent's list.
}

void QelBase::destroy() {
    // A registered object is handed to netDelete while a role exists, because deleting it directly
    // would trigger the destructor's error.
    if (objectUID >= 1) {
        if (NetRole* role = currentNetRole()) {
            netDelete(role->pRootObject, this);
            return;
        }
    }
    delete this;
}

// The object's own state advances before its children, and children marked dead are destroyed as
// the walk passes them.
void QelBase::tick(double time, double dt) {
    StateBase::tick(time, dt);
    ChildIterator it(this, ITER_DESTROY_DEAD);
    for (it.advance(); !it.bDone; it.advance())
        static_cast<QelBase*>(it.current)->tick(time, dt);
}

void QelBase::render() {
    ChildIterator it(this, ITER_DESTROY_DEAD);
    for (it.advance(); !it.bDone; it.advance())
        static_cast<QelBase*>(it.current)->render();
}

// Finds the n-th hit, counting from 0, with later children tried before earlier ones and children
// before their parent. With n = 1 and two leaf children that both hit, the last one lowers n to 0
// and returns null, then the one before it lowers n to -1 and is returned. Parents lower n further
// on the way out, so its value means nothing after a hit.
QelBase* QelBase::pick(int& n) {
    if (bIgnoreInput)
        return nullptr;
    ChildIterator it(this, ITER_REVERSE);
    for (it.advance(); !it.bDone; it.advance()) {
        QelBase* hit = static_cast<QelBase*>(it.current)->pick(n);
        if (hit) {
            --n;
            if (n < 0)
                return hit;
        }
    }
    if (hitTest()) {
        --n;
        if (n < 0)
            return this;
    }
    return nullptr;
}

bool QelBase::hitTest() { return false; }

// Recursion reaches the topmost parent first, so onCaptureEvent runs from the root downwards. An
// object that ignores input returns true, which ends the event for everything beneath it.
bool QelBase::captureEvent(Event& e) {
    if (bIgnoreInput)
        return true;
    QelBase* parent = getParent();
    if (parent && parent->captureEvent(e))
        return true;
    return onCaptureEvent(e);
}

// Climbs from this object towards the root until a handler returns true. An object that ignores
// input stops the climb and reports the event as unhandled.
bool QelBase::bubbleEvent(Event& e) {
    if (bIgnoreInput)
        return false;
    if (onBubbleEvent(e))
        return true;
    QelBase* parent = getParent();
    return parent ? parent->bubbleEvent(e) : false;
}

bool QelBase::onCaptureEvent(Event& e) { return pListener ? pListener->onCaptureEvent(e) : false; }
bool QelBase::onEvent(Event& e) { return pListener ? pListener->onEvent(e) : false; }
bool QelBase::onBubbleEvent(Event& e) { return pListener ? pListener->onBubbleEvent(e) : false; }

void QelBase::onQELmodeChange(int /*fromMode*/, int /*toMode*/) {}

void QelBase::netSerialize(Packet& packet) { netSerializeObject(this, packet); }
// Only registered children can be named on the wire, whatever the packet.
void QelBase::netSerializeChildren(Packet& packet) { netSerializeObjectChildren(this, packet, true); }

void QelBase::netHook1() {}
void QelBase::netHook2() {}

// Reads last afresh on each pass, so destroy() must take the child out of this list or the loop
// would not end.
void QelBase::deleteChildren() {
    while (last)
        last->destroy();
}

void QelBase::addChild(QelBase* child) { append(child); }
void QelBase::removeChild(QelBase* child) { remove(child); }

void QelBase::registerProperties(PropertyContainer* container) {
    container->append(new PropertyInt("objectUID", PROPERTY_NOT_NETWORK | PROPERTY_NOT_LOCAL, &objectUID));
    container->append(StateBase::createPropertyContainer());
}

// Names the container after the class and address, for example "QelBase (00001234)" for an object
// at 0x1234, then lets the virtual registerProperties fill it.
PropertyContainer* QelBase::createPropertyContainer(QelBase* object) {
    const ClassInfo* record = object->getClassInfo();
    std::string name = (record ? record->getName() : std::string()) +
                       format(" (%08lx)", static_cast<unsigned long>(reinterpret_cast<std::uintptr_t>(object)));
    auto* container = new PropertyContainer(name, 0);
    object->registerProperties(container);
    return container;
}

void QelBase::addPropertyInt(std::int32_t* field, PropertyContainer* container, const std::string& name) {
    container->append(new PropertyInt(name, 0, field));
}

void QelBase::addPropertyDouble(double* field, PropertyContainer* container, const std::string& name) {
    container->append(new PropertyDouble(name, PROPERTY_HALF_FLOAT, field));
}

void QelBase::addPropertyPointer(QelBase** field, PropertyContainer* container, const std::string& name) {
    container->append(new PropertyPointer(name, 0, field, &QEL_CLASS_INFO(QelBase)));
}

void QelBase::addPropertyDWORD(std::uint32_t* field, PropertyContainer* container, const std::string& name) {
    container->append(new PropertyDWORD(name, 0, field));
}

// Runs capture through the ancestors, then the target's onEvent, then bubbling from the parent;
// the first true result stops it. The target's own capture and bubble handlers are not called. A
// target that ignores input is passed over, but the event still bubbles.
void QelBase::deliverEvent(QelBase* target, Event& e) {
    QelBase* parent = target->getParent();
    if (parent && parent->captureEvent(e))
        return;
    if (!target->bIgnoreInput && target->onEvent(e))
        return;
    if (parent)
        parent->bubbleEvent(e);
}

// Gives null both for no owner and for an owner that is not a QelBase, which ends the upward
// walks.
QelBase* QelBase::getParent() const { return dynamic_cast<QelBase*>(owner); }

// The search starts with this object, so a Context finds itself.
QelBase* QelBase::findContext() {
    for (QelBase* object = this; object; object = object->getParent()) {
        const ClassInfo* record = object->getClassInfo();
        if (record && record->isKindOf(&QEL_CLASS_INFO(Context)))
            return object;
    }
    QEL_ERROR("Could not find any Context object.", "QelBase::findContext");
}

QelBase* QelBase::create() { return new (std::nothrow) QelBase(); }
