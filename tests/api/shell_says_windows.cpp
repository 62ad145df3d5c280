/*
 * Hands the path to ShellTypeName as UTF-16 and converts the name it writes into the buffer to
 * UTF-8.
 */
#include <gtest/gtest.h>

#include "api/shell_says.h"
#include "platform/platform.h"
#include "support/text_bytes.h"
#include "text_conversion.h"

namespace qel::testing {

std::string ShellSays(const std::filesystem::path& path) {
  const std::u16string units = path.u16string();
  uint16_t name[kTypeNameUnits];
  ShellTypeName(reinterpret_cast<const uint16_t*>(units.c_str()), name);
  std::string utf8;
  // A failed conversion marks the running test as failed, yet the function still returns.
  EXPECT_TRUE(sim::ConvertText(Utf16Bytes(Utf16Text(name)), kREALTextEncodingUTF16,
                               kREALTextEncodingUTF8, &utf8));
  return utf8;
}

}  // namespace qel::testing
