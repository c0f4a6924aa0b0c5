// Sanitizer builds only: libraries stay loaded until the process ends. The GL driver is unloaded
// when the window system shuts down; the leak check at exit could then no longer name the
// driver's frames, and its own leaks could not be told from the game's.
#include <dlfcn.h>

extern "C" int dlclose(void*) {
    return 0;
}
