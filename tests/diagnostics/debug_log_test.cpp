/*
 * Pins the text that the log functions send to the host's debugger, and the switch behind the
 * Debugging property. Each test starts its own in-process plug-in, calls the code under test and
 * then reads what the simulated host received. Writing and the switch are independent: a line goes
 * out even while debugging is off.
 */
#include "diagnostics/debug_log.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "registration/class_registration.h"
#include "support/case_name.h"
#include "support/in_process_plugin.h"

namespace qel {
namespace {

using testing::InProcessPlugin;

struct LogCase {
  const char* name;
  // Deferred until the test body has its plug-in, because the table is built before there is a
  // host to receive the line.
  std::function<void()> write;
  const char* expected;
};
void PrintTo(const LogCase& row, std::ostream* out) { *out << row.name; }

class DebugLogTest : public ::testing::TestWithParam<LogCase> {};

TEST_P(DebugLogTest, WritesOneDebuggerStringWithThePrefix) {
  InProcessPlugin plugin;
  GetParam().write();
  ASSERT_EQ(plugin.host().debug_lines().size(), 1u);
  EXPECT_EQ(plugin.host().debug_lines()[0], GetParam().expected);
}

// The number rows pin unsigned, full-width output: 0xFFFFFFFF must read 4294967295 and not -1, and
// a count with all 64 bits set must read 18446744073709551615, which a 32-bit format would cut.
const LogCase kLogCases[] = {
    {"Text", [] { LogMessage("data is NULL, so size fixed to zero."); },
     "KVX Debug: data is NULL, so size fixed to zero."},
    {"TextAndDetail", [] { LogMessageText("Error: text is not ascii", "abc"); },
     "KVX Debug: Error: text is not ascii abc"},
    {"NumberWithTopBitSet",
     [] { LogMessageNumber("Unknown encoding in REALBuildUnicodeString", 0xFFFFFFFF); },
     "KVX Debug: Unknown encoding in REALBuildUnicodeString 4294967295"},
    {"Count", [] { LogMessageCount("Illegal UTF-8 sequence!", 7); },
     "KVX Debug: Illegal UTF-8 sequence! 7"},
    {"CountAbove32Bits", [] { LogMessageCount("n", 0xFFFFFFFFFFFFFFFFull); },
     "KVX Debug: n 18446744073709551615"},
};
INSTANTIATE_TEST_SUITE_P(Formats, DebugLogTest, ::testing::ValuesIn(kLogCases),
                         testing::CaseName());

TEST(DebugLogCutTest, KeepsTheFirst4095Characters) {
  InProcessPlugin plugin;
  const std::string long_text(5000, 'x');
  LogMessageText(long_text.c_str(), "tail");
  ASSERT_EQ(plugin.host().debug_lines().size(), 1u);
  // The prefix takes 11 of the 4095 characters, so 4084 of the 5000 x's remain and the tail is
  // never reached.
  EXPECT_EQ(plugin.host().debug_lines()[0], "KVX Debug: " + std::string(4095 - 11, 'x'));
}

TEST(DebugSwitchTest, OffAtLoadAndAnyNonzeroByteTurnsItOn) {
  InProcessPlugin plugin;
  EXPECT_FALSE(IsDebugging());
  // 2 and 0x80 have a clear lowest bit, so a switch that looked at that bit alone would fail here.
  for (uint8_t on : {1, 2, 0x80, 0xFF}) {
    SetDebugging(on);
    // As an int the value prints as a number; a uint8_t would be streamed as a character.
    EXPECT_TRUE(IsDebugging()) << int{on};
    SetDebugging(0);
    EXPECT_FALSE(IsDebugging());
  }
  LogMessage("written whatever the switch says");
  EXPECT_EQ(plugin.host().debug_lines().size(), 1u);
}

TEST(DebuggingPropertyTest, IsAHiddenBooleanWithTheSwitchAsAccessors) {
  InProcessPlugin plugin;
  const PropertyDefinition& p = DebuggingProperty;
  EXPECT_EQ(p.group, nullptr);
  EXPECT_STREQ(p.name, "Debugging");
  EXPECT_STREQ(p.type, "Boolean");
  EXPECT_EQ(p.flags, 0x26u);
  EXPECT_EQ(p.parameter, 0u);
  ASSERT_EQ(p.attribute_count, 1u);
  EXPECT_STREQ(p.attributes[0].name, "Hidden");
  ASSERT_NE(p.attributes[0].value, nullptr);
  EXPECT_STREQ(p.attributes[0].value, "");

  // The host calls the accessors with no instance.
  reinterpret_cast<void (*)(uint8_t)>(p.setter)(3);
  EXPECT_TRUE(reinterpret_cast<bool (*)()>(p.getter)());
  reinterpret_cast<void (*)(uint8_t)>(p.setter)(0);
  EXPECT_FALSE(IsDebugging());
}

TEST(DebuggingPropertyTest, FlagsSurviveAdaptationOnEveryHost) {
  for (double version : {0.0, 2010.0, 2019.0, 2020.02, 2024.0, 3000.0}) {
    InProcessPlugin plugin(sim::HostOfVersion(version));
    // A copy is adapted, so the shared definition enters each round with its own flags.
    MemberFlags flags = DebuggingProperty.flags;
    AdaptMemberFlags(flags);
    EXPECT_EQ(flags, 0x26u) << version;
  }
}

}  // namespace
}  // namespace qel
