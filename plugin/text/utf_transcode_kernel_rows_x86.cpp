// The kernels of an x86 build, 64-bit or 32-bit.

#include <iterator>

#include "text/processor_features.h"
#include "text/utf_transcode_kernels.h"

namespace qel {
namespace {

// Every x86-64 has SSE2; a 32-bit x86 processor without it keeps the portable kernel.
#if defined(__x86_64__)
constexpr auto kSse2Runs = OnEveryProcessor;
#else
constexpr auto kSse2Runs = ProcessorHasSse2;
#endif

// The AVX-512 kernel, x86-64's alone, is tested and timed beside the others but not yet detected:
// on a Zen 4 processor it is still slower than the AVX2 kernel on short texts with an accent, and
// no faster on runs of three-byte sequences, four-byte sequences and ASCII of 1 MiB.
// clang-format off
constexpr TranscodeKernelRow kRows[] = {
    {TranscodeKernel::kScalar, true,  "Scalar", OnEveryProcessor,   &kPortableKernels},
    {TranscodeKernel::kSse2,   true,  "Sse2",   kSse2Runs,          &kSse2Kernels},
    {TranscodeKernel::kSsse3,  true,  "Ssse3",  ProcessorHasSsse3,  &kSsse3Kernels},
    {TranscodeKernel::kAvx2,   true,  "Avx2",   ProcessorHasAvx2,   &kAvx2Kernels},
#if defined(__x86_64__)
    {TranscodeKernel::kAvx512, false, "Avx512", ProcessorHasAvx512, &kAvx512Kernels},
#endif
};
// clang-format on

}  // namespace

const TranscodeKernelRows kTranscodeKernelRows = {kRows, std::size(kRows)};

}  // namespace qel
