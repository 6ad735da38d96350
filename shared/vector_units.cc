/*
 * Asks the processor at run time, or answers false where the build lacks x86-64 or GNU builtins.
 */
#include "shared/vector_units.h"

namespace qh {

#if defined(__x86_64__) && defined(__GNUC__)

bool HasAvx2() {
  __builtin_cpu_init();
  return __builtin_cpu_supports("avx2") && __builtin_cpu_supports("bmi") &&
         __builtin_cpu_supports("bmi2") && __builtin_cpu_supports("popcnt");
}

bool HasAvx512() {
  // HasAvx2 runs first, and with it the initialisation that the later checks read from.
  return HasAvx2() && __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") &&
         __builtin_cpu_supports("avx512vl") && __builtin_cpu_supports("avx512vbmi") &&
         __builtin_cpu_supports("avx512vbmi2");
}

#else

bool HasAvx2() { return false; }
bool HasAvx512() { return false; }

#endif

}  // namespace qh
