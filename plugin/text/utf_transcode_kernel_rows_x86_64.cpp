// The kernels of an x86-64 build.

#include <iterator>

#include "text/processor_features.h"
#include "text/utf_transcode_kernels.h"

namespace qel {
namespace {

// The AVX-512 kernel is tested and timed beside the others but not yet detected: on a Zen 4
// processor it is still slower than the AVX2 kernel on short texts with an accent, and no faster
// on runs of three-byte sequences, four-byte sequences and ASCII of 1 MiB.
// clang-format off
constexpr TranscodeKernelRow kRows[] = {
    {TranscodeKernel::kScalar, true,  "Scalar", OnEveryProcessor,   &kPortableKernels},
    {TranscodeKernel::kSse2,   true,  "Sse2",   OnEveryProcessor,   &kSse2Kernels},
    {TranscodeKernel::kSsse3,  true,  "Ssse3",  ProcessorHasSsse3,  &kSsse3Kernels},
    {TranscodeKernel::kAvx2,   true,  "Avx2",   ProcessorHasAvx2,   &kAvx2Kernels},
    {TranscodeKernel::kAvx512, false, "Avx512", ProcessorHasAvx512, &kAvx512Kernels},
};
// clang-format on

}  // namespace

const TranscodeKernelRows kTranscodeKernelRows = {kRows, std::size(kRows)};

}  // namespace qel
