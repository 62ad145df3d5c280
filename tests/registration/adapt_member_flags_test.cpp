/*
 * Runs a table of stored member flags through the rewrite and compares the result for a given host
 * version. The rewrite takes just the flags, so the in-process plugin has to be set up with its
 * host before the call.
 */
#include <gtest/gtest.h>

#include <string>

#include "registration/class_registration.h"
#include "support/case_name.h"
#include "support/in_process_plugin.h"

namespace qel {
namespace {

struct FlagsCase {
  const char* name;
  double host_version;
  MemberFlags stored;
  MemberFlags adapted;
};
void PrintTo(const FlagsCase& row, std::ostream* out) { *out << row.name; }

class AdaptMemberFlagsTest : public ::testing::TestWithParam<FlagsCase> {};

TEST_P(AdaptMemberFlagsTest, RewritesForTheHostAndIsIdempotent) {
  testing::InProcessPlugin plugin(sim::HostOfVersion(GetParam().host_version));
  MemberFlags flags = GetParam().stored;
  AdaptMemberFlags(flags);
  EXPECT_EQ(flags, GetParam().adapted);
  // The second pass gets flags that are already adapted, so 0x308 becomes 0x4 and then has to stay
  // 0x4.
  AdaptMemberFlags(flags);
  EXPECT_EQ(flags, GetParam().adapted);
}

// 0x308 and 0x30a are matched as whole values, which is why 0x708 and 0x300 stay as they are.
// 0x40000 is dropped on old and new hosts alike, and the row with both, 0x40308, ends as 0x4.
const FlagsCase kFlagsCases[] = {
    {"OldHost308Becomes4", 2019.0, 0x308, 0x4},
    {"OldHost30aBecomes6", 2019.0, 0x30a, 0x6},
    {"OldHostLeaves708", 2019.0, 0x708, 0x708},
    {"OldHostLeaves300", 2019.0, 0x300, 0x300},
    {"JustBelow2020_02Rewrites", 2020.0199, 0x308, 0x4},
    {"Host2020_02Keeps308", 2020.02, 0x308, 0x308},
    {"NewHostKeeps30a", 2024.0, 0x30a, 0x30a},
    {"Only40000Gives4From2010_029", 2010.029, 0x40000, 0x4},
    {"Only40000GivesNothingBefore2010_029", 2010.0289, 0x40000, 0x0},
    {"With4OnOldHost", 2009.0, 0x40004, 0x4},
    {"With4OnNewHost", 2024.0, 0x40004, 0x4},
    {"NoVersion308Becomes4", 0.0, 0x308, 0x4},
    {"NoVersionClears40000Only", 0.0, 0x40000, 0x0},
    {"BothRulesOnOldHost", 2019.0, 0x40308, 0x4},
    {"ZeroStaysZero", 2019.0, 0x0, 0x0},
    {"ConstructorFlagsKept", 2019.0, 0x84, 0x84},
};
INSTANTIATE_TEST_SUITE_P(Table, AdaptMemberFlagsTest, ::testing::ValuesIn(kFlagsCases),
                         testing::CaseName());

}  // namespace
}  // namespace qel
