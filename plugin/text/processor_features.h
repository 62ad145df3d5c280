#ifndef QEL_TEXT_PROCESSOR_FEATURES_H_
#define QEL_TEXT_PROCESSOR_FEATURES_H_

// What an x86 processor offers beyond the SSE2 that every x86-64 has.

#if defined(__SSE2__)

namespace qel {

// True if the processor has SSSE3; asks it every time, so callers keep the answer.
bool ProcessorHasSsse3() noexcept;

}  // namespace qel

#endif  // defined(__SSE2__)

#endif  // QEL_TEXT_PROCESSOR_FEATURES_H_
