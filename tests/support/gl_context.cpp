#include "gl_context.h"

namespace testsupport {

GLContext& GLContext::get() {
    // Never destroyed: tests may hold handles until the very end, and the process ends right after.
    static GLContext* context = new GLContext();
    return *context;
}

}  // namespace testsupport
