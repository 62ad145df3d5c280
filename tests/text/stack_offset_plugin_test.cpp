// KindKVX of the built plug-in, as the host finds it, answers with the stack 4, 8 and 12 bytes
// past a multiple of 16 as with it aligned, on paths that reach the kernel this processor gets.

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>

#include "support/folder_item_paths.h"
#include "support/loaded_plugin.h"
#include "text/stack_offset_call.h"

namespace qel {
namespace {

TEST(StackOffsetPluginTest, KindAnswersAsFromAnAlignedStack) {
  const testing::TemporaryFolder folder;
  testing::LoadedHost host = testing::LoadPlugin(sim::HostOfVersion(2019.01));
  const auto member = host->FindMember("KindKVX(extends ref as FolderItem) as String");
  ASSERT_TRUE(member.has_value());
  for (const std::filesystem::path& file : testing::LongNamedFiles(folder)) {
    const std::optional<std::string> aligned =
        testing::KindAtStackOffset(*host, member->function, file, 0);
    ASSERT_TRUE(aligned.has_value()) << file;
    for (uint32_t offset : testing::kStackOffsets) {
      EXPECT_EQ(testing::KindAtStackOffset(*host, member->function, file, offset), aligned)
          << file << " at offset " << offset;
    }
  }
}

}  // namespace
}  // namespace qel
