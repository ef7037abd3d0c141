// Mesa's software driver leaves a few allocations of its own behind when the
// display closes and the driver is unloaded; the leak check can then not
// name the library they came from, and its suppressions for system libraries
// do not apply. Loaded once more here and never unloaded, it keeps its name.
#include <dlfcn.h>

namespace {
[[maybe_unused]] void* const keptDriver = dlopen(TOV_GL_DRIVER, RTLD_NOW | RTLD_NODELETE);
} // namespace
