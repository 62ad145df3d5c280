/*
 * Calls the FinderSelectionKVX methods through raw function pointers and checks that they report
 * failure as -1 in LastError. The fixture finds a method by its declaration text, and the cast at
 * each call has to match that declaration's parameters and result.
 */
#include <gtest/gtest.h>

#include "support/loaded_plugin.h"

namespace qel {
namespace {

class FinderSelectionTest : public testing::InstanceTest {
 protected:
  FinderSelectionTest() : InstanceTest("FinderSelectionKVX") {}
  void* Method(const char* declaration) {
    void* fn = host_->MethodFunction("FinderSelectionKVX", declaration);
    EXPECT_NE(fn, nullptr) << declaration;
    return fn;
  }
  int64_t LastError() { return std::get<int64_t>(*host_->GetProperty(instance_, "LastError")); }
};

TEST_F(FinderSelectionTest, GetSelectionFailsWithMinusOne) {
  EXPECT_EQ(LastError(), 0);
  reinterpret_cast<void (*)(HostObject)>(Method("GetSelection"))(instance_);
  EXPECT_EQ(LastError(), -1);
}

TEST_F(FinderSelectionTest, CountItemsAnswersZeroAndOverwritesTheUsersValue) {
  // Starting from 5 shows that the -1 below was written by CountItems and that a value set by the
  // user does not survive.
  ASSERT_TRUE(host_->SetProperty(instance_, "LastError", int64_t{5}));
  EXPECT_EQ(LastError(), 5);
  EXPECT_EQ(
      reinterpret_cast<HostInteger (*)(HostObject)>(Method("CountItems as integer"))(instance_), 0);
  EXPECT_EQ(LastError(), -1);
}

TEST_F(FinderSelectionTest, ItemIsNilForAnyIndex) {
  auto item = reinterpret_cast<HostObject (*)(HostObject, HostInteger)>(
      Method("Item(index as integer) as folderitem"));
  for (HostInteger index : {HostInteger{-5}, HostInteger{0}, HostInteger{1}, INTPTR_MAX}) {
    // Reset on each pass, or the -1 left by one index would satisfy the check for the next.
    ASSERT_TRUE(host_->SetProperty(instance_, "LastError", int64_t{0}));
    EXPECT_EQ(item(instance_, index), nullptr) << index;
    EXPECT_EQ(LastError(), -1);
  }
}

}  // namespace
}  // namespace qel
