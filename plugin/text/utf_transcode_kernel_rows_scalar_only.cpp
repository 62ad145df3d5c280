// The kernels of a build for a processor family that has none of its own.

#include <iterator>

#include "text/utf_transcode_kernels.h"

namespace qel {
namespace {

constexpr TranscodeKernelRow kRows[] = {
    {TranscodeKernel::kScalar, "Scalar", OnEveryProcessor, &kPortableKernels},
};

}  // namespace

const TranscodeKernelRows kTranscodeKernelRows = {kRows, std::size(kRows)};

}  // namespace qel
