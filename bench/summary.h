#ifndef QEL_BENCH_SUMMARY_H_
#define QEL_BENCH_SUMMARY_H_

// Collects each benchmark's median as Google Benchmark reports it and prints
// one table comparing our converters with their peers.

#include <benchmark/benchmark.h>

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "paired.h"

namespace qel::bench {

// Our converters with the kernel this processor chose, the peers, then ours with a kernel forced,
// the last two timed against each other in alternating bursts rather than by Google Benchmark.
enum Peer { kOurs, kLlvm, kIcu, kIconv, kAvx2Kernel, kAvx512Kernel, kPeerCount };

// One input of the table: a benchmark for each converter that takes it.
struct Row {
  std::string key;    // benchmark names are key/peer
  std::string label;  // as the table prints it
  uint64_t input_bytes = 0;
  bool per_call = false;                       // ns per call rather than GB/s
  std::array<bool, kPeerCount> has{};          // which converters run on it
  std::array<double, kPeerCount> median_ns{};  // per iteration; 0 until reported
  Quartiles kernel_ratio{};  // the AVX-512 kernel's speed over the AVX2 kernel's, round by round
};

const char* PeerName(Peer peer);

// The console reporter, which also fills in the medians of the rows it is told of, those of
// the converters Google Benchmark times.
// With one repetition there is no median: the single run stands in for it.
class MedianReporter : public benchmark::ConsoleReporter {
 public:
  MedianReporter();
  void Watch(std::vector<Row>* rows);
  void ReportRuns(const std::vector<Run>& reports) override;
  bool any_error() const { return any_error_; }

 private:
  std::map<std::string, double*> slots_;  // by benchmark name
  bool any_error_ = false;
};

// `kernel` names the transcoder kernel that ran where none was forced; `kernel_rounds` is the
// number of rounds of the forced kernels' bursts.
void PrintSummary(const std::vector<Row>& rows, int repetitions, int kernel_rounds,
                  const char* kernel);

// How much more the "threads/N" rows convert than "threads/1", beside the processors there are.
void PrintThreadScaling(const std::vector<Row>& rows, unsigned int processors);

}  // namespace qel::bench

#endif  // QEL_BENCH_SUMMARY_H_
