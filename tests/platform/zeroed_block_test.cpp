/*
 * Checks that a block is zero-filled for a positive size, absent for zero or less, and able to
 * outlive its owner once released.
 */
#include "platform/zeroed_block.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace qel {
namespace {

TEST(ZeroedBlockTest, NoBlockForZeroOrFewerBytes) {
  for (int64_t bytes : {int64_t{0}, int64_t{-1}, INT64_MIN}) {
    ZeroedBlock block(bytes);
    EXPECT_FALSE(block) << bytes;
    EXPECT_EQ(block.get(), nullptr);
  }
}

TEST(ZeroedBlockTest, ComesZeroFilled) {
  for (int64_t bytes : {1, 216, 4096, 1 << 20}) {
    ZeroedBlock block(bytes);
    ASSERT_TRUE(block) << bytes;
    const auto* p = static_cast<const uint8_t*>(block.get());
    // ASSERT stops at the first nonzero byte instead of reporting up to a million of them.
    for (int64_t i = 0; i < bytes; ++i) ASSERT_EQ(p[i], 0) << i;
  }
}

TEST(ZeroedBlockTest, ReleaseHandsTheBlockOver) {
  void* kept = nullptr;
  {
    ZeroedBlock block(48);
    kept = block.Release();
    EXPECT_EQ(block.get(), nullptr);
  }
  ASSERT_NE(kept, nullptr);
  static_cast<uint8_t*>(kept)[47] = 1;  // still ours to use
  // After Release the block belongs to the caller, who has to free it.
  FreeZeroed(kept);
  FreeZeroed(nullptr);
}

}  // namespace
}  // namespace qel
