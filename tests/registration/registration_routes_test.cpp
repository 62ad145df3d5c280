/*
 * Loads the plugin into simulated hosts of several versions and checks which services its
 * registrations pass through. The three classes come first, followed by the FolderItem extension
 * and the global method, which travel either as two modules or as a class extension and a plain
 * method. On each route the services of the other one must stay uncalled. Further tests cover a
 * host without the module service and the Debugging property, a single switch reached through both
 * modules.
 */
#include <gtest/gtest.h>

#include <iterator>
#include <string>
#include <variant>
#include <vector>

#include "support/case_name.h"
#include "support/loaded_plugin.h"

namespace qel {
namespace {

// Registered first, in this order, on every route.
const char* const kClassNames[] = {"WakeNotifierKVX", "FinderSelectionKVX", "VolumeInformationKVX"};

// Same methods in the same order as the stored list below, with the extended object put in front,
// so both routes can be checked by index.
const char* const kExtendsDeclarations[] = {
    "UnMountVolumeKVX(extends ref as FolderItem, force as boolean = false) as integer",
    "UnMountVolumeKVX(extends ref as FolderItem, force as boolean, byref dissenterPID as integer) "
    "as integer",
    "EjectVolumeKVX(extends ref as FolderItem, force as boolean, byref dissenterPID as integer) as "
    "integer",
    "FlushVolumeKVX(extends ref as FolderItem) as integer",
    "VolumeInformationKVX(extends ref as FolderItem) as VolumeInformationKVX",
    "KindKVX(extends ref as FolderItem) as String",
};

// The class extension route sends these texts unchanged, since the record itself is named
// FolderItem and the methods need no extra parameter.
const char* const kStoredDeclarations[] = {
    "UnMountVolumeKVX(force as boolean = false) as integer",
    "UnMountVolumeKVX(force as boolean, byref dissenterPID as integer) as integer",
    "EjectVolumeKVX(force as boolean, byref dissenterPID as integer) as integer",
    "FlushVolumeKVX as integer",
    "VolumeInformationKVX as VolumeInformationKVX",
    "KindKVX as String",
};

void ExpectDebuggingProperty(const sim::ModuleRecord& module) {
  // A failed ASSERT leaves just this helper, so the calling test carries on with its remaining
  // checks.
  ASSERT_EQ(module.properties.size(), 1u) << module.name;
  const sim::PropertyRecord& p = module.properties[0];
  EXPECT_EQ(p.name, "Debugging");
  EXPECT_EQ(p.type, "Boolean");
  EXPECT_EQ(p.flags, 0x26u);
  EXPECT_EQ(p.getter, sim::Accessor::kFunction);
  EXPECT_EQ(p.setter, sim::Accessor::kFunction);
  ASSERT_EQ(p.attributes.size(), 1u);
  EXPECT_EQ(p.attributes[0].first, "Hidden");
  EXPECT_EQ(p.attributes[0].second, std::optional<std::string>(""));  // empty text, not null
}

struct RouteCase {
  const char* name;
  double host_version;
  // The version expected in the records, which follows from the host's version: 11 for 2013.0 and
  // 13 for 2019.01.
  uint32_t api_version;
  bool modules;
};
void PrintTo(const RouteCase& row, std::ostream* out) { *out << row.name; }

class RegistrationRouteTest : public ::testing::TestWithParam<RouteCase> {};

TEST_P(RegistrationRouteTest, ExtensionAndGlobalsTakeTheRouteOfTheHost) {
  const RouteCase& row = GetParam();
  auto host = testing::LoadPlugin(sim::HostOfVersion(row.host_version));
  const auto& r = host->registrations();
  const size_t classes = std::size(kClassNames);
  // This has to be an ASSERT, because the last two registrations are read by index further down.
  ASSERT_EQ(r.size(), classes + 2);  // then the extension and the global methods
  for (size_t i = 0; i < classes; ++i) {
    // The kind is asserted before std::get, which would throw on any other kind and hide which
    // registration was wrong.
    ASSERT_TRUE(std::holds_alternative<sim::ClassRegistration>(r[i])) << i;
    EXPECT_EQ(std::get<sim::ClassRegistration>(r[i]).cls.name, kClassNames[i]);
  }
  const sim::Registration& extension_registration = r[classes];
  const sim::Registration& globals_registration = r[classes + 1];

  if (row.modules) {
    ASSERT_TRUE(std::holds_alternative<sim::ModuleRegistration>(extension_registration));
    const sim::ModuleRecord& extension =
        std::get<sim::ModuleRegistration>(extension_registration).module;
    EXPECT_EQ(extension.name, "FolderItemQelExtensionKVX");
    EXPECT_EQ(extension.version, row.api_version);
    EXPECT_EQ(extension.flags, 0x4u);
    ASSERT_EQ(extension.methods.size(), std::size(kExtendsDeclarations));
    for (size_t i = 0; i < std::size(kExtendsDeclarations); ++i) {
      EXPECT_EQ(extension.methods[i].declaration, kExtendsDeclarations[i]);
      // The stored flags are 0x4, as the other route shows, and the module route adds 0x10. The
      // global method goes from 0x0 to 0x10 in the same way.
      EXPECT_EQ(extension.methods[i].flags, 0x14u);
      EXPECT_TRUE(extension.methods[i].has_function);
      EXPECT_FALSE(extension.methods[i].has_setter);
    }
    ExpectDebuggingProperty(extension);

    ASSERT_TRUE(std::holds_alternative<sim::ModuleRegistration>(globals_registration));
    const sim::ModuleRecord& globals =
        std::get<sim::ModuleRegistration>(globals_registration).module;
    EXPECT_EQ(globals.name, "QelGlobalsKVX");
    EXPECT_EQ(globals.version, row.api_version);
    EXPECT_EQ(globals.flags, 0x4u);
    ASSERT_EQ(globals.methods.size(), 1u);
    EXPECT_EQ(globals.methods[0].declaration, "MacCountryCodeKVX as string");
    EXPECT_EQ(globals.methods[0].flags, 0x10u);
    ExpectDebuggingProperty(globals);
    EXPECT_TRUE(extension.host_words_set.empty() && globals.host_words_set.empty());
    // Exactly one route may be taken, otherwise the host would receive the same methods twice.
    EXPECT_EQ(host->ServiceCalls("PluginRegisterClassExtension"), 0);
    EXPECT_EQ(host->ServiceCalls("PluginRegisterMethod"), 0);
  } else {
    ASSERT_TRUE(std::holds_alternative<sim::ClassExtensionRegistration>(extension_registration));
    const sim::ClassRecord& extension =
        std::get<sim::ClassExtensionRegistration>(extension_registration).cls;
    EXPECT_EQ(extension.name, "FolderItem");
    EXPECT_EQ(extension.version, row.api_version);
    EXPECT_EQ(extension.flags, 0x0u);
    // The Debugging property comes with the modules and has no place on this route.
    EXPECT_TRUE(extension.properties.empty());
    ASSERT_EQ(extension.methods.size(), std::size(kStoredDeclarations));
    for (size_t i = 0; i < std::size(kStoredDeclarations); ++i) {
      EXPECT_EQ(extension.methods[i].declaration, kStoredDeclarations[i]);
      // No flag is added here, so the stored 0x4 arrives as it is.
      EXPECT_EQ(extension.methods[i].flags, 0x4u);
    }
    ASSERT_TRUE(std::holds_alternative<sim::MethodRegistration>(globals_registration));
    const sim::MethodRecord& global =
        std::get<sim::MethodRegistration>(globals_registration).method;
    EXPECT_EQ(global.declaration, "MacCountryCodeKVX as string");
    EXPECT_EQ(global.flags, 0x0u);
    EXPECT_EQ(host->ServiceCalls("PluginRegisterModule"), 0);
  }
  // Neither route may leave a warning behind.
  EXPECT_TRUE(host->debug_lines().empty());
}

// The rows place the module route from 2013.0 to just under 3000. At 3000 the host goes back to
// the class extension although the record version stays 13, so the route cannot be told from that
// version. A host that gives no version is treated as an old one and gets 9.
const RouteCase kRouteCases[] = {
    {"Host2013_0TakesModules", 2013.0, 11, true},
    {"Host2019r1TakesModules", 2019.01, 13, true},
    {"JustBelow3000TakesModules", 2999.99, 13, true},
    {"Host2012_0TakesExtension", 2012.0, 10, false},
    {"NoVersionTakesExtension", 0.0, 9, false},
    {"Host3000TakesExtension", 3000.0, 13, false},
};
INSTANTIATE_TEST_SUITE_P(Table, RegistrationRouteTest, ::testing::ValuesIn(kRouteCases),
                         testing::CaseName());

TEST(RegistrationRouteTest, HostWithoutModulesRegistersNoneAndIsAskedEachTime) {
  sim::HostConfig config = sim::HostOfVersion(2019.01);
  // The version alone would choose modules here, so this covers a host that should offer the
  // service but does not. Nothing falls back to the class extension or the plain method, as the
  // count of registrations shows.
  config.missing = {"PluginRegisterModule"};
  auto host = testing::LoadPlugin(config);
  // The classes, and no module record made for nobody.
  EXPECT_EQ(host->registrations().size(), std::size(kClassNames));
  // One lookup is for the extension and one for the global methods, so a failed lookup is not
  // remembered.
  EXPECT_EQ(host->ResolverCalls("PluginRegisterModule"), 2);
  EXPECT_TRUE(host->debug_lines().empty());
}

TEST(DebuggingSwitchTest, OneSwitchSeenThroughEitherModule) {
  auto host = testing::LoadPlugin(sim::HostOfVersion(2019.01));
  EXPECT_EQ(host->GetModuleProperty("QelGlobalsKVX", "Debugging"), sim::PropertyValue(false));
  // ASSERT is used because the read that follows makes sense only after the write has succeeded.
  ASSERT_TRUE(host->SetModuleProperty("QelGlobalsKVX", "Debugging", true));
  EXPECT_EQ(host->GetModuleProperty("FolderItemQelExtensionKVX", "Debugging"),
            sim::PropertyValue(true));
  // The second write goes through the other module, so the switch is shown to be shared in both
  // directions.
  ASSERT_TRUE(host->SetModuleProperty("FolderItemQelExtensionKVX", "Debugging", false));
  EXPECT_EQ(host->GetModuleProperty("QelGlobalsKVX", "Debugging"), sim::PropertyValue(false));
}

TEST(DebuggingSwitchTest, UnreachableWithoutModules) {
  // This host takes the class extension route, so no module exists to carry the property: reading
  // gives no value and writing reports failure.
  auto host = testing::LoadPlugin(sim::HostOfVersion(2012.0));
  EXPECT_FALSE(host->GetModuleProperty("QelGlobalsKVX", "Debugging").has_value());
  EXPECT_FALSE(host->SetModuleProperty("QelGlobalsKVX", "Debugging", true));
}

}  // namespace
}  // namespace qel
