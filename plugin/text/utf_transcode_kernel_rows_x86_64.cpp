// The kernels of an x86-64 build.

#include <iterator>

#include "text/processor_features.h"
#include "text/utf_transcode_kernels.h"

namespace qel {
namespace {

// clang-format off
constexpr TranscodeKernelRow kRows[] = {
    {TranscodeKernel::kScalar, "Scalar", OnEveryProcessor,   &kPortableKernels},
    {TranscodeKernel::kSse2,   "Sse2",   OnEveryProcessor,   &kSse2Kernels},
    {TranscodeKernel::kSsse3,  "Ssse3",  ProcessorHasSsse3,  &kSsse3Kernels},
    {TranscodeKernel::kAvx2,   "Avx2",   ProcessorHasAvx2,   &kAvx2Kernels},
    {TranscodeKernel::kAvx512, "Avx512", ProcessorHasAvx512, &kAvx512Kernels},
};
// clang-format on

}  // namespace

const TranscodeKernelRows kTranscodeKernelRows = {kRows, std::size(kRows)};

}  // namespace qel
