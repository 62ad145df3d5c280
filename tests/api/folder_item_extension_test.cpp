/*
 * Runs the same checks on the plug-in's FolderItem members under two simulated hosts, one
 * declaring them in module form and one as class extensions. The fixture loads a host, finds a
 * member by its declaration and calls it through a cast function pointer, so cast and declaration
 * must agree. Exceptions raised to the host collect in raised(), which the tests read after the
 * call. The last test builds its own host because it has to make a host call throw.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "support/case_name.h"
#include "support/loaded_plugin.h"

namespace qel {
namespace {

// `modules` has to agree with `host_version`: it only tells Member which form of declaration to
// look up and does not configure the host.
struct HostCase {
  const char* name;
  double host_version;
  bool modules;
};
// GoogleTest finds this by argument-dependent lookup and shows the row's name in failure messages.
void PrintTo(const HostCase& row, std::ostream* out) { *out << row.name; }

// The same members answer through either route; only their declarations differ.
class FolderItemMembersTest : public ::testing::TestWithParam<HostCase> {
 protected:
  void SetUp() override {
    host_ = testing::LoadPlugin(sim::HostOfVersion(GetParam().host_version));
    item_ = host_->NewInstance("FolderItem");
  }
  // `stored` is the declaration as the extension record holds it.
  void* Member(const std::string& stored) {
    // A module method names its receiver in the declaration, as `extends ref as FolderItem` does
    // in the last test, so the stored text is rewritten before the lookup.
    const std::string declaration =
        GetParam().modules ? testing::ExtendsDeclaration(stored) : stored;
    auto member = host_->FindMember(declaration);
    EXPECT_TRUE(member.has_value()) << declaration;
    return member ? member->function : nullptr;
  }
  // Expects exactly one exception since the host was loaded, so call it once, after the only call
  // that raises. The ASSERT keeps raised()[0] from being read when the list is empty.
  void ExpectNilObjectRaised() {
    ASSERT_EQ(host_->raised().size(), 1u);
    EXPECT_EQ(host_->raised()[0].class_name, "NilObjectException");
    EXPECT_EQ(host_->raised()[0].message, std::optional<std::string>("folderitem is nil"));
    EXPECT_EQ(host_->raised()[0].error_number, 0);
  }

  testing::LoadedHost host_;
  HostObject item_ = nullptr;
};

TEST_P(FolderItemMembersTest, VolumeStubsAnswerMinusOneForAnyItem) {
  auto unmount = reinterpret_cast<HostInteger (*)(HostObject, uint8_t)>(
      Member("UnMountVolumeKVX(force as boolean = false) as integer"));
  auto flush = reinterpret_cast<HostInteger (*)(HostObject)>(Member("FlushVolumeKVX as integer"));
  for (HostObject item : {item_, static_cast<HostObject>(nullptr)}) {
    // 0xFF covers a boolean byte that is neither 0 nor 1.
    for (uint8_t force : {0, 1, 0xFF}) EXPECT_EQ(unmount(item, force), -1);
    EXPECT_EQ(flush(item), -1);
  }
  EXPECT_TRUE(host_->raised().empty());
}

TEST_P(FolderItemMembersTest, DissenterStubsClearTheDissenter) {
  for (const char* stored :
       {"UnMountVolumeKVX(force as boolean, byref dissenterPID as integer) as integer",
        "EjectVolumeKVX(force as boolean, byref dissenterPID as integer) as integer"}) {
    auto stub =
        reinterpret_cast<HostInteger (*)(HostObject, uint8_t, HostInteger*)>(Member(stored));
    for (HostObject item : {item_, static_cast<HostObject>(nullptr)}) {
      for (uint8_t force : {0, 1}) {
        // The host's slot is one Integer wide: the word after it must stay as it was.
        HostInteger slots[2] = {4711, 4712};
        EXPECT_EQ(stub(item, force, &slots[0]), -1) << stored;
        EXPECT_EQ(slots[0], 0) << stored;
        EXPECT_EQ(slots[1], 4712) << stored;
      }
    }
  }
  EXPECT_TRUE(host_->raised().empty());
}

TEST_P(FolderItemMembersTest, VolumeInformationIsNilAndRaisesOnlyForNil) {
  auto info = reinterpret_cast<HostObject (*)(HostObject)>(
      Member("VolumeInformationKVX as VolumeInformationKVX"));
  EXPECT_EQ(info(item_), nullptr);
  // Checked before the nil call, since raised() accumulates and could not show afterwards which
  // call had raised.
  EXPECT_TRUE(host_->raised().empty());
  EXPECT_EQ(info(nullptr), nullptr);
  ExpectNilObjectRaised();
}

TEST_P(FolderItemMembersTest, KindOfNilRaises) {
  auto kind = reinterpret_cast<HostString (*)(HostObject)>(Member("KindKVX as String"));
  EXPECT_EQ(kind(nullptr), nullptr);
  ExpectNilObjectRaised();
}

TEST_P(FolderItemMembersTest, CountryCodeIsTheEmptyString) {
  auto member = host_->FindMember("MacCountryCodeKVX as string");
  ASSERT_TRUE(member.has_value());
  // With no receiver the function is called without arguments, and its declaration is the same on
  // both routes, so Member's rewriting is bypassed.
  EXPECT_FALSE(member->takes_object);
  EXPECT_EQ(reinterpret_cast<HostString (*)()>(member->function)(), nullptr);
}

const HostCase kHostCases[] = {
    {"ModuleRoute", 2019.01, true},
    {"ClassExtensionRoute", 2012.0, false},
};
INSTANTIATE_TEST_SUITE_P(Routes, FolderItemMembersTest, ::testing::ValuesIn(kHostCases),
                         testing::CaseName());

// A C++ exception thrown by the host crosses into the plug-in and comes back as a host exception.
TEST(FolderItemMembersGuardTest, ExceptionFromTheHostBecomesAHostException) {
#if defined(_WIN32) && defined(__i386__)
  GTEST_SKIP() << "a C++ exception cannot leave this program for the DLL on 32-bit Windows: each "
                  "links its own DWARF unwinder, which knows only its own frames (a real host "
                  "throws none; qel_unit_tests checks the guard within one program)";
#endif
  sim::HostConfig config = sim::HostOfVersion(2019.01);
  // Only the first string build throws (1, then 0 and below), so later messages can still be
  // built. The callback holds a reference, so this must outlive the host.
  int throws = 1;
  config.on_call["REALBuildStringWithEncoding"] = [&throws] {
    if (throws-- > 0) throw std::overflow_error("boom");
  };
  auto host = testing::LoadPlugin(config);
  auto info =
      host->FindMember("VolumeInformationKVX(extends ref as FolderItem) as VolumeInformationKVX");
  ASSERT_TRUE(info.has_value());
  EXPECT_EQ(reinterpret_cast<HostObject (*)(HostObject)>(info->function)(nullptr), nullptr);
  // The nil item sets off both: building its message throws, which is raised first as
  // OutOfBoundsException, and the NilObjectException still follows, with an empty message in place
  // of its text.
  ASSERT_EQ(host->raised().size(), 2u);
  EXPECT_EQ(host->raised()[0].class_name, "OutOfBoundsException");
  EXPECT_EQ(host->raised()[0].message, "C++ reports overflow error: boom");
  EXPECT_EQ(host->raised()[1].class_name, "NilObjectException");
  EXPECT_EQ(host->raised()[1].message, std::optional<std::string>(""));
}

}  // namespace
}  // namespace qel
