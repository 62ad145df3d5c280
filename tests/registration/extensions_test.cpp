#include "registration/extensions.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "platform/platform.h"
#include "registration/modules.h"
#include "support/case_name.h"
#include "support/in_process_plugin.h"

namespace qel {
namespace {

using testing::InProcessPlugin;

struct RewriteCase {
  const char* name;
  std::string input;
  const char* expected;  // null: does not fit
};
void PrintTo(const RewriteCase& row, std::ostream* out) { *out << row.name; }

class MakeExtendsDeclarationTest : public ::testing::TestWithParam<RewriteCase> {};

TEST_P(MakeExtendsDeclarationTest, PutsTheExtendedObjectFirst) {
  char* result = MakeExtendsDeclaration(GetParam().input.c_str(), "FolderItem");
  if (GetParam().expected == nullptr) {
    EXPECT_EQ(result, nullptr);
  } else {
    ASSERT_NE(result, nullptr);
    EXPECT_STREQ(result, GetParam().expected);
  }
  FreeText(result);
}

// "(extends ref as FolderItem)" adds 27 characters; 999 is the most a declaration may hold.
const std::string kLongestName(999 - 27, 'N');

const RewriteCase kExtendsCases[] = {
    {"NoParameters", "FlushVolumeKVX as integer",
     "FlushVolumeKVX(extends ref as FolderItem) as integer"},
    {"WithParameters", "UnMountVolumeKVX(force as boolean = false) as integer",
     "UnMountVolumeKVX(extends ref as FolderItem, force as boolean = false) as integer"},
    {"NameAlone", "Refresh", "Refresh(extends ref as FolderItem)"},
    {"EmptyParameterList", "Name() as Integer", "Name(extends ref as FolderItem) as Integer"},
    {"EmptyParameterListAlone", "Name()", "Name(extends ref as FolderItem)"},
    {"OneTooLong", kLongestName + "N", nullptr},
    {"TwoThousandCharacters", "F(" + std::string(2000, 'a') + ") as integer", nullptr},
    {"TwoThousandBeforeTheBlank", std::string(2000, 'b') + " as integer", nullptr},
};
INSTANTIATE_TEST_SUITE_P(Table, MakeExtendsDeclarationTest, ::testing::ValuesIn(kExtendsCases),
                         testing::CaseName());

TEST(MakeExtendsDeclarationTest, LongestNameFillsTheBuffer) {
  char* result = MakeExtendsDeclaration(kLongestName.c_str(), "FolderItem");
  ASSERT_NE(result, nullptr);
  EXPECT_EQ(std::string(result), kLongestName + "(extends ref as FolderItem)");
  FreeText(result);
}

TEST(MakeAssignsDeclarationTest, ReturnTypeBecomesTheAssignedValue) {
  const struct {
    const char* input;
    const char* expected;
  } kRows[] = {
      {"Size(extends ref as FolderItem) as Integer",
       "Size(extends ref as FolderItem, assigns value as Integer)"},
      {"Size as Integer", "Size(assigns value as Integer)"},
  };
  for (const auto& row : kRows) {
    char form[kDeclarationBytes];
    ASSERT_TRUE(MakeAssignsDeclaration(row.input, form)) << row.input;
    EXPECT_STREQ(form, row.expected);
  }
  char form[kDeclarationBytes];
  EXPECT_FALSE(MakeAssignsDeclaration(("S(x) as " + std::string(1000, 'T')).c_str(), form));
}

int64_t Getter(HostObject) { return 1; }
void Setter(HostObject, int64_t) {}

class ExtensionRecordTest : public ::testing::Test {
 protected:
  MethodDefinition methods_[2] = {
      {reinterpret_cast<void*>(&Getter),
       reinterpret_cast<void*>(&Setter),
       "Size as Integer",
       0x4,
       0,
       {5, 6}},
      {reinterpret_cast<void*>(&Getter), nullptr, "Count as Integer", 0x0, 0, {}},
  };
  ClassDefinition record_ = {};
  void SetUp() override {
    record_.version = 15;
    record_.name = "FolderItem";
    record_.methods = methods_;
    record_.method_count = 2;
  }
};

TEST_F(ExtensionRecordTest, SetterAndGetterBecomeTwoEntriesSetterFirst) {
  InProcessPlugin plugin(sim::HostOfVersion(2013.0));
  RegisterClassExtension(&record_);
  ASSERT_EQ(plugin.host().registrations().size(), 1u);
  const sim::ModuleRecord& module = plugin.host().registrations()[0].module;
  EXPECT_EQ(module.name, "FolderItemQelExtensionKVX");
  ASSERT_EQ(module.methods.size(), 3u);
  EXPECT_EQ(module.methods[0].declaration,
            "Size(extends ref as FolderItem, assigns value as Integer)");
  EXPECT_EQ(module.methods[1].declaration, "Size(extends ref as FolderItem) as Integer");
  EXPECT_EQ(module.methods[2].declaration, "Count(extends ref as FolderItem) as Integer");
  EXPECT_EQ(module.methods[0].flags, 0x14u);
  EXPECT_EQ(module.methods[2].flags, 0x10u);
  EXPECT_EQ(module.methods[0].attributes[0], 5u);
  EXPECT_EQ(module.methods[1].attributes[1], 6u);
  EXPECT_FALSE(module.methods[0].has_setter);
  const auto* entries =
      static_cast<const ModuleDefinition*>(plugin.host().registrations()[0].record)->methods;
  EXPECT_EQ(entries[0].function, reinterpret_cast<void*>(&Setter));
  EXPECT_EQ(entries[1].function, reinterpret_cast<void*>(&Getter));
  EXPECT_EQ(record_.version, 15u);  // the record itself never reaches the host
}

TEST_F(ExtensionRecordTest, WithoutMethodsRegistersNothing) {
  InProcessPlugin plugin(sim::HostOfVersion(2013.0));
  record_.method_count = 0;
  RegisterClassExtension(&record_);
  EXPECT_TRUE(plugin.host().registrations().empty());
  EXPECT_TRUE(plugin.host().debug_lines().empty());
}

TEST_F(ExtensionRecordTest, DeclarationThatDoesNotFitRegistersNothing) {
  InProcessPlugin plugin(sim::HostOfVersion(2019.0));
  const std::string long_declaration = "Long(" + std::string(2000, 'x') + ") as Integer";
  methods_[1].declaration = long_declaration.c_str();
  RegisterClassExtension(&record_);
  EXPECT_TRUE(plugin.host().registrations().empty());
  EXPECT_EQ(CurrentModule(), nullptr);  // released: the host never saw it
}

TEST_F(ExtensionRecordTest, OldHostGetsTheRecordItself) {
  InProcessPlugin plugin(sim::HostOfVersion(2012.5));
  RegisterClassExtension(&record_);
  ASSERT_EQ(plugin.host().registrations().size(), 1u);
  EXPECT_EQ(plugin.host().registrations()[0].kind, sim::Registration::Kind::kClassExtension);
  EXPECT_EQ(plugin.host().registrations()[0].record, &record_);
  EXPECT_EQ(record_.version, 10u);
}

TEST(RegisterGlobalMethodsTest, CountOfZeroWarnsAndRegistersNothing) {
  InProcessPlugin plugin(sim::HostOfVersion(2013.0));
  MethodDefinition method = {};
  RegisterGlobalMethods(&method, 0);
  EXPECT_TRUE(plugin.host().registrations().empty());
  EXPECT_EQ(plugin.host().debug_lines(),
            (std::vector<std::string>{
                "KVX Debug: Warning: Failed to allocate memory for method definitions."}));
  EXPECT_EQ(CurrentModule(), nullptr);  // released: the host never saw it
}

TEST(FinalizeAndRegisterModuleTest, DefaultsKindsAndFlagsAndReportsMissingLists) {
  InProcessPlugin plugin(sim::HostOfVersion(2019.0));
  MethodDefinition methods[2] = {{nullptr, nullptr, "A", 0x0, 0, {}},
                                 {nullptr, nullptr, "B", 0x20, 0, {}}};
  ModuleDefinition module = {};
  module.name = "M";
  module.methods = methods;
  module.method_count = 2;
  module.property_count = 3;  // no list
  module.enumeration_count = 1;
  FinalizeAndRegisterModule(&module);
  EXPECT_EQ(methods[0].flags, 0x40u);
  EXPECT_EQ(methods[1].flags, 0x20u);
  EXPECT_EQ(module.flags, 0x4u);
  EXPECT_EQ(module.version, 13u);
  EXPECT_EQ(plugin.host().registrations().size(), 1u);
  EXPECT_EQ(
      plugin.host().debug_lines(),
      (std::vector<std::string>{"KVX Debug: Error: property array is nil while count is not zero!",
                                "KVX Debug: Error: enum array is nil while count is not zero!"}));
}

}  // namespace
}  // namespace qel
