/*
 * Loads the plug-in into a simulated host and checks which services it looks up, which interface
 * version it reports and what it registers, in what order. A test describes its host by a version
 * or by a HostConfig with parts taken away. The plug-in's start has run by the time LoadPlugin
 * returns, so the assertions read finished records: registrations, service calls and lookups
 * counted by name. A complete host gets three classes, then either two modules or a class
 * extension and a method.
 */
#include <gtest/gtest.h>

#include <string>
#include <variant>

#include "support/case_name.h"
#include "support/loaded_plugin.h"

namespace qel {
namespace {

using testing::LoadPlugin;
using testing::RegisteredNames;

constexpr const char* kClasses =
    "class WakeNotifierKVX, class FinderSelectionKVX, class VolumeInformationKVX";
// The default host (2021.03) takes the extension and the globals as modules.
const std::string kModuleOrder =
    std::string(kClasses) + ", module FolderItemQelExtensionKVX, module QelGlobalsKVX";
// Expected where the host's version is unknown: the same three classes, then the last two records
// in forms that need no module service.
const std::string kDirectOrder =
    std::string(kClasses) + ", extension FolderItem, method MacCountryCodeKVX as string";

struct VersionCase {
  const char* name;
  double host_version;
  uint32_t api_version;
};
// GoogleTest finds this overload by argument type and prints the row's name in failures instead of
// its raw bytes.
void PrintTo(const VersionCase& row, std::ostream* out) { *out << row.name; }

class PluginVersionTest : public ::testing::TestWithParam<VersionCase> {};

// The interface version is both reported to the host and stamped into every record that has one.
TEST_P(PluginVersionTest, DerivesTheInterfaceVersionFromTheHost) {
  auto host = LoadPlugin(sim::HostOfVersion(GetParam().host_version));
  EXPECT_EQ(host->registered_plugin_version(), GetParam().api_version);
  // Five holds for both forms, three classes plus two more records. It is an ASSERT so that the
  // loop below cannot pass on an empty list.
  ASSERT_EQ(host->registrations().size(), 5u);
  const uint32_t api_version = GetParam().api_version;
  for (const sim::Registration& r : host->registrations()) {
    // There is no catch-all handler, so a new kind of registration stops this from compiling until
    // its version is considered.
    std::visit(sim::Overloaded{
                   [&](const sim::ClassRegistration& c) {
                     EXPECT_EQ(c.cls.version, api_version) << c.cls.name;
                   },
                   [&](const sim::ClassExtensionRegistration& e) {
                     EXPECT_EQ(e.cls.version, api_version) << e.cls.name;
                   },
                   [&](const sim::ModuleRegistration& m) {
                     EXPECT_EQ(m.module.version, api_version) << m.module.name;
                   },
                   [](const sim::MethodRegistration&) {},  // a method record has no version
               },
               r);
  }
}

const VersionCase kVersionCases[] = {
    {"Far2100", 2100.0, 13},
    {"Exactly2013_04", 2013.04, 13},
    {"Between03And04", 2013.035, 12},
    {"Exactly2013_03", 2013.03, 12},
    {"Exactly2013_0", 2013.0, 11},
    {"JustBelow2013", 2012.9999, 10},
    {"Exactly2012_0", 2012.0, 10},
    {"JustBelow2012", 2011.9999, 9},
    {"Zero", 0.0, 9},
};
INSTANTIATE_TEST_SUITE_P(Table, PluginVersionTest, ::testing::ValuesIn(kVersionCases),
                         testing::CaseName());

TEST(PluginMainTest, HostWithoutVersionServiceGetsVersion9) {
  sim::HostConfig config;
  config.version.reset();
  auto host = LoadPlugin(config);
  // The lookup is still made once; its failure leads to the same version 9 as a host reporting
  // 0.0.
  EXPECT_EQ(host->ResolverCalls("REALGetRBVersion"), 1);
  EXPECT_EQ(host->registered_plugin_version(), 9u);
  EXPECT_EQ(RegisteredNames(*host), kDirectOrder);
}

TEST(PluginMainTest, NullResolverRegistersNothingAndBindsNothing) {
  sim::HostConfig config;
  config.null_resolver = true;
  auto host = LoadPlugin(config);
  EXPECT_TRUE(host->registrations().empty());
  EXPECT_TRUE(host->calls().empty());
  EXPECT_EQ(host->ResolverCalls("REALGetRBVersion"), 0);
  EXPECT_EQ(host->ResolverCalls("PluginRegisterClass"), 0);
}

// A null answer is not remembered: three classes cost three lookups of PluginRegisterClass. With
// no version known, the extension and method services are tried, not the module one.
TEST(PluginMainTest, ResolverKnowingNothingIsAskedAgainAtEveryUse) {
  sim::HostConfig config;
  config.resolver_answers_null = true;
  auto host = LoadPlugin(config);
  EXPECT_TRUE(host->registrations().empty());
  EXPECT_EQ(host->ResolverCalls("REALGetRBVersion"), 1);
  EXPECT_EQ(host->ResolverCalls("RegisterPluginVersion"), 1);
  EXPECT_EQ(host->ResolverCalls("PluginRegisterClass"), 3);
  EXPECT_EQ(host->ResolverCalls("PluginRegisterClassExtension"), 1);
  EXPECT_EQ(host->ResolverCalls("PluginRegisterMethod"), 1);
}

TEST(PluginMainTest, HostWithoutRegisterPluginVersionStillGetsTheClasses) {
  sim::HostConfig config;
  config.missing = {"RegisterPluginVersion"};
  auto host = LoadPlugin(config);
  // An empty optional means that no version was ever reported, which differs from a reported zero.
  EXPECT_FALSE(host->registered_plugin_version().has_value());
  EXPECT_EQ(RegisteredNames(*host), kModuleOrder);
}

TEST(PluginMainTest, ReportsTheVersionThenRegistersInOrder) {
  auto host = LoadPlugin();
  std::string services;
  for (const sim::ServiceCall& call : host->calls()) services += call.service + " ";
  // Each name is appended with a space, hence the one at the end of the expected text.
  EXPECT_EQ(services,
            "RegisterPluginVersion PluginRegisterClass PluginRegisterClass "
            "PluginRegisterClass PluginRegisterModule PluginRegisterModule ");
  EXPECT_EQ(RegisteredNames(*host), kModuleOrder);
}

// Start binds the registration service once and no other service at all.
TEST(PluginMainTest, BindsOnlyWhatStartUsesAndOnlyOnce) {
  auto host = LoadPlugin();
  EXPECT_EQ(host->ResolverCalls("REALGetRBVersion"), 1);
  EXPECT_EQ(host->ResolverCalls("RegisterPluginVersion"), 1);
  // Three classes are registered through this single lookup, because an answer that is not null is
  // kept.
  EXPECT_EQ(host->ResolverCalls("PluginRegisterClass"), 1);
  EXPECT_EQ(host->ResolverCalls("PluginRegisterModule"), 1);
  for (const char* later : {"REALUnlockString", "REALUnlockObject", "PluginNewInstance",
                            "StringGetCString", "REALLoadGlobalMethod"}) {
    EXPECT_EQ(host->ResolverCalls(later), 0) << later;
  }
}

TEST(PluginMainTest, HostWithoutRegisterClassSeesNothingAndIsAskedEachTime) {
  sim::HostConfig config;
  config.missing = {"PluginRegisterClass"};
  auto host = LoadPlugin(config);
  // The modules arrive although all three class registrations were skipped, so one absent service
  // does not end the start.
  EXPECT_EQ(RegisteredNames(*host), "module FolderItemQelExtensionKVX, module QelGlobalsKVX");
  EXPECT_EQ(host->ResolverCalls("PluginRegisterClass"), 3);
  EXPECT_TRUE(host->debug_lines().empty());
}

// Each load is a fresh copy with fresh state, so a second host sees its own adaptation.
TEST(PluginMainTest, EveryLoadStartsFromTheStoredRecords) {
  auto old_host = LoadPlugin(sim::HostOfVersion(2019.0));
  EXPECT_EQ(std::get<sim::ClassRegistration>(old_host->registrations()[0]).cls.flags, 0x4u);
  // The first host is released before the second load, so the two follow one another. The first
  // class's flags then show each host's own value, 0x4 for 2019.0 and 0x308 for 2021.0.
  old_host.reset();
  auto new_host = LoadPlugin(sim::HostOfVersion(2021.0));
  EXPECT_EQ(std::get<sim::ClassRegistration>(new_host->registrations()[0]).cls.flags, 0x308u);
}

}  // namespace
}  // namespace qel
