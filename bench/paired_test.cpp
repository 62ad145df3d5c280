#include "paired.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qel::bench {
namespace {

TEST(QuartilesOfTest, InterpolatesBetweenTheNearestTwo) {
  struct Case {
    const char* name;
    std::vector<double> figures;
    Quartiles expected;
  };
  const Case cases[] = {
      {"one figure", {7}, {7, 7, 7}},
      {"two", {2, 1}, {1.25, 1.5, 1.75}},
      {"five, unsorted", {5, 1, 4, 2, 3}, {2, 3, 4}},
      {"even count", {4, 1, 3, 2}, {1.75, 2.5, 3.25}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Quartiles got = QuartilesOf(c.figures);
    EXPECT_DOUBLE_EQ(got.low, c.expected.low);
    EXPECT_DOUBLE_EQ(got.median, c.expected.median);
    EXPECT_DOUBLE_EQ(got.high, c.expected.high);
  }
}

// Two kernels every x86-64 processor runs, so the runner's bookkeeping is tested everywhere.
constexpr TranscodeKernel kFirst = TranscodeKernel::kScalar;
constexpr TranscodeKernel kSecond = TranscodeKernel::kSse2;

// Records each call's kernel and index; its check fails under `failing`.
struct Recorder {
  TranscodeKernel failing = TranscodeKernel::kDetect;
  struct Call {
    TranscodeKernel kernel;
    uint64_t index;
  };
  std::vector<Call> calls;

  static void Record(void* context, uint64_t index) {
    static_cast<Recorder*>(context)->calls.push_back({TranscodeKernelInUse(), index});
  }
  static bool Check(void* context) {
    return TranscodeKernelInUse() != static_cast<Recorder*>(context)->failing;
  }
  RowCall Row() { return {this, Record, Check}; }
};

class RunPairedTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!SetTranscodeKernelForTesting(kSecond)) GTEST_SKIP() << "this processor lacks SSE2";
    SetTranscodeKernelForTesting(TranscodeKernel::kDetect);
    chosen_ = TranscodeKernelInUse();
  }
  TranscodeKernel chosen_ = TranscodeKernel::kDetect;
};

TEST_F(RunPairedTest, NamesTheKernelWhoseOutputDiffersTimesNothingAndChoosesAgain) {
  for (TranscodeKernel failing : {kFirst, kSecond}) {
    const std::string name = TranscodeKernelName(failing);
    SCOPED_TRACE(name);
    Recorder recorder;
    recorder.failing = failing;
    const PairedOutcome outcome = RunPaired(recorder.Row(), kFirst, kSecond, 3);
    EXPECT_NE(outcome.error.find("the " + name + " kernel"), std::string::npos) << outcome.error;
    EXPECT_TRUE(recorder.calls.empty());
    EXPECT_EQ(TranscodeKernelInUse(), chosen_);
  }
}

// A row that cycles its inputs restarts at index 0, so both kernels must get whole bursts of the
// same calls, one kernel after the other.
TEST_F(RunPairedTest, AlternatesWholeBurstsOfTheSameCallsAndChoosesAgain) {
  constexpr int kRounds = 4;
  Recorder recorder;
  const PairedOutcome outcome = RunPaired(recorder.Row(), kFirst, kSecond, kRounds);
  ASSERT_TRUE(outcome.error.empty()) << outcome.error;
  EXPECT_EQ(TranscodeKernelInUse(), chosen_);

  struct Burst {
    TranscodeKernel kernel;
    uint64_t calls;
  };
  std::vector<Burst> bursts;
  for (const Recorder::Call& call : recorder.calls) {
    if (call.index == 0) {
      bursts.push_back({call.kernel, 0});
    } else {
      ASSERT_FALSE(bursts.empty());
      ASSERT_EQ(call.index, bursts.back().calls) << "an index skipped or repeated";
      ASSERT_EQ(call.kernel, bursts.back().kernel) << "the kernel changed within a burst";
    }
    ++bursts.back().calls;
  }
  // Sizing the bursts comes first, with the first kernel; the rounds are the last ones.
  ASSERT_GE(bursts.size(), size_t{2} * kRounds);
  const uint64_t calls = bursts.back().calls;
  for (size_t i = bursts.size() - 2 * kRounds; i < bursts.size(); i += 2) {
    SCOPED_TRACE(i);
    EXPECT_EQ(bursts[i].kernel, kFirst);
    EXPECT_EQ(bursts[i + 1].kernel, kSecond);
    EXPECT_EQ(bursts[i].calls, calls);
    EXPECT_EQ(bursts[i + 1].calls, calls);
  }
}

}  // namespace
}  // namespace qel::bench
