/*
 * Checks and releases what one call left with the host.
 */
#include "support/kind_answer.h"

#include <gtest/gtest.h>

namespace qel::testing {

std::optional<std::string> TakeKindAnswer(sim::SimHost& host, HostObject item, HostString answer) {
  EXPECT_EQ(host.RefCount(item), 1) << "the folder item was left locked";
  host.Release(item);
  if (answer == nullptr) return std::nullopt;
  // The bytes are copied out before the release, after which the handle may no longer be read.
  std::string text = host.BytesOf(answer);
  EXPECT_EQ(host.EncodingOf(answer), kREALTextEncodingUTF8);
  host.ReleaseString(answer);
  return text;
}

}  // namespace qel::testing
