#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <variant>
#include <vector>

#include "api/folder_item_extension.h"
#include "diagnostics/debug_log.h"
#include "entry/plugin_entry.h"
#include "platform/allocation_faults.h"
#include "support/folder_item_paths.h"
#include "support/in_process_plugin.h"
#include "support/text_bytes.h"
#include "text/host_string_build.h"
#include "text/rb_text.h"

namespace qel {
namespace {

namespace fs = std::filesystem;
using testing::InProcessPlugin;

const AllocationKind kKinds[] = {AllocationKind::kZeroedBlock, AllocationKind::kTextDuplicate};

const char* NameOf(AllocationKind kind) {
  return kind == AllocationKind::kZeroedBlock ? "zeroed block" : "text duplicate";
}

// Runs `scenario` once with nothing failing to count its allocations of `kind`, then once
// for every one of them with just that one failing; `check` looks at each failing run.
// Answers how many allocations there were.
int64_t EveryFailure(AllocationKind kind, const std::function<void(InProcessPlugin&)>& scenario,
                     const std::function<void(InProcessPlugin&, int64_t)>& check,
                     sim::HostConfig config) {
  int64_t total = 0;
  {
    InProcessPlugin plugin(config);
    FailAllocationForTesting(kind, 0);
    scenario(plugin);
    total = AllocationsForTesting(kind);
  }
  for (int64_t nth = 1; nth <= total; ++nth) {
    SCOPED_TRACE(std::string(NameOf(kind)) + " " + std::to_string(nth) + " of " +
                 std::to_string(total) + " failing");
    InProcessPlugin plugin(config);
    FailAllocationForTesting(kind, nth);
    scenario(plugin);
    check(plugin, nth);
    EXPECT_TRUE(plugin.host().faults().empty());
  }
  FailAllocationForTesting(kind, 0);
  return total;
}

// A host that takes modules gets two: the FolderItem extension's and the global methods'.
constexpr int64_t kModules = 2;

// The entries the FolderItem extension's methods become in its module: one for a setter and
// one for a getter, each with a declaration of its own.
int64_t ExtensionModuleEntries() {
  int64_t entries = 0;
  for (uint64_t i = 0; i < FolderItemExtension.methods.count; ++i) {
    const MethodDefinition& method = FolderItemExtension.methods.items[i];
    entries += (method.setter != nullptr ? 1 : 0) + (method.function != nullptr ? 1 : 0);
  }
  return entries;
}

const std::set<std::string> kRegistrationWarnings = {
    "KVX Debug: Warning: Failed to allocate memory for module definition.",
    "KVX Debug: Warning: Failed to allocate memory for method definitions."};

TEST(AllocationFailureTest, StartSequenceLosesOneModuleAndLeaksNothing) {
  for (AllocationKind kind : kKinds) {
    const int64_t total = EveryFailure(
        kind, [](InProcessPlugin& plugin) { StartPlugin(plugin.host().HostResolver()); },
        [kind](InProcessPlugin& plugin, int64_t) {
          const auto& registrations = plugin.host().registrations();
          ASSERT_EQ(registrations.size(), 4u);  // three classes, and one module of two
          EXPECT_TRUE(std::holds_alternative<sim::ModuleRegistration>(registrations[3]));
          const auto& lines = plugin.host().debug_lines();
          ASSERT_LE(lines.size(), 1u);
          // A declaration that cannot be rewritten ends the module silently.
          if (kind == AllocationKind::kZeroedBlock) {
            EXPECT_EQ(lines.size(), 1u);
          }
          for (const std::string& line : lines) EXPECT_EQ(kRegistrationWarnings.count(line), 1u);
        },
        sim::HostOfVersion(2019.01));
    // Each module's record and its entries; each rewritten declaration and each module's name.
    EXPECT_EQ(total, kind == AllocationKind::kZeroedBlock ? 2 * kModules
                                                          : ExtensionModuleEntries() + kModules)
        << NameOf(kind);
  }
}

TEST(AllocationFailureTest, StartSequenceWithoutModulesAllocatesNothing) {
  for (AllocationKind kind : kKinds) {
    InProcessPlugin plugin(sim::HostOfVersion(2012.0));
    FailAllocationForTesting(kind, 0);
    StartPlugin(plugin.host().HostResolver());
    EXPECT_EQ(AllocationsForTesting(kind), 0) << NameOf(kind);
  }
}

class KindAllocationTest : public ::testing::Test {
 protected:
  void SetUp() override { file_ = folder_.Touch(fs::u8path("caf\xC3\xA9.txt")); }
  testing::TemporaryFolder folder_;
  fs::path file_;
};

// KindKVX with each allocation failing in turn answers nil or what it answers when none fails.
TEST_F(KindAllocationTest, KindAnswersNilOrTheTypeNameAndHoldsNothing) {
  const std::string utf8 = file_.u8string();
  int asked = 0;
  for (const sim::PathEncoding& encoding : sim::kPathEncodings) {
    std::string bytes;
    if (!sim::EncodePath(utf8, encoding.bytes_in, &bytes)) continue;
    ++asked;
    SCOPED_TRACE(encoding.name);
    std::string clean_answer;
    auto scenario = [&](InProcessPlugin& plugin) {
      StartPlugin(plugin.host().HostResolver());
      SetDebugging(1);
      plugin.host().ClearDebugLines();
      sim::SimHost& host = plugin.host();
      auto kind = reinterpret_cast<HostString (*)(HostObject)>(
          FolderItemExtension.methods.items[5].function);
      HostObject item = host.NewFolderItem(bytes, encoding.tag);
      HostString answer = kind(item);
      EXPECT_EQ(host.RefCount(item), 1);
      host.Release(item);
      const std::string text = answer != nullptr ? host.BytesOf(answer) : "";
      if (answer != nullptr) host.ReleaseString(answer);
      if (clean_answer.empty()) clean_answer = text;
      EXPECT_TRUE(text.empty() || text == clean_answer) << text;
      EXPECT_EQ(host.LiveObjects(), 0u);
      EXPECT_EQ(host.LiveStrings(), 0u);
      EXPECT_EQ(host.HeldStringData(), 0u);
    };
    const int64_t total = EveryFailure(
        AllocationKind::kZeroedBlock, scenario, [](InProcessPlugin&, int64_t) {},
        sim::HostOfVersion(2019.01));
    EXPECT_FALSE(clean_answer.empty());
    EXPECT_GE(total, 2 * kModules + 1);  // the start's, and at least the path's copy
  }
  EXPECT_EQ(asked, 4);  // every encoding but ASCII holds the name
}

// Each builder's block failing gives null with its message, or the repair's empty text.
TEST(AllocationFailureTest, BuildersAndRepairsFailWithTheirMessages) {
  const std::u32string wide(300, U'\U0001F600');
  const std::string utf32 = testing::Utf32Bytes(wide);
  EveryFailure(
      AllocationKind::kZeroedBlock,
      [&](InProcessPlugin& plugin) {
        SetDebugging(1);
        HostString s = REALBuildUnicodeString(utf32.data(), static_cast<int64_t>(utf32.size()),
                                              kREALTextEncodingUTF32);
        if (s != nullptr) plugin.host().ReleaseString(s);
        EXPECT_EQ(s == nullptr,
                  plugin.host().debug_lines() ==
                      std::vector<std::string>{
                          "KVX Debug: Out of memory in REALBuildUnicodeStringUTF32."});
      },
      [](InProcessPlugin& plugin, int64_t) { EXPECT_EQ(plugin.host().LiveStrings(), 0u); },
      sim::HostOfVersion(2012.0));

  sim::StringQuirks unterminated;
  unterminated.unterminated = true;
  EveryFailure(
      AllocationKind::kZeroedBlock,
      [&](InProcessPlugin& plugin) {
        SetDebugging(1);
        HostString s =
            plugin.host().NewString("caf\xE9", kREALTextEncodingWindowsLatin1, unterminated);
        {
          rbText view(s);
          const std::u16string text =
              testing::Utf16Text(view.DataUTF16(), static_cast<size_t>(view.LengthUTF16()));
          EXPECT_TRUE(text.empty() || text == u"caf\u00E9");
        }
        plugin.host().ReleaseString(s);
        EXPECT_EQ(plugin.host().HeldStringData(), 0u);
      },
      [](InProcessPlugin& plugin, int64_t) {
        EXPECT_EQ(plugin.host().debug_lines(),
                  (std::vector<std::string>{"KVX Debug: String is not zero terminated. Fixed.",
                                            "KVX Debug: Out of memory"}));
      },
      sim::HostOfVersion(2019.01));
}

}  // namespace
}  // namespace qel
