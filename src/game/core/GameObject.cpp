/*
 * Passes rendering on to the virtual update, empty by default.
 */
#include "game/core/GameObject.h"

GameObject::GameObject() = default;
GameObject::~GameObject() = default;

void GameObject::render() { update(); }

void GameObject::update() {}
