// Every entry point that reaches the transcoder kernels answers with the stack 4, 8 and 12 bytes
// past a multiple of 16 as with it aligned, whichever kernel runs: a kernel function that kept a
// vector register in a 16-byte slot of a frame it had not realigned would fault instead.

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "api/folder_item_extension.h"
#include "entry/plugin_entry.h"
#include "support/folder_item_paths.h"
#include "support/in_process_plugin.h"
#include "support/sentinel_target.h"
#include "support/utf_model.h"
#include "text/kernels_of_this_build.h"
#include "text/stack_offset_call.h"
#include "text/utf_transcode.h"

namespace qel {
namespace {

using testing::CallAtStackOffset;
using testing::kStackOffsets;
using testing::Word;
using Bytes = std::vector<uint8_t>;
using Units = std::vector<uint16_t>;

// Runs of ASCII and of each length of sequence, long enough for every kernel's blocks and chunks.
Bytes MixedUtf8() {
  const uint32_t pieces[] = {'q', 0x00E9, 0x0436, 0x4E2D, 0x3002, 0x1F600, 0x10FFFF};
  Bytes bytes;
  for (uint32_t round = 0; round < 40; ++round) {
    for (uint32_t piece : pieces) {
      for (uint32_t i = 0; i <= round % 11; ++i) testing::AppendUtf8(piece + i % 3, bytes);
    }
  }
  return bytes;
}

// What a call answered and wrote, to compare with the same call from an aligned stack.
struct Answer {
  uint64_t result;
  Units units;
  bool operator==(const Answer& other) const {
    return result == other.result && units == other.units;
  }
};

// One entry point on one input, called with the stack at an offset.
struct EntryCall {
  std::string name;
  std::function<Answer(uint32_t offset)> call;
};

std::vector<EntryCall> TranscoderCalls() {
  const Bytes ascii(700, 'k');
  const Bytes mixed = MixedUtf8();
  Bytes stopped = mixed;
  stopped.insert(stopped.end() - 40, 0xFF);  // ill-formed near the end
  std::vector<uint32_t> values;
  for (uint32_t i = 0; i < 600; ++i) values.push_back((i / 40) % 2 == 0 ? 0x4E00 + i : 0x1F000 + i);

  std::vector<EntryCall> calls;
  for (const auto& [name, text] :
       {std::pair{"ASCII", ascii}, {"mixed", mixed}, {"stopped", stopped}}) {
    const auto length = static_cast<uint32_t>(text.size());
    calls.push_back({std::string("Utf8ToUtf16 on ") + name, [text, length](uint32_t offset) {
                       Units target(length + 1, testing::kSentinel);
                       const uint64_t count =
                           CallAtStackOffset(reinterpret_cast<const void*>(&Utf8ToUtf16), offset,
                                             {Word(text.data()), length, Word(target.data())});
                       return Answer{static_cast<uint32_t>(count), target};
                     }});
    calls.push_back(
        {std::string("Utf8ToUtf16WithStop on ") + name, [text, length](uint32_t offset) {
           Units target(length + 1, testing::kSentinel);
           bool read_whole = false;
           const uint64_t count = CallAtStackOffset(
               reinterpret_cast<const void*>(&Utf8ToUtf16WithStop), offset,
               {Word(text.data()), length, Word(target.data()), Word(&read_whole)});
           return Answer{static_cast<uint32_t>(count) | uint64_t{read_whole} << 32, target};
         }});
  }
  calls.push_back({"Utf32ToUtf16", [values](uint32_t offset) {
                     Units target(2 * values.size() + 1, testing::kSentinel);
                     const auto count = static_cast<uint32_t>(values.size());
                     return Answer{
                         CallAtStackOffset(reinterpret_cast<const void*>(&Utf32ToUtf16), offset,
                                           {Word(values.data()), count, 0, Word(target.data())}),
                         target};
                   }});
  calls.push_back({"WidenAscii", [ascii](uint32_t offset) {
                     Units target(ascii.size(), testing::kSentinel);
                     const auto count = static_cast<uint32_t>(ascii.size());
                     CallAtStackOffset(reinterpret_cast<const void*>(&WidenAscii), offset,
                                       {Word(ascii.data()), count, 0, Word(target.data())});
                     return Answer{0, target};
                   }});
  return calls;
}

// Each test runs on one kernel, skipped where the processor lacks it, in a started plug-in.
class StackOffsetTest
    : public testing::InProcessPluginTest<::testing::TestWithParam<TranscodeKernel>> {
 protected:
  void SetUp() override {
    StartPlugin(host().HostResolver());
    if (!SetTranscodeKernelForTesting(GetParam())) GTEST_SKIP() << "not on this processor";
  }
  void TearDown() override { SetTranscodeKernelForTesting(TranscodeKernel::kDetect); }
};

TEST(StackOffsetCallTest, LeavesTheStackAtEachOffset) {
  for (uint32_t offset : {0u, 4u, 8u, 12u}) {
    EXPECT_EQ(static_cast<uint32_t>(CallAtStackOffset(testing::StackOffsetProbe(), offset, {})),
              offset);
  }
}

TEST_P(StackOffsetTest, TranscodersAnswerAsFromAnAlignedStack) {
  for (const EntryCall& entry : TranscoderCalls()) {
    const Answer aligned = entry.call(0);
    for (uint32_t offset : kStackOffsets) {
      EXPECT_TRUE(entry.call(offset) == aligned) << entry.name << " at offset " << offset;
    }
  }
}

// The path of the folder item goes from the host's UTF-8 to UTF-16 for the shell.
TEST_P(StackOffsetTest, KindAnswersAsFromAnAlignedStack) {
  const void* kind = nullptr;
  for (uint64_t i = 0; i < FolderItemExtension.methods.count; ++i) {
    const MethodDefinition& method = FolderItemExtension.methods.items[i];
    if (std::string(method.declaration) == "KindKVX as String") kind = method.function;
  }
  ASSERT_NE(kind, nullptr);
  const testing::TemporaryFolder folder;
  for (const std::filesystem::path& file : testing::LongNamedFiles(folder)) {
    const std::optional<std::string> aligned = testing::KindAtStackOffset(host(), kind, file, 0);
    ASSERT_TRUE(aligned.has_value()) << file;
    for (uint32_t offset : kStackOffsets) {
      EXPECT_EQ(testing::KindAtStackOffset(host(), kind, file, offset), aligned)
          << file << " at offset " << offset;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Kernels, StackOffsetTest,
                         ::testing::ValuesIn(testing::KernelsOfThisBuild()),
                         testing::KernelTestName);

}  // namespace
}  // namespace qel
