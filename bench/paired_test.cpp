/*
 * Tests the percentile arithmetic on small sets and the order of work in RunPaired, without
 * converting anything. A Recorder stands in for a benchmark row: RunPaired calls it through the
 * function pointers of RowCalls, and it notes which kernel was in use for each burst. The fixture
 * remembers the kernel chosen by detection, so that each test can check that it is back in use
 * afterwards.
 */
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
  // The two figures show the sorting and the weights: {2, 1} becomes {1, 2}, whose places 0.25,
  // 0.5 and 0.75 give 1.25, 1.5 and 1.75.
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

// Records each burst's kernel and count of calls, making none; its check fails under `failing`.
struct Recorder {
  // The default stands for no failing kernel, which is how the alternation test uses it.
  TranscodeKernel failing = TranscodeKernel::kDetect;
  struct Burst {
    TranscodeKernel kernel;
    uint64_t count;
  };
  std::vector<Burst> bursts;

  // Since no calls are made, a burst ends long before the shortest burst time, and sizing
  // ordinarily doubles up to its cap without the test taking long.
  static void Record(void* context, uint64_t count) {
    static_cast<Recorder*>(context)->bursts.push_back({TranscodeKernelInUse(), count});
  }
  static bool Check(void* context) {
    return TranscodeKernelInUse() != static_cast<Recorder*>(context)->failing;
  }
  // The result points at this recorder, which has to stay in place until RunPaired returns.
  RowCalls Calls() { return {this, Record, Check}; }
};

class RunPairedTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Forcing the kernel doubles as the test of whether the processor has it; a skip here keeps
    // the test body from running.
    if (!SetTranscodeKernelForTesting(kSecond)) GTEST_SKIP() << "this processor lacks SSE2";
    SetTranscodeKernelForTesting(TranscodeKernel::kDetect);
    chosen_ = TranscodeKernelInUse();
  }
  TranscodeKernel chosen_ = TranscodeKernel::kDetect;
};

TEST_F(RunPairedTest, NamesTheKernelWhoseOutputDiffersTimesNothingAndChoosesAgain) {
  // With the second kernel failing, the first passes its check, so this also shows that nothing is
  // timed between the two checks.
  for (TranscodeKernel failing : {kFirst, kSecond}) {
    const std::string name = TranscodeKernelName(failing);
    SCOPED_TRACE(name);
    Recorder recorder;
    recorder.failing = failing;
    const PairedOutcome outcome = RunPaired(recorder.Calls(), kFirst, kSecond, 3);
    EXPECT_NE(outcome.error.find("the " + name + " kernel"), std::string::npos) << outcome.error;
    // Neither a sizing burst nor a round took place.
    EXPECT_TRUE(recorder.bursts.empty());
    EXPECT_EQ(TranscodeKernelInUse(), chosen_);
  }
}

TEST_F(RunPairedTest, AlternatesBurstsOfTheSameCountAndChoosesAgain) {
  constexpr int kRounds = 4;
  Recorder recorder;
  const PairedOutcome outcome = RunPaired(recorder.Calls(), kFirst, kSecond, kRounds);
  ASSERT_TRUE(outcome.error.empty()) << outcome.error;
  EXPECT_EQ(TranscodeKernelInUse(), chosen_);

  // Sizing the bursts comes first, with the first kernel; the rounds are the last ones.
  const std::vector<Recorder::Burst>& bursts = recorder.bursts;
  // Stops the test before back() on an empty vector and before the subtraction below could wrap.
  ASSERT_GE(bursts.size(), size_t{2} * kRounds);
  const uint64_t count = bursts.back().count;
  EXPECT_GT(count, 0U);
  // Looks at the last 8 bursts, a pair for each of the 4 rounds. The 6 warm-up bursts and the
  // sizing ones come before them and are left out.
  for (size_t i = bursts.size() - 2 * kRounds; i < bursts.size(); i += 2) {
    SCOPED_TRACE(i);
    EXPECT_EQ(bursts[i].kernel, kFirst);
    EXPECT_EQ(bursts[i + 1].kernel, kSecond);
    EXPECT_EQ(bursts[i].count, count);
    EXPECT_EQ(bursts[i + 1].count, count);
  }
}

}  // namespace
}  // namespace qel::bench
