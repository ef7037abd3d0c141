/*
 * Keeps a state number with its time and carries out delayed switches. changeState records the
 * goal and the delay, tick uses the delay up, and both end in onStateChange, which runs last so
 * that it can request the next state.
 */
#include "engine/core/objects/StateBase.h"

#include "engine/core/properties/Property.h"
#include "engine/core/properties/PropertyContainer.h"
#include "engine/core/properties/PropertyDouble.h"
#include "engine/core/properties/PropertyInt.h"

StateBase::~StateBase() = default;

void StateBase::tick(double /*time*/, double dt) {
    timeInState += dt;
    if (stateLeft > 0) {
        stateLeft -= dt;
        // With 0.1 left and a dt of 0.25, stateLeft ends at -0.15 and timeInState restarts at 0,
        // so the overshoot is not credited to the new state.
        if (stateLeft <= 0) {
            timeInState = 0;
            state = stateGoto;
            onStateChange();
        }
    }
}

void StateBase::onStateChange() {}

void StateBase::changeState(int newState, double seconds, bool bForce) {
    // The test is against the goal, not the current state: while a switch from 1 to 2 is pending,
    // asking for 2 keeps the old delay, but asking for 1 replaces the switch.
    if (newState == stateGoto && !bForce)
        return;
    stateGoto = newState;
    stateLeft = seconds;
    if (seconds <= 0) {
        timeInState = 0;
        state = newState;
        onStateChange();
    }
}

void StateBase::registerProperties(PropertyContainer* container) {
    container->append(new PropertyInt("state", 0, &state));
    container->append(new PropertyDouble("timeInState", PROPERTY_HALF_FLOAT, &timeInState));
    container->append(new PropertyDouble("stateLeft", PROPERTY_NOT_NETWORK, &stateLeft));
    container->append(new PropertyInt("stateGoto", PROPERTY_NOT_NETWORK, &stateGoto));
}

PropertyContainer* StateBase::createPropertyContainer() {
    auto* container = new PropertyContainer("StateBase", 0);
    StateBase::registerProperties(container);
    return container;
}
