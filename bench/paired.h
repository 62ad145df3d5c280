#ifndef QEL_BENCH_PAIRED_H_
#define QEL_BENCH_PAIRED_H_

// Times one row of the table with two transcoder kernels forced in turn, a short burst of calls
// each, round after round, so that a change in the processor's clock (on a virtual machine it
// can halve or double its speed within seconds) falls on both kernels alike:
//
//   const RowCalls calls = {&context, &ConvertTimes, &ConvertsAsExpected};
//   const PairedOutcome outcome = RunPaired(calls, TranscodeKernel::kAvx2,
//                                           TranscodeKernel::kAvx512, 200);
//
// Not for comparing different calls or inputs: both kernels make the same calls.

#include <cstdint>
#include <string>
#include <vector>

#include "text/utf_transcode.h"

namespace qel::bench {

// The calls of a row, as its Google Benchmark body makes them, on `context`, which holds the
// input and the target. `burst` makes `count` calls in a loop as tight as the body's, starting
// from the first input where the row cycles them, so that every burst makes the same calls.
struct RowCalls {
  void* context;
  void (*burst)(void* context, uint64_t count);
  bool (*converts_as_expected)(void* context);  // true when the row's calls write what they should
};

// The 25th, 50th and 75th percentiles of a set of figures.
struct Quartiles {
  double low = 0;
  double median = 0;
  double high = 0;
};

// Each percentile lies between the nearest two of `figures`, which is not empty.
Quartiles QuartilesOf(std::vector<double> figures);

struct PairedOutcome {
  std::string error;    // what went wrong, such as a kernel whose output differs; empty if none
  double first_ns = 0;  // median ns a call over the first kernel's bursts
  double second_ns = 0;
  Quartiles ratio;  // over the rounds: the second kernel's speed over the first's
};

// Checks the output of both kernels, then times `rounds` rounds after a short warm-up, each a
// burst with `first` forced and one with `second`, and leaves the transcoders to choose again.
// A burst lasts some tens of microseconds, or one call where a call takes longer.
PairedOutcome RunPaired(const RowCalls& calls, TranscodeKernel first, TranscodeKernel second,
                        int rounds);

}  // namespace qel::bench

#endif  // QEL_BENCH_PAIRED_H_
