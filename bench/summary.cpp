/*
 * Gathers median times into the table's rows and prints them. MedianReporter::Watch maps benchmark
 * names to places in the rows before the benchmarks run, ReportRuns fills those places as results
 * arrive, and the two print functions read them afterwards. Times are kept in nanoseconds, and 0
 * means no result, which the table shows as a dash. The columns of the forced kernels are not
 * filled here, as they do not come from Google Benchmark.
 */
#include "summary.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <iostream>

namespace qel::bench {
namespace {

// Indexed by Peer, so the order has to follow the enum. These names also end the benchmark names,
// which Watch relies on; kPeerTitles holds the headings.
constexpr const char* kPeerNames[kPeerCount] = {"qel",   "llvm",     "icu",
                                                "iconv", "qel-avx2", "qel-avx512"};
constexpr const char* kPeerTitles[kPeerCount] = {"ours", "LLVM", "ICU", "iconv", "AVX2", "AVX-512"};

// GB/s of input bytes, or ns per call.
double Figure(const Row& row, Peer peer) {
  // Bytes per nanosecond are the same number as 10^9 bytes a second: 4096 bytes in 512 ns are 8
  // GB/s. The caller makes sure that the time is above zero.
  const double ns = row.median_ns[peer];
  return row.per_call ? ns : static_cast<double>(row.input_bytes) / ns;
}

// The speed of `ours` over that of `peer`, or a dash where either did not run.
void PrintRatio(const Row& row, Peer ours, Peer peer, int width) {
  if (row.has[ours] && row.has[peer] && row.median_ns[ours] > 0 && row.median_ns[peer] > 0) {
    // Speeds are the inverse of times, so the peer's time goes on top: 300 ns against our 100 ns
    // prints 3.00.
    std::printf(" %*.2f", width, row.median_ns[peer] / row.median_ns[ours]);
  } else {
    std::printf(" %*s", width, "-");
  }
}

}  // namespace

const char* PeerName(Peer peer) { return kPeerNames[peer]; }

// Colour is used only on a terminal, so output sent to a file or pipe has no escape codes in it.
MedianReporter::MedianReporter()
    : ConsoleReporter(isatty(STDOUT_FILENO) != 0 ? OO_ColorTabular : OO_Tabular) {}

// Keeps pointers into the rows, so the vector must not be resized or destroyed while results are
// still being reported.
void MedianReporter::Watch(std::vector<Row>* rows) {
  for (Row& row : *rows) {
    // Relies on the enum placing the forced kernels last.
    for (int peer = 0; peer < kAvx2Kernel; ++peer) {
      if (row.has[peer]) slots_[row.key + "/" + kPeerNames[peer]] = &row.median_ns[peer];
    }
  }
}

void MedianReporter::ReportRuns(const std::vector<Run>& reports) {
  ConsoleReporter::ReportRuns(reports);
  for (const Run& run : reports) {
    // The row keeps its 0 for this converter, while any_error_ lets the caller learn of the
    // failure.
    if (run.error_occurred) {
      any_error_ = true;
      continue;
    }
    // With several repetitions the single runs are passed over and the median aggregate is taken;
    // with one repetition there is no aggregate, so the run itself counts.
    const bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
    const bool single = run.run_type == Run::RT_Iteration && run.repetitions <= 1;
    if (!median && !single) continue;
    // function_name leaves out suffixes such as the repetition count, so it can equal a key such
    // as "threads/1/qel".
    auto slot = slots_.find(run.run_name.function_name);
    // Benchmarks that no row watches are printed but not stored. The time is then turned from the
    // run's unit into nanoseconds: 2.5 us * 1e9 / 1e6 = 2500.
    if (slot == slots_.end()) continue;
    *slot->second =
        run.GetAdjustedRealTime() * 1e9 / benchmark::GetTimeUnitMultiplier(run.time_unit);
  }
}

void PrintSummary(const std::vector<Row>& rows, int repetitions, int kernel_rounds,
                  const char* kernel) {
  // The reporter writes through std::cout and the table through printf; flushing first keeps them
  // in order.
  std::cout.flush();
  std::printf(
      "\nMedian real time of %d repetition%s: GB/s of input bytes (10^9 a second, where\n"
      "Google Benchmark's G/s is 2^30), or ns per call. Our transcoders ran their %s kernel.\n",
      repetitions, repetitions == 1 ? "" : "s", kernel);
  std::printf(
      "A ratio is our speed over the peer's: above 1, ours is faster. AVX2 and AVX-512 are ours\n"
      "with that kernel forced, where this processor runs both: %d rounds, each a burst of calls\n"
      "of some tens of microseconds with one kernel, then the same with the other, so that a\n"
      "change in the processor's clock falls on both alike; each column is the median of its\n"
      "bursts. 512/2 is the median over the rounds of the AVX-512 kernel's speed over the AVX2\n"
      "kernel's, and spread the 25th to the 75th percentile of that ratio.\n\n",
      kernel_rounds);
  // The widths here have to match those of the rows below, or the columns drift apart.
  std::printf("%-36s %-7s", "input", "unit");
  for (const char* title : kPeerTitles) std::printf(" %9s", title);
  for (int peer = kLlvm; peer < kAvx2Kernel; ++peer) {
    const std::string title = std::string("ours/") + kPeerTitles[peer];
    std::printf(" %10s", title.c_str());
  }
  std::printf(" %7s %9s\n", "512/2", "spread");
  for (const Row& row : rows) {
    if (std::none_of(row.median_ns.begin(), row.median_ns.end(),
                     [](double ns) { return ns > 0; })) {
      continue;  // filtered out, or failed
    }
    std::printf("%-36s %-7s", row.label.c_str(), row.per_call ? "ns/call" : "GB/s");
    for (int peer = 0; peer < kPeerCount; ++peer) {
      const Peer p = static_cast<Peer>(peer);
      // Testing the time as well as `has` keeps Figure from dividing by zero for a converter that
      // failed or was filtered out.
      if (row.has[p] && row.median_ns[p] > 0) {
        std::printf(row.per_call ? " %9.1f" : " %9.3f", Figure(row, p));
      } else {
        std::printf(" %9s", "-");
      }
    }
    for (int peer = kLlvm; peer < kAvx2Kernel; ++peer) {
      PrintRatio(row, kOurs, static_cast<Peer>(peer), 10);
    }
    const Quartiles& ratio = row.kernel_ratio;
    // A median of 0 means the kernels were not timed against each other for this row.
    if (ratio.median > 0) {
      std::printf(" %7.2f %4.2f-%4.2f\n", ratio.median, ratio.low, ratio.high);
    } else {
      std::printf(" %7s %9s\n", "-", "-");
    }
  }
}

void PrintThreadScaling(const std::vector<Row>& rows, unsigned int processors) {
  const auto one =
      std::find_if(rows.begin(), rows.end(), [](const Row& row) { return row.key == "threads/1"; });
  // Without a time for one thread there is nothing to compare with, so no heading is printed
  // either.
  if (one == rows.end() || one->median_ns[kOurs] <= 0) return;
  std::printf(
      "\nThreads converting at once, each its own input, against one thread alone "
      "(%u processors here; other work on the machine takes its share):\n",
      processors);
  for (const Row& row : rows) {
    // 8 is the length of "threads/"; what follows it in the key is the thread count, printed as it
    // stands.
    if (row.key.compare(0, 8, "threads/") != 0 || row.median_ns[kOurs] <= 0) continue;
    const char* threads = row.key.c_str() + 8;
    // If one thread has 100 ns and four have 25 ns, the line says 4.00. The space in place of the
    // plural s keeps the figures aligned.
    std::printf("  %s thread%s  %.2f times the throughput of one\n", threads,
                std::strcmp(threads, "1") == 0 ? " " : "s",
                one->median_ns[kOurs] / row.median_ns[kOurs]);
  }
}

}  // namespace qel::bench
