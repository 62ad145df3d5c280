#include "text/processor_features.h"

#include <cpuid.h>

#include <cstdint>

namespace qel {
namespace {

// Leaf 1's EDX bits for SSE and SSE2, which the SSSE3 kernel's code uses as well.
constexpr unsigned int kSseAndSse2 = bit_SSE | bit_SSE2;

}  // namespace

// Asked through cpuid rather than __builtin_cpu_supports, whose initialiser
// would run code when the library is loaded. On 32-bit x86 __get_cpuid first
// asks whether the processor has cpuid at all, and answers 0 where it has not.
bool ProcessorHasSse2() noexcept {
  unsigned int eax = 0;
  unsigned int ebx = 0;
  unsigned int ecx = 0;
  unsigned int edx = 0;
  return __get_cpuid(1, &eax, &ebx, &ecx, &edx) != 0 && (edx & kSseAndSse2) == kSseAndSse2;
}

bool ProcessorHasSsse3() noexcept {
  unsigned int eax = 0;
  unsigned int ebx = 0;
  unsigned int ecx = 0;
  unsigned int edx = 0;
  return __get_cpuid(1, &eax, &ebx, &ecx, &edx) != 0 && (edx & kSseAndSse2) == kSseAndSse2 &&
         (ecx & bit_SSSE3) != 0;
}

bool ProcessorHasAvx2() noexcept {
  unsigned int eax = 0;
  unsigned int ebx = 0;
  unsigned int ecx = 0;
  unsigned int edx = 0;
  if (__get_cpuid(1, &eax, &ebx, &ecx, &edx) == 0) return false;
  constexpr unsigned int kLeaf1 = bit_OSXSAVE | bit_AVX | bit_POPCNT;
  if ((ecx & kLeaf1) != kLeaf1) return false;
  // XCR0 bits 1 and 2: the system saves the SSE and the upper halves of the AVX registers.
  uint32_t xcr0_low = 0;
  uint32_t xcr0_high = 0;
  __asm__("xgetbv" : "=a"(xcr0_low), "=d"(xcr0_high) : "c"(0));
  if ((xcr0_low & 0x6) != 0x6) return false;
  if (__get_cpuid_count(7, 0, &eax, &ebx, &ecx, &edx) == 0) return false;
  constexpr unsigned int kLeaf7 = bit_AVX2 | bit_BMI | bit_BMI2;
  return (ebx & kLeaf7) == kLeaf7;
}

bool ProcessorHasAvx512() noexcept {
  if (!ProcessorHasAvx2()) return false;
  // XCR0 bits 5, 6 and 7: the opmask registers, the upper halves of ZMM0-15 and ZMM16-31.
  uint32_t xcr0_low = 0;
  uint32_t xcr0_high = 0;
  __asm__("xgetbv" : "=a"(xcr0_low), "=d"(xcr0_high) : "c"(0));
  if ((xcr0_low & 0xE6) != 0xE6) return false;
  unsigned int eax = 0;
  unsigned int ebx = 0;
  unsigned int ecx = 0;
  unsigned int edx = 0;
  if (__get_cpuid_count(7, 0, &eax, &ebx, &ecx, &edx) == 0) return false;
  constexpr unsigned int kLeaf7Ebx = bit_AVX512F | bit_AVX512BW | bit_AVX512VL;
  constexpr unsigned int kLeaf7Ecx = bit_AVX512VBMI | bit_AVX512VBMI2;
  return (ebx & kLeaf7Ebx) == kLeaf7Ebx && (ecx & kLeaf7Ecx) == kLeaf7Ecx;
}

}  // namespace qel
