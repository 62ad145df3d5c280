#ifndef QEL_FUZZ_FUZZ_CHECK_H_
#define QEL_FUZZ_FUZZ_CHECK_H_

#include <cstddef>
#include <cstdio>
#include <cstdlib>

#include "text/utf_transcode.h"
#include "text/utf_transcode_kernels.h"

namespace qel::fuzz {

// The transcoder kernel ForEachKernel has chosen, for the message of a broken property.
inline const char* g_kernel = nullptr;

// A part of the property the fuzzer checks. When it does not hold, says which part and aborts:
// libFuzzer then keeps the input as a crash, and a replay fails.
inline void Require(bool holds, const char* what) {
  if (holds) return;
  std::fprintf(stderr, "property broken: %s\n", what);
  if (g_kernel != nullptr) std::fprintf(stderr, "with the %s transcoder kernel\n", g_kernel);
  std::abort();
}

// Runs `check` once with each transcoder kernel of the build's rows that this processor has, then
// lets the transcoders choose again.
template <typename Check>
void ForEachKernel(Check check) {
  for (size_t i = 0; i < kTranscodeKernelRows.count; ++i) {
    const TranscodeKernel kernel = kTranscodeKernelRows.rows[i].kernel;
    if (!SetTranscodeKernelForTesting(kernel)) continue;
    g_kernel = TranscodeKernelName(kernel);
    check();
  }
  g_kernel = nullptr;
  SetTranscodeKernelForTesting(TranscodeKernel::kDetect);
}

}  // namespace qel::fuzz

#endif  // QEL_FUZZ_FUZZ_CHECK_H_
