#pragma once
// The timed state machine every engine object carries. A state is a plain
// integer whose meaning belongs to the class. A change is requested with a
// delay in object time and happens in the tick that uses the delay up; after
// each switch onStateChange runs with the new state in place and the time in
// state at 0. The machine advances only when its object is ticked. Main
// thread only.

class PropertyContainer;

class StateBase {
public:
    StateBase() = default;
    virtual ~StateBase();
    // Adds the time step to the time in state and counts down a pending
    // switch; a tick makes at most one switch of its own. time is unused.
    virtual void tick(double time, double dt);
    // Runs after each switch; may request the next state.
    virtual void onStateChange();
    // Appends the machine's four fields to the container as properties.
    virtual void registerProperties(PropertyContainer* container);

    // Requests a switch to newState after seconds of object time; 0 or less
    // switches at once. A request for the state already pending or last
    // requested (stateGoto) is ignored unless bForce is set.
    void changeState(int newState, double seconds, bool bForce = false);
    // A new container named "StateBase" filled by this class's own
    // registerProperties.
    PropertyContainer* createPropertyContainer();

    int state = 0;
    double timeInState = 0;
    // Time left before the pending switch; pending only while above 0.
    // Keeps the negative remainder of the tick that switched.
    double stateLeft = 0;
    int stateGoto = 0;
};
