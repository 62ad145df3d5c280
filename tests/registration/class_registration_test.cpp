/*
 * Registers small class records built by the tests and checks how registration changes them in
 * place. The data size is rounded up to a multiple of 16, flags are rewritten in the class and in
 * its method and property lists, and the version is replaced by the one for the host. The checks
 * read the test's own record and also what the host received, so the in-process plugin has to
 * exist before registration starts.
 */
#include "registration/class_registration.h"

#include <gtest/gtest.h>

#include <variant>

#include "support/in_process_plugin.h"

namespace qel {
namespace {

using testing::InProcessPlugin;

// A record shaped like the static ones, with every list that registration adapts.
struct TestClass {
  // The attributes 7 and 8 are there to show that adapting the flags leaves the neighbouring
  // fields alone.
  MethodDefinition methods[2] = {{nullptr, nullptr, "A", 0x308, {7, 8}},
                                 {nullptr, nullptr, "B", 0x40000, {}}};
  MethodDefinition shared_methods[1] = {{nullptr, nullptr, "S", 0x30a, {}}};
  PropertyDefinition properties[1] = {
      {nullptr, "P", "Integer", 0x30a, QEL_STANDARD_ACCESSOR, nullptr, 0, {}, 0, nullptr}};
  PropertyDefinition shared_properties[1] = {
      {nullptr, "Q", "Integer", 0x308, QEL_STANDARD_ACCESSOR, nullptr, 0, {}, 0, nullptr}};
  EventDefinition events[1] = {{"E", {}}};
  ClassDefinition record = {};

  // The lists point into this object's own arrays. A copy would still point at the arrays of the
  // object it came from, so the tests build each one in place.
  explicit TestClass(uint64_t data_size) {
    record.version = 15;
    record.name = "TestKVX";
    record.data_size = data_size;
    record.flags = 0x308;
    record.methods = ListOf(methods);
    record.shared_methods = ListOf(shared_methods);
    record.properties = ListOf(properties);
    record.shared_properties = ListOf(shared_properties);
    record.events = ListOf(events);
  }
};

TEST(RegisterClassDefinitionTest, RoundsDataSizeUpToSixteen) {
  const struct {
    // 17 goes up to 32, the next multiple of 16, while 0, 16 and 48 are multiples already and
    // stay.
    uint64_t stored, registered;
  } kRows[] = {{0, 0}, {1, 16}, {16, 16}, {17, 32}, {48, 48}, {160, 160}, {192, 192}};
  for (const auto& row : kRows) {
    SCOPED_TRACE(row.stored);
    InProcessPlugin plugin;
    TestClass test(row.stored);
    RegisterClassDefinition(&test.record);
    EXPECT_EQ(test.record.data_size, row.registered);
    ASSERT_EQ(plugin.host().registrations().size(), 1u);
    EXPECT_EQ(std::get<sim::ClassRegistration>(plugin.host().registrations()[0]).cls.data_size,
              row.registered);
  }
}

TEST(RegisterClassDefinitionTest, AdaptsEveryFlaggedListAndStampsTheVersion) {
  // This version is old enough for 0x308 to become 0x4 and new enough for a lone 0x40000 to become
  // 0x4, so both methods end with the same flags.
  InProcessPlugin plugin(sim::HostOfVersion(2013.03));
  TestClass test(8);
  RegisterClassDefinition(&test.record);
  EXPECT_EQ(test.record.version, 12u);
  EXPECT_EQ(test.record.flags, 0x4u);
  EXPECT_EQ(test.methods[0].flags, 0x4u);
  EXPECT_EQ(test.methods[1].flags, 0x4u);
  EXPECT_EQ(test.shared_methods[0].flags, 0x6u);
  EXPECT_EQ(test.properties[0].flags, 0x6u);
  EXPECT_EQ(test.shared_properties[0].flags, 0x4u);
  EXPECT_EQ(test.methods[0].attributes[0], 7u);
  EXPECT_STREQ(test.events[0].declaration, "E");
  EXPECT_EQ(std::get<sim::ClassRegistration>(plugin.host().registrations()[0]).cls.version, 12u);
  EXPECT_EQ(test.record.data_offset, sim::kInstanceHeaderBytes);  // the host wrote it
}

TEST(RegisterClassDefinitionTest, SkipsListsWithoutPointer) {
  InProcessPlugin plugin;
  TestClass test(8);
  // The counts keep their values, so the null pointer by itself must stop the walk over a list.
  // The class is still registered.
  test.record.methods.items = nullptr;
  test.record.shared_properties.items = nullptr;
  RegisterClassDefinition(&test.record);
  EXPECT_EQ(test.methods[0].flags, 0x308u);
  EXPECT_EQ(plugin.host().registrations().size(), 1u);
}

TEST(RegisterClassDefinitionTest, HostWithoutTheServiceStillAdaptsTheRecord) {
  sim::HostConfig config = sim::HostOfVersion(2019.0);
  config.missing = {"PluginRegisterClass"};
  InProcessPlugin plugin(config);
  TestClass test(17);
  RegisterClassDefinition(&test.record);
  // Adaptation does not depend on the service being found: 17 still becomes 32 and the version
  // still becomes 13.
  EXPECT_TRUE(plugin.host().registrations().empty());
  EXPECT_EQ(test.record.flags, 0x4u);
  EXPECT_EQ(test.record.data_size, 32u);
  EXPECT_EQ(test.record.version, 13u);
}

}  // namespace
}  // namespace qel
