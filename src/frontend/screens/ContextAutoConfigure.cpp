#include "frontend/screens/ContextAutoConfigure.h"

QEL_REGISTER_CLASS(ContextAutoConfigure, Context, nullptr)
