#include "text/processor_features.h"

#if defined(__SSE2__)

#include <cpuid.h>

namespace qel {

// Asked through cpuid rather than __builtin_cpu_supports, whose initialiser
// would run code when the library is loaded.
bool ProcessorHasSsse3() noexcept {
  unsigned int eax = 0;
  unsigned int ebx = 0;
  unsigned int ecx = 0;
  unsigned int edx = 0;
  return __get_cpuid(1, &eax, &ebx, &ecx, &edx) != 0 && (ecx & bit_SSSE3) != 0;
}

}  // namespace qel

#endif  // defined(__SSE2__)
