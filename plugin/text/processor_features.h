#ifndef QEL_TEXT_PROCESSOR_FEATURES_H_
#define QEL_TEXT_PROCESSOR_FEATURES_H_

// What an x86 processor offers beyond its family's baseline; x86 builds only. Every x86-64 has
// SSE2, a 32-bit x86 processor may lack it. Each asks the processor every time, so callers keep
// the answer.

namespace qel {

// True if the processor has SSE2 (and the SSE it builds on).
bool ProcessorHasSse2() noexcept;

// True if the processor has SSSE3, and the SSE2 below it.
bool ProcessorHasSsse3() noexcept;

// True if the processor has AVX2 with BMI1, BMI2 and POPCNT, and the operating
// system saves the 256-bit registers across thread switches.
bool ProcessorHasAvx2() noexcept;

// True if the processor has AVX-512 F, BW, VL, VBMI and VBMI2 besides what ProcessorHasAvx2()
// asks, and the operating system saves the opmask and all 512-bit registers across thread
// switches.
bool ProcessorHasAvx512() noexcept;

}  // namespace qel

#endif  // QEL_TEXT_PROCESSOR_FEATURES_H_
