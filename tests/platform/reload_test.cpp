#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>

#include "platform/heap_in_use.h"
#include "support/loaded_plugin.h"

namespace qel {
namespace {

// A host that loads, starts and frees the plug-in again and again, as a package checker or a
// reloading IDE does, keeps nothing of it: the heap in use grows by less than 2 KiB a cycle once
// the first cycles have set up what the system keeps for good.
TEST(ReloadTest, EachLoadStartAndFreeKeepsLessThanTwoKibibytes) {
  constexpr int kWarmUpCycles = 10;
  constexpr int kCycles = 200;
  constexpr int64_t kMostBytesPerCycle = 2048;
  const auto cycle = [] { testing::LoadPlugin(sim::HostOfVersion(2019.01)).reset(); };
  for (int i = 0; i < kWarmUpCycles; ++i) cycle();
  const int64_t before = testing::HeapBytesInUse();
  for (int i = 0; i < kCycles; ++i) cycle();
  const int64_t growth = testing::HeapBytesInUse() - before;
  std::printf("heap growth: %lld bytes in %d cycles, %lld a cycle\n",
              static_cast<long long>(growth), kCycles, static_cast<long long>(growth / kCycles));
  EXPECT_LT(growth, kMostBytesPerCycle * kCycles);
}

}  // namespace
}  // namespace qel
