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

// The AVX-512 kernel is x86-64's alone.
// clang-format off
constexpr TranscodeKernelRow kRows[] = {
    {TranscodeKernel::kScalar, "Scalar", OnEveryProcessor,   &kPortableKernels},
    {TranscodeKernel::kSse2,   "Sse2",   kSse2Runs,          &kSse2Kernels},
    {TranscodeKernel::kSsse3,  "Ssse3",  ProcessorHasSsse3,  &kSsse3Kernels},
    {TranscodeKernel::kAvx2,   "Avx2",   ProcessorHasAvx2,   &kAvx2Kernels},
#if defined(__x86_64__)
    {TranscodeKernel::kAvx512, "Avx512", ProcessorHasAvx512, &kAvx512Kernels},
#endif
};
// clang-format on

}  // namespace

const TranscodeKernelRows kTranscodeKernelRows = {kRows, std::size(kRows)};

}  // namespace qel
