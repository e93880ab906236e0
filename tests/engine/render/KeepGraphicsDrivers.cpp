// Mesa's drivers keep allocations for the life of the process and are unloaded when SDL lets go of
// them, which the leak checker reports as leaks of unknown modules. Keeping them loaded leaves
// those allocations reachable, so the leak checker still sees every leak of our own.
#include <dlfcn.h>

#include <initializer_list>

namespace {

[[maybe_unused]] const bool kept = [] {
    for (const char* lib : {"libGL.so.1", "libEGL.so.1", "libEGL_mesa.so.0", "libGLX_mesa.so.0",
                            "/usr/lib/x86_64-linux-gnu/dri/swrast_dri.so"})
        dlopen(lib, RTLD_NOW | RTLD_GLOBAL | RTLD_NODELETE);
    return true;
}();

}  // namespace
