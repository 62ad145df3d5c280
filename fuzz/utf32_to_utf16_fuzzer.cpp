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
#include "text/utf_transcode.h"

namespace {

using qel::fuzz::Require;

constexpr uint16_t kSentinel = 0xAAAA;
constexpr size_t kGuardUnits = 8;

std::vector<uint16_t> Model(const uint32_t* values, size_t count) {
  std::vector<uint16_t> units;
  for (size_t i = 0; i < count; ++i) {
    const uint32_t v = values[i];
    if (v >= 0xD800 && v <= 0xDFFF) continue;
    if (v > 0x10FFFF) {
      units.push_back(0xFFFD);
    } else if (v >= 0x10000) {
      units.push_back(static_cast<uint16_t>(0xD800 + ((v - 0x10000) >> 10)));
      units.push_back(static_cast<uint16_t>(0xDC00 + ((v - 0x10000) & 0x3FF)));
    } else {
      units.push_back(static_cast<uint16_t>(v));
    }
  }
  return units;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // Whole values only, in a block of just their size; one to three trailing bytes are ignored.
  const size_t count = size / 4;
  auto values = std::make_unique<uint32_t[]>(count);
  if (count > 0) std::memcpy(values.get(), data, count * 4);
  const std::vector<uint16_t> model = Model(values.get(), count);

  qel::fuzz::ForEachKernel([&] {
    std::vector<uint16_t> target(2 * count + 1 + kGuardUnits, kSentinel);
    const uint64_t written = qel::Utf32ToUtf16(values.get(), count, target.data());
    Require(written == model.size(), "the count is the model's");
    Require(std::equal(model.begin(), model.end(), target.begin()), "the units are the model's");
    Require(target[written] == 0, "one zero unit closes the text");
    Require(std::all_of(target.begin() + static_cast<std::ptrdiff_t>(written) + 1, target.end(),
                        [](uint16_t unit) { return unit == kSentinel; }),
            "nothing is written past the zero unit");
  });
  return 0;
}
