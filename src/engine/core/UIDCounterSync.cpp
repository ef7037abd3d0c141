/*
 * Registers the id-counter object, with QelBase as its base class.
 */
#include "engine/core/UIDCounterSync.h"

QEL_REGISTER_CLASS_NAMED(UIDCounterSync, "_04790976", QelBase, classFactory<UIDCounterSync>)
