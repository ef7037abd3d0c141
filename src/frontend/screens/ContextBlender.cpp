#include "frontend/screens/ContextBlender.h"

QelBase* ContextBlender::create() { return new ContextBlender(); }

QEL_REGISTER_CLASS(ContextBlender, Context, classFactory<ContextBlender>)
