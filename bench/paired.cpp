/*
 * Compares two transcoder kernels by alternating short timed bursts of the same calls. RunPaired
 * first checks the output under each kernel, then sizes the burst, then runs the rounds and
 * reduces the times to quartiles. The forced kernel is state outside the arguments of the calls,
 * so it is set before each burst and handed back to detection on both ways out.
 */
#include "paired.h"

#include <algorithm>
#include <chrono>
#include <utility>

namespace qel::bench {
namespace {

using Clock = std::chrono::steady_clock;

// Long enough that reading the clock costs nothing beside it, short enough that the clock's
// speed hardly changes between the two bursts of a round.
constexpr std::chrono::nanoseconds kShortestBurst{25'000};
constexpr int kWarmUpRounds = 3;

double BurstNs(const RowCalls& calls, uint64_t count) {
  // The clock is read once on each side of the whole burst, so its cost and that of the indirect
  // call are spread over `count` calls.
  const Clock::time_point start = Clock::now();
  calls.burst(calls.context, count);
  return std::chrono::duration<double, std::nano>(Clock::now() - start).count();
}

// The fewest calls, a power of two, that take at least kShortestBurst.
uint64_t CallsPerBurst(const RowCalls& calls) {
  // With calls of 100 ns, 128 take 12.8 us and 256 take 25.6 us, so the answer is 256. A call
  // longer than the burst gives 1, and the cap of 2^30 ends the loop for calls that take next to
  // no time.
  uint64_t count = 1;
  while (BurstNs(calls, count) < static_cast<double>(kShortestBurst.count()) &&
         count < (uint64_t{1} << 30)) {
    count *= 2;
  }
  return count;
}

// Linear between the nearest two of `sorted`, which is not empty.
double Percentile(const std::vector<double>& sorted, double fraction) {
  // For {1, 2, 3, 4} and 0.25 the place is 0.75, so the result is 1 * 0.25 + 2 * 0.75 = 1.75. At
  // the last figure `above` is held to the end of the vector.
  const double place = fraction * static_cast<double>(sorted.size() - 1);
  const auto below = static_cast<size_t>(place);
  const size_t above = std::min(below + 1, sorted.size() - 1);
  const double weight = place - static_cast<double>(below);
  return sorted[below] * (1 - weight) + sorted[above] * weight;
}

}  // namespace

Quartiles QuartilesOf(std::vector<double> figures) {
  std::sort(figures.begin(), figures.end());
  return {Percentile(figures, 0.25), Percentile(figures, 0.5), Percentile(figures, 0.75)};
}

PairedOutcome RunPaired(const RowCalls& calls, TranscodeKernel first, TranscodeKernel second,
                        int rounds) {
  PairedOutcome outcome;
  for (TranscodeKernel kernel : {first, second}) {
    SetTranscodeKernelForTesting(kernel);
    if (!calls.converts_as_expected(calls.context)) {
      outcome.error = std::string("with the ") + TranscodeKernelName(kernel) +
                      " kernel forced, the output differs from that of the kernel chosen; "
                      "TranscodeEqualityTest shows where";
      SetTranscodeKernelForTesting(TranscodeKernel::kDetect);
      return outcome;
    }
  }
  SetTranscodeKernelForTesting(first);
  // Sized once, with the first kernel, and used for both, so that the times of a round compare
  // equal work.
  const uint64_t count = CallsPerBurst(calls);
  std::vector<double> first_ns;
  std::vector<double> second_ns;
  std::vector<double> ratios;
  // Rounds below zero are the warm-up: they run in full but are not recorded. At least one round
  // is recorded even for `rounds` of zero or less, as QuartilesOf needs a figure.
  for (int round = -kWarmUpRounds; round < std::max(rounds, 1); ++round) {
    SetTranscodeKernelForTesting(first);
    const double first_burst = BurstNs(calls, count);
    SetTranscodeKernelForTesting(second);
    const double second_burst = BurstNs(calls, count);
    if (round < 0) continue;
    first_ns.push_back(first_burst / static_cast<double>(count));
    second_ns.push_back(second_burst / static_cast<double>(count));
    // Time of the first over time of the second is the second's speed over the first's: 30 us
    // against 20 us gives 1.5. Dividing within the round cancels a clock speed that both bursts
    // shared.
    ratios.push_back(first_burst / second_burst);
  }
  SetTranscodeKernelForTesting(TranscodeKernel::kDetect);
  outcome.first_ns = QuartilesOf(std::move(first_ns)).median;
  outcome.second_ns = QuartilesOf(std::move(second_ns)).median;
  outcome.ratio = QuartilesOf(std::move(ratios));
  return outcome;
}

}  // namespace qel::bench
