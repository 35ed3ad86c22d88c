// The process id of a test run under node. The browser build's C library answers every getpid
// with one fixed number, and the tests name their scratch folders by process id: tests run side
// by side would share a folder. The web build's tests call this in its place.
#include <emscripten.h>
#include <sys/types.h>

pid_t wavetap_node_pid(void) {
    return (pid_t)EM_ASM_INT({ return process.pid; });
}
