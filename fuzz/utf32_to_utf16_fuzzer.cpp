// Property: Utf32ToUtf16, with each transcoder kernel, writes any values as the rules say (a
// surrogate code value leaves nothing, a value above U+10FFFF leaves U+FFFD, a supplementary one a
// surrogate pair, the rest themselves), closes them with one zero unit and keeps to the
// 2 * count + 1 units it is given.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "fuzz_check.h"
#include "support/sentinel_target.h"
#include "support/utf_model.h"
#include "text/utf_transcode.h"

namespace {

using qel::fuzz::Require;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // Whole values only, in a block of just their size; one to three trailing bytes are ignored.
  const size_t count = size / 4;
  auto values = std::make_unique<uint32_t[]>(count);
  if (count > 0) std::memcpy(values.get(), data, count * 4);
  const std::vector<uint16_t> model = qel::testing::Utf32AsUtf16(values.get(), count);

  qel::fuzz::ForEachKernel([&] {
    std::vector<uint16_t> target = qel::testing::SentinelTarget(2 * count + 1);
    const uint64_t written = qel::Utf32ToUtf16(values.get(), count, target.data());
    Require(written == model.size(), "the count is the model's");
    Require(std::equal(model.begin(), model.end(), target.begin()), "the units are the model's");
    Require(target[written] == 0, "one zero unit closes the text");
    Require(!qel::testing::FirstWrittenFrom(target, written + 1),
            "nothing is written past the zero unit");
  });
  return 0;
}
