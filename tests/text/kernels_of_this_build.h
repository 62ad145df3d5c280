#ifndef QEL_TESTS_TEXT_KERNELS_OF_THIS_BUILD_H_
#define QEL_TESTS_TEXT_KERNELS_OF_THIS_BUILD_H_

// The transcoder kernels as the parameters of a test that runs on each.

#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <vector>

#include "text/utf_transcode.h"
#include "text/utf_transcode_kernels.h"

namespace qel::testing {

// Every kernel this build has, from its rows, whether or not this processor runs it.
inline std::vector<TranscodeKernel> KernelsOfThisBuild() {
  std::vector<TranscodeKernel> kernels;
  for (size_t i = 0; i < kTranscodeKernelRows.count; ++i) {
    kernels.push_back(kTranscodeKernelRows.rows[i].kernel);
  }
  return kernels;
}

// A test's name for its kernel: "Sse2", ...
inline std::string KernelTestName(const ::testing::TestParamInfo<TranscodeKernel>& info) {
  return TranscodeKernelName(info.param);
}

}  // namespace qel::testing

#endif  // QEL_TESTS_TEXT_KERNELS_OF_THIS_BUILD_H_
