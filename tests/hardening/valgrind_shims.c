/* Loaded into the program only for its run under valgrind (LD_PRELOAD).
 *
 * Debian's libhwy (pulled in by FFmpeg through libjxl) measures its timer in a static
 * initializer with RDTSCP, without asking the CPU whether it has one. Valgrind offers the
 * program only what the CPU's CPUID reports; on machines that do not report RDTSCP it stops the
 * program with SIGILL before main. Valgrind's function wrapping replaces that one measurement
 * with a fixed answer; outside valgrind this library does nothing. */

#include <stdint.h>
#include <valgrind/valgrind.h>

uint64_t I_WRAP_SONAME_FNNAME_ZU(libhwyZdsoZd1, _ZN3hwy8platform15TimerResolutionEv)(void);

uint64_t I_WRAP_SONAME_FNNAME_ZU(libhwyZdsoZd1, _ZN3hwy8platform15TimerResolutionEv)(void) {
    return 1;
}
