/*
 * Checks the properties of a WakeNotifierKVX instance in both directions: values assigned through
 * the host must appear in the instance's raw data, and reading through the host must return them.
 * Read turns every property type into a double so that one loop can cover the whole table of
 * names.
 */
#include "api/wake_notifier.h"

#include <gtest/gtest.h>

#include <cstring>

#include "support/loaded_plugin.h"

namespace qel {
namespace {

const char* const kProperties[] = {"Valid",        "LastSleepTime",   "LastWakeTime",
                                   "SleepCount",   "WakeCount",       "HadSleeped",
                                   "DisableSleep", "SleepEventCount", "CallEvents"};

class WakeNotifierTest : public testing::InstanceTest {
 protected:
  WakeNotifierTest() : InstanceTest("WakeNotifierKVX") {}
  // Every property as a number, Booleans as 0 or 1.
  double Read(const char* name) {
    auto value = host_->GetProperty(instance_, name);
    EXPECT_TRUE(value.has_value()) << name;
    // The failed expectation above does not end the function, so a missing property yields a
    // number none of these tests expects.
    if (!value) return -999;
    if (auto* b = std::get_if<bool>(&*value)) return *b ? 1 : 0;
    if (auto* i = std::get_if<int64_t>(&*value)) return static_cast<double>(*i);
    return std::get<double>(*value);
  }
  // Const, because these tests change the data through the host's setters and use this view just
  // to look.
  const WakeNotifierData& Data() {
    return *static_cast<const WakeNotifierData*>(host_->DataOf(instance_));
  }
};

TEST_F(WakeNotifierTest, NewInstanceReadsZeroEverywhere) {
  for (const char* name : kProperties) EXPECT_EQ(Read(name), 0) << name;
}

// 2.5 and 7.25 are exact in binary floating point, so plain equality is right. The loop then
// requires the other properties to remain zero, which catches a setter that writes past its own
// slot.
TEST_F(WakeNotifierTest, TimesReadBackExactlyAndTouchNothingElse) {
  ASSERT_TRUE(host_->SetProperty(instance_, "LastSleepTime", 2.5));
  ASSERT_TRUE(host_->SetProperty(instance_, "LastWakeTime", 7.25));
  EXPECT_EQ(Read("LastSleepTime"), 2.5);
  EXPECT_EQ(Read("LastWakeTime"), 7.25);
  EXPECT_EQ(Data().last_sleep_time, 2.5);
  EXPECT_EQ(Data().last_wake_time, 7.25);
  for (const char* name : kProperties) {
    if (std::strcmp(name, "LastSleepTime") != 0 && std::strcmp(name, "LastWakeTime") != 0) {
      EXPECT_EQ(Read(name), 0) << name;
    }
  }
}

// Looks at the stored slots directly, since a getter and setter sharing the same wrong slot would
// still agree with each other. An assigned true must be stored as 1.
TEST_F(WakeNotifierTest, AssignablePropertiesLandInTheirSlots) {
  ASSERT_TRUE(host_->SetProperty(instance_, "HadSleeped", true));
  ASSERT_TRUE(host_->SetProperty(instance_, "DisableSleep", true));
  ASSERT_TRUE(host_->SetProperty(instance_, "SleepEventCount", int64_t{42}));
  ASSERT_TRUE(host_->SetProperty(instance_, "CallEvents", true));
  EXPECT_EQ(Data().had_slept.value, 1);
  EXPECT_EQ(Data().disable_sleep.value, 1);
  EXPECT_EQ(Data().sleep_event_count, 42);
  EXPECT_EQ(Data().call_events.value, 1);
  EXPECT_EQ(Read("SleepEventCount"), 42);
}

TEST_F(WakeNotifierTest, CountsAndValidAreReadOnly) {
  for (const char* name : {"Valid", "SleepCount", "WakeCount"}) {
    EXPECT_FALSE(host_->SetProperty(instance_, name, int64_t{1})) << name;
    // Tried as an integer and as a Boolean, so that a refusal cannot be put down to a mismatched
    // value type alone.
    EXPECT_FALSE(host_->SetProperty(instance_, name, true)) << name;
  }
}

}  // namespace
}  // namespace qel
