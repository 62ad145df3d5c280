/*
 * Checks that a holder of one value frees it exactly once, using traits that supply the invalid
 * value and the way to free. The recording traits append to a list that outlives the holders, so
 * the tests that compare it clear it first and look at it again once the holder's scope has ended.
 * A table covers keeping, releasing and resetting, and single tests cover a reset to the held
 * value, the default holder, traits with state and pointer handles.
 */
#include "platform/scoped_generic.h"

#include <gtest/gtest.h>

#include <vector>

#include "support/case_name.h"

namespace qel {
namespace {

// Every value freed, in order. -1 holds nothing, so 0 is a value like any other.
std::vector<int> freed;

struct RecordingTraits {
  static int InvalidValue() noexcept { return -1; }
  static void Free(int value) noexcept { freed.push_back(value); }
};
using Holder = ScopedGeneric<int, RecordingTraits>;

struct HolderCase {
  const char* name;
  int held;
  int (*use)(Holder& holder);  // what the scope does; answers the value handed on, or -1
  int handed_on;
  // Compared while the holder is still alive, so a value freed early by a reset shows up here and
  // again in the full list, as {7} and then {7, 8}.
  std::vector<int> freed_in_scope;
  std::vector<int> freed;  // once the scope is left
};
void PrintTo(const HolderCase& row, std::ostream* out) { *out << row.name; }

// What a row's scope does with its holder.
int Keep(Holder&) { return -1; }
int HandOn(Holder& h) { return h.Release(); }
int ResetTo8(Holder& h) {
  h.Reset(8);
  return -1;
}
int ResetToNothing(Holder& h) {
  h.Reset();
  return -1;
}
int HandOnThenHold9(Holder& h) {
  const int handed_on = h.Release();
  h.Reset(9);
  return handed_on;
}

const HolderCase kHolderCases[] = {
    {"HeldValueFreedOnceAtScopeEnd", 7, Keep, -1, {}, {7}},
    {"ZeroIsHeldLikeAnyValue", 0, Keep, -1, {}, {0}},
    {"InvalidValueNeverFreed", -1, Keep, -1, {}, {}},
    {"ReleaseHandsTheValueOnUnfreed", 7, HandOn, 7, {}, {}},
    {"ReleaseOfNothingHandsOnNothing", -1, HandOn, -1, {}, {}},
    {"ResetFreesTheOldValueAtOnce", 7, ResetTo8, -1, {7}, {7, 8}},
    {"ResetToNothingFreesNowOnly", 7, ResetToNothing, -1, {7}, {7}},
    {"ResetAfterReleaseFreesOnlyTheNewValue", 7, HandOnThenHold9, 7, {}, {9}},
};

class ScopedGenericTest : public ::testing::TestWithParam<HolderCase> {};

TEST_P(ScopedGenericTest, FreesWhatItHoldsExactlyOnce) {
  const HolderCase& row = GetParam();
  // The list is shared by the rows, so what an earlier row freed has to go first.
  freed.clear();
  {
    Holder holder(row.held);
    EXPECT_EQ(holder.get(), row.held);
    // Zero must convert to true here, since -1 is the value that counts as nothing.
    EXPECT_EQ(static_cast<bool>(holder), row.held != -1);
    EXPECT_EQ(row.use(holder), row.handed_on);
    EXPECT_EQ(freed, row.freed_in_scope);
  }
  EXPECT_EQ(freed, row.freed);
}

INSTANTIATE_TEST_SUITE_P(Table, ScopedGenericTest, ::testing::ValuesIn(kHolderCases),
                         testing::CaseName());

TEST(ScopedGenericDeathTest, ResetToTheValueHeldAbortsInDebugBuilds) {
  // With NDEBUG defined this macro just runs the block; otherwise the block runs in a child
  // process, so its frees do not reach this process's list.
  EXPECT_DEBUG_DEATH(
      {
        Holder holder(7);
        holder.Reset(7);
      },
      "");
}

TEST(ScopedGenericDefaultTest, HoldsNothing) {
  freed.clear();
  {
    Holder holder;
    EXPECT_FALSE(holder);
    EXPECT_EQ(holder.get(), -1);
  }
  EXPECT_TRUE(freed.empty());
}

// Traits that need state to free get it with the value, and free with it.
struct OffsetTraits {
  int offset;
  static int InvalidValue() noexcept { return -1; }
  void Free(int value) const noexcept { freed.push_back(value + offset); }
};

TEST(ScopedGenericTraitsTest, StateGivenWithTheValueFreesIt) {
  freed.clear();
  {
    ScopedGeneric<int, OffsetTraits> holder(5, OffsetTraits{100});
    // Reset frees 5 with the stored offset, giving 105; the same traits then free 6 at scope end,
    // giving 106.
    holder.Reset(6);
  }
  EXPECT_EQ(freed, (std::vector<int>{105, 106}));
}

int slots[2] = {};
std::vector<int*> freed_handles;
void FreeHandle(int* handle) noexcept { freed_handles.push_back(handle); }

TEST(HandleTraitsTest, NullHoldsNothingAndAnyOtherHandleGoesToItsFreeFunction) {
  using ScopedHandle = ScopedGeneric<int*, HandleTraits<int*, FreeHandle>>;
  freed_handles.clear();
  {
    ScopedHandle none(nullptr);
    ScopedHandle first(&slots[0]);
    ScopedHandle second(&slots[1]);
    EXPECT_FALSE(none);
  }
  // Locals are destroyed in reverse order, so the second handle is freed before the first, and the
  // null one adds no entry.
  EXPECT_EQ(freed_handles, (std::vector<int*>{&slots[1], &slots[0]}));
}

}  // namespace
}  // namespace qel
