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

double BurstNs(const RowCall& call, uint64_t calls) {
  const Clock::time_point start = Clock::now();
  for (uint64_t i = 0; i < calls; ++i) call.call(call.context, i);
  return std::chrono::duration<double, std::nano>(Clock::now() - start).count();
}

// The fewest calls, a power of two, that take at least kShortestBurst.
uint64_t CallsPerBurst(const RowCall& call) {
  uint64_t calls = 1;
  while (BurstNs(call, calls) < static_cast<double>(kShortestBurst.count()) &&
         calls < (uint64_t{1} << 30)) {
    calls *= 2;
  }
  return calls;
}

// Linear between the nearest two of `sorted`, which is not empty.
double Percentile(const std::vector<double>& sorted, double fraction) {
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

PairedOutcome RunPaired(const RowCall& call, TranscodeKernel first, TranscodeKernel second,
                        int rounds) {
  PairedOutcome outcome;
  for (TranscodeKernel kernel : {first, second}) {
    SetTranscodeKernelForTesting(kernel);
    if (!call.converts_as_expected(call.context)) {
      outcome.error = std::string("with the ") + TranscodeKernelName(kernel) +
                      " kernel forced, the output differs from that of the kernel chosen; "
                      "TranscodeEqualityTest shows where";
      SetTranscodeKernelForTesting(TranscodeKernel::kDetect);
      return outcome;
    }
  }
  SetTranscodeKernelForTesting(first);
  const uint64_t calls = CallsPerBurst(call);
  std::vector<double> first_ns;
  std::vector<double> second_ns;
  std::vector<double> ratios;
  for (int round = -kWarmUpRounds; round < std::max(rounds, 1); ++round) {
    SetTranscodeKernelForTesting(first);
    const double first_burst = BurstNs(call, calls);
    SetTranscodeKernelForTesting(second);
    const double second_burst = BurstNs(call, calls);
    if (round < 0) continue;
    first_ns.push_back(first_burst / static_cast<double>(calls));
    second_ns.push_back(second_burst / static_cast<double>(calls));
    ratios.push_back(first_burst / second_burst);
  }
  SetTranscodeKernelForTesting(TranscodeKernel::kDetect);
  outcome.first_ns = QuartilesOf(std::move(first_ns)).median;
  outcome.second_ns = QuartilesOf(std::move(second_ns)).median;
  outcome.ratio = QuartilesOf(std::move(ratios));
  return outcome;
}

}  // namespace qel::bench
