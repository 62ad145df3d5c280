/*
 * Checks how class extensions and global methods are turned into module records. Two rewrites of
 * declarations are tested first: one puts the extended object in front of the parameters, the
 * other turns a getter's return type into an assigned value, and both refuse text that does not
 * fit. The record tests then register an extension with hosts of different versions, where a newer
 * host gets a module with generated entries and an older one gets the record itself.
 * Registrations, debug lines and the current module show the outcome.
 */
#include "registration/extensions.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <ostream>
#include <string>
#include <variant>

#include "platform/platform.h"
#include "registration/modules.h"
#include "support/case_name.h"
#include "support/in_process_plugin.h"

namespace qel {
namespace {

using testing::InProcessPlugin;

struct RewriteCase {
  std::string name;
  std::string input;
  std::optional<std::string> expected;  // nullopt: does not fit
};
void PrintTo(const RewriteCase& row, std::ostream* out) { *out << row.name; }

// A row at the edge of the buffer: a declaration whose name grows until its rewrite holds
// `length` characters, `in` after the name becoming `out`. "Fits" or "Fails" joins the name.
RewriteCase AtLength(const char* form, size_t length, bool fits, const std::string& in,
                     const std::string& out) {
  // The name fills what the rewritten tail leaves. The bare tail has 27 characters, so a length of
  // 999 gives a name of 972. The length must not be below the tail's size, or the unsigned
  // subtraction wraps.
  const std::string name(length - out.size(), 'N');
  // The length and the outcome become part of the case name, as in NameAloneFits999, because
  // googletest needs distinct names within one table.
  return {std::string(form) + (fits ? "Fits" : "Fails") + std::to_string(length), name + in,
          fits ? std::optional<std::string>(name + out) : std::nullopt};
}

void ExpectRewrite(const RewriteCase& row, const char* result) {
  if (!row.expected) {
    EXPECT_EQ(result, nullptr);
  } else {
    // ASSERT leaves this helper on null, so the string below is not built from a null pointer.
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(std::string(result), *row.expected);
  }
}

class MakeExtendsDeclarationTest : public ::testing::TestWithParam<RewriteCase> {};

TEST_P(MakeExtendsDeclarationTest, PutsTheExtendedObjectFirst) {
  char* result = MakeExtendsDeclaration(GetParam().input.c_str(), "FolderItem");
  ExpectRewrite(GetParam(), result);
  // The result belongs to the caller. Rows that do not fit pass null here, so FreeText is called
  // with null as well.
  FreeText(result);
}

// The whole buffer holds a bare name's rewrite, 999 characters and the terminator; a name cut
// at "(" or a blank leaves its tail one character less, so those forms fit 998.
const std::string kBare = "(extends ref as FolderItem)";
const std::string kParameters = "(force as boolean) as integer";
const std::string kExtendedParameters = "(extends ref as FolderItem, force as boolean) as integer";
const std::string kResult = " as integer";
const std::string kExtendedResult = "(extends ref as FolderItem) as integer";

// With parameters the object goes right after the opening parenthesis and a comma follows it; an
// empty list gets no comma. Without parentheses a new pair goes before the first blank, so
// "FlushVolumeKVX as integer" becomes "FlushVolumeKVX(extends ref as FolderItem) as integer", and
// a name alone gets the pair at its end.
const RewriteCase kExtendsCases[] = {
    {"NoParameters", "FlushVolumeKVX as integer",
     "FlushVolumeKVX(extends ref as FolderItem) as integer"},
    {"WithParameters", "UnMountVolumeKVX(force as boolean = false) as integer",
     "UnMountVolumeKVX(extends ref as FolderItem, force as boolean = false) as integer"},
    {"NameAlone", "Refresh", "Refresh(extends ref as FolderItem)"},
    {"EmptyParameterList", "Name() as Integer", "Name(extends ref as FolderItem) as Integer"},
    {"EmptyParameterListAlone", "Name()", "Name(extends ref as FolderItem)"},
    AtLength("NameAlone", 999, true, "", kBare),
    AtLength("NameAlone", 1000, false, "", kBare),
    AtLength("WithParameters", 998, true, kParameters, kExtendedParameters),
    AtLength("WithParameters", 999, false, kParameters, kExtendedParameters),
    AtLength("EmptyParameterList", 998, true, "() as integer", kExtendedResult),
    AtLength("EmptyParameterList", 999, false, "() as integer", kExtendedResult),
    AtLength("NoParameters", 998, true, kResult, kExtendedResult),
    AtLength("NoParameters", 999, false, kResult, kExtendedResult),
    {"TwoThousandCharacters", "F(" + std::string(2000, 'a') + ") as integer", std::nullopt},
    {"TwoThousandBeforeTheBlank", std::string(2000, 'b') + " as integer", std::nullopt},
};
INSTANTIATE_TEST_SUITE_P(Table, MakeExtendsDeclarationTest, ::testing::ValuesIn(kExtendsCases),
                         testing::CaseName());

class MakeAssignsDeclarationTest : public ::testing::TestWithParam<RewriteCase> {};

TEST_P(MakeAssignsDeclarationTest, ReturnTypeBecomesTheAssignedValue) {
  char form[kDeclarationBytes];
  const bool made = MakeAssignsDeclaration(GetParam().input.c_str(), form);
  // Unlike the extends rewrite, this one fills the caller's buffer and reports success separately,
  // so the buffer is read just when the call succeeded.
  ExpectRewrite(GetParam(), made ? form : nullptr);
}

// The setter forms fit 998 characters both ways, cut at ")" or at the first blank.
const std::string kExtendedGetter = "(extends ref as FolderItem) as Integer";
const std::string kExtendedSetter = "(extends ref as FolderItem, assigns value as Integer)";

// "Size as Integer" becomes "Size(assigns value as Integer)": the type moves inside the
// parentheses and nothing follows them. When parameters exist, the assigned value comes last,
// after a comma. The row with the thousand character type overflows through the part after the
// cut, where the edge rows overflow through a long name.
const RewriteCase kAssignsCases[] = {
    {"ExtendsForm", "Size(extends ref as FolderItem) as Integer",
     "Size(extends ref as FolderItem, assigns value as Integer)"},
    {"NoParentheses", "Size as Integer", "Size(assigns value as Integer)"},
    AtLength("ExtendsForm", 998, true, kExtendedGetter, kExtendedSetter),
    AtLength("ExtendsForm", 999, false, kExtendedGetter, kExtendedSetter),
    AtLength("NoParentheses", 998, true, " as Integer", "(assigns value as Integer)"),
    AtLength("NoParentheses", 999, false, " as Integer", "(assigns value as Integer)"),
    {"ThousandCharacterType", "S(x) as " + std::string(1000, 'T'), std::nullopt},
};
INSTANTIATE_TEST_SUITE_P(Table, MakeAssignsDeclarationTest, ::testing::ValuesIn(kAssignsCases),
                         testing::CaseName());

HostInteger Getter(HostObject) { return 1; }
void Setter(HostObject, HostInteger) {}

class ExtensionRecordTest : public ::testing::Test {
 protected:
  // The first method has a getter and a setter and so yields two entries, the second yields one,
  // which makes the three that the module test expects. The attributes 5 and 6 must reach both
  // entries of the pair.
  MethodDefinition methods_[2] = {
      {reinterpret_cast<void*>(&Getter),
       reinterpret_cast<void*>(&Setter),
       "Size as Integer",
       0x4,
       {5, 6}},
      {reinterpret_cast<void*>(&Getter), nullptr, "Count as Integer", 0x0, {}},
  };
  ClassDefinition record_ = {};
  // googletest builds a new fixture for each test, so a test may change the methods or the record
  // without affecting the next.
  void SetUp() override {
    record_.version = 15;
    record_.name = "FolderItem";
    record_.methods = ListOf(methods_);
  }
};

TEST_F(ExtensionRecordTest, SetterAndGetterBecomeTwoEntriesSetterFirst) {
  InProcessPlugin plugin(sim::HostOfVersion(2013.0));
  RegisterClassExtension(&record_);
  ASSERT_EQ(plugin.host().registrations().size(), 1u);
  ASSERT_TRUE(std::holds_alternative<sim::ModuleRegistration>(plugin.host().registrations()[0]));
  const auto& registered = std::get<sim::ModuleRegistration>(plugin.host().registrations()[0]);
  const sim::ModuleRecord& module = registered.module;
  EXPECT_EQ(module.name, "FolderItemQelExtensionKVX");
  ASSERT_EQ(module.methods.size(), 3u);
  EXPECT_EQ(module.methods[0].declaration,
            "Size(extends ref as FolderItem, assigns value as Integer)");
  EXPECT_EQ(module.methods[1].declaration, "Size(extends ref as FolderItem) as Integer");
  EXPECT_EQ(module.methods[2].declaration, "Count(extends ref as FolderItem) as Integer");
  // The entries keep the stored flags with 0x10 added: 0x4 becomes 0x14 and 0x0 becomes 0x10.
  EXPECT_EQ(module.methods[0].flags, 0x14u);
  EXPECT_EQ(module.methods[2].flags, 0x10u);
  EXPECT_EQ(module.methods[0].attributes[0], 5u);
  EXPECT_EQ(module.methods[1].attributes[1], 6u);
  // The setter's entry carries it as its ordinary function, so the setter slot stays empty.
  EXPECT_FALSE(module.methods[0].has_setter);
  // The entries are read after registration has returned, so the module record and its method list
  // must still be alive then.
  const auto* entries = registered.record->methods.items;
  EXPECT_EQ(entries[0].function, reinterpret_cast<void*>(&Setter));
  EXPECT_EQ(entries[1].function, reinterpret_cast<void*>(&Getter));
  EXPECT_EQ(record_.version, 15u);  // the record itself never reaches the host
}

TEST_F(ExtensionRecordTest, WithoutMethodsRegistersNothing) {
  InProcessPlugin plugin(sim::HostOfVersion(2013.0));
  // The list pointer stays valid and the count alone says there is nothing to register. No warning
  // is expected, in contrast to global methods with a count of zero.
  record_.methods.count = 0;
  RegisterClassExtension(&record_);
  EXPECT_TRUE(plugin.host().registrations().empty());
  EXPECT_TRUE(plugin.host().debug_lines().empty());
}

TEST_F(ExtensionRecordTest, DeclarationThatDoesNotFitRegistersNothing) {
  InProcessPlugin plugin(sim::HostOfVersion(2019.0));
  const std::string long_declaration = "Long(" + std::string(2000, 'x') + ") as Integer";
  // Just the second method is too long. The first would give two good entries, but one misfit
  // drops the whole module, so the host never gets a partial extension.
  methods_[1].declaration = long_declaration.c_str();
  RegisterClassExtension(&record_);
  EXPECT_TRUE(plugin.host().registrations().empty());
  EXPECT_EQ(CurrentModule(), nullptr);  // released: the host never saw it
}

TEST_F(ExtensionRecordTest, OldHostGetsTheRecordItself) {
  InProcessPlugin plugin(sim::HostOfVersion(2012.5));
  RegisterClassExtension(&record_);
  ASSERT_EQ(plugin.host().registrations().size(), 1u);
  // The version is stamped into the caller's own record here, since the host receives that very
  // record and no module is built from it.
  EXPECT_EQ(record_.version, 10u);
  ASSERT_TRUE(
      std::holds_alternative<sim::ClassExtensionRegistration>(plugin.host().registrations()[0]));
  EXPECT_EQ(std::get<sim::ClassExtensionRegistration>(plugin.host().registrations()[0]).record,
            &record_);
}

TEST(RegisterGlobalMethodsTest, CountOfZeroWarnsAndRegistersNothing) {
  InProcessPlugin plugin(sim::HostOfVersion(2013.0));
  MethodDefinition method = {};
  // The pointer is valid, so the count of zero is what leads to the warning.
  RegisterGlobalMethods(&method, 0);
  EXPECT_TRUE(plugin.host().registrations().empty());
  EXPECT_EQ(plugin.host().debug_lines(),
            (std::vector<std::string>{
                "KVX Debug: Warning: Failed to allocate memory for method definitions."}));
  EXPECT_EQ(CurrentModule(), nullptr);  // released: the host never saw it
}

TEST(FinalizeAndRegisterModuleTest, DefaultsKindsAndFlagsAndReportsMissingLists) {
  InProcessPlugin plugin(sim::HostOfVersion(2019.0));
  MethodDefinition methods[2] = {{nullptr, nullptr, "A", 0x0, {}},
                                 {nullptr, nullptr, "B", 0x20, {}}};
  ModuleDefinition module = {};
  module.name = "M";
  module.methods = ListOf(methods);
  // A count without a list is reported but does not stop the registration: the host still receives
  // one module.
  module.properties = {nullptr, 3};  // no list
  module.enumerations = {nullptr, 1};
  FinalizeAndRegisterModule(&module);
  // A method with flags of zero gets 0x40, while one that already has 0x20 keeps it unchanged. The
  // module's own zero becomes 0x4 in the same way.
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
