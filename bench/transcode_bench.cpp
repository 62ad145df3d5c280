// qel_bench: our UTF-16 transcoders against LLVM's, ICU's and glibc's on the
// same inputs, and ours on several threads at once, then a table of the medians.
// --tiny makes a one-second run.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "abi/text_encoding.h"
#include "inputs.h"
#include "peers.h"
#include "platform/platform.h"
#include "sim_host.h"
#include "summary.h"
#include "support/in_process_host.h"
#include "text/folder_item_path.h"
#include "text/utf_transcode.h"

namespace qel::bench {
namespace {

struct Settings {
  size_t text_bytes = size_t{1} << 20;
  int repetitions = 9;
  double min_seconds = 0.1;  // per repetition
  // Put before the size of the rows of `text_bytes`, which --tiny shrinks to that of a row of
  // fixed size, so that the two are told apart.
  const char* size_prefix = "";
};

constexpr Settings kTiny = {4096, 1, 1e-4, "tiny "};

void PrintHelp() {
  std::printf("qel_bench [--tiny] [Google Benchmark flags]\n");
  std::printf("  --tiny: %zu-byte inputs, one short repetition\n\n", kTiny.text_bytes);
  benchmark::PrintDefaultHelp();
}

// Takes our own flags out of argv, leaving Google Benchmark's.
Settings TakeOwnFlags(int* argc, char** argv) {
  Settings settings;
  int kept = 1;
  for (int i = 1; i < *argc; ++i) {
    if (std::strcmp(argv[i], "--tiny") == 0) {
      settings = kTiny;
    } else {
      argv[kept++] = argv[i];
    }
  }
  *argc = kept;
  argv[kept] = nullptr;
  return settings;
}

std::string SizeLabel(size_t bytes) {
  return bytes % (1 << 20) == 0 ? std::to_string(bytes >> 20) + " MiB"
                                : std::to_string(bytes >> 10) + " KiB";
}

const uint8_t* BytesOf(const std::string& text) {
  return reinterpret_cast<const uint8_t*>(text.data());
}

bool SameUnits(const uint16_t* units, uint64_t count, const std::vector<uint16_t>& expected) {
  return count == expected.size() && std::memcmp(units, expected.data(), count * 2) == 0;
}

std::vector<uint16_t> OursFromUtf8(const std::string& text) {
  std::vector<uint16_t> units(text.size() + 1);
  units.resize(Utf8ToUtf16(BytesOf(text), static_cast<uint32_t>(text.size()), units.data()));
  return units;
}

std::vector<uint16_t> OursFromUtf32(const std::vector<uint32_t>& values) {
  std::vector<uint16_t> units(2 * values.size() + 1);
  units.resize(Utf32ToUtf16(values.data(), values.size(), units.data()));
  return units;
}

using Utf8Converter = uint32_t (*)(const uint8_t*, uint32_t, uint16_t*);
using Utf32Converter = uint64_t (*)(const uint32_t*, uint64_t, uint16_t*);

struct Utf8Input {
  std::string key;
  std::string label;
  bool per_call;  // a short string, timed per call
  std::string text;
  std::vector<uint16_t> expected;  // what Utf8ToUtf16 writes
};

struct Utf32Input {
  std::string key;
  std::string label;
  std::vector<uint32_t> values;
  std::vector<uint16_t> expected;  // what Utf32ToUtf16 writes
};

Utf8Input MakeUtf8Input(std::string key, std::string label, bool per_call, std::string text) {
  std::vector<uint16_t> expected = OursFromUtf8(text);
  return {std::move(key), std::move(label), per_call, std::move(text), std::move(expected)};
}

Utf32Input MakeUtf32Input(std::string key, std::string label, std::vector<uint32_t> values) {
  std::vector<uint16_t> expected = OursFromUtf32(values);
  return {std::move(key), std::move(label), std::move(values), std::move(expected)};
}

void ConvertUtf8(benchmark::State& state, Utf8Converter convert, const Utf8Input* input) {
  const uint8_t* source = BytesOf(input->text);
  const auto length = static_cast<uint32_t>(input->text.size());
  std::vector<uint16_t> target(length + 1);
  if (!SameUnits(target.data(), convert(source, length, target.data()), input->expected)) {
    state.SkipWithError("output differs from qel::Utf8ToUtf16");
    return;
  }
  for (auto _ : state) {
    benchmark::DoNotOptimize(convert(source, length, target.data()));
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * length);
}

void ConvertUtf32(benchmark::State& state, Utf32Converter convert, const Utf32Input* input) {
  const uint32_t* source = input->values.data();
  const uint64_t count = input->values.size();
  std::vector<uint16_t> target(2 * count + 1);
  if (!SameUnits(target.data(), convert(source, count, target.data()), input->expected)) {
    state.SkipWithError("output differs from qel::Utf32ToUtf16");
    return;
  }
  for (auto _ : state) {
    benchmark::DoNotOptimize(convert(source, count, target.data()));
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * count * 4));
}

// One path a call, each of `paths` in turn; ns per call is ns per path.
void ConvertPaths(benchmark::State& state, Utf8Converter convert,
                  const std::vector<Utf8Input>* paths) {
  size_t longest = 0;
  for (const Utf8Input& path : *paths) longest = std::max(longest, path.text.size());
  std::vector<uint16_t> target(longest + 1);
  for (const Utf8Input& path : *paths) {
    const auto length = static_cast<uint32_t>(path.text.size());
    if (!SameUnits(target.data(), convert(BytesOf(path.text), length, target.data()),
                   path.expected)) {
      state.SkipWithError("output differs from qel::Utf8ToUtf16 on a path");
      return;
    }
  }
  size_t next = 0;
  uint64_t bytes = 0;
  for (auto _ : state) {
    const std::string& text = (*paths)[next].text;
    const auto length = static_cast<uint32_t>(text.size());
    benchmark::DoNotOptimize(convert(BytesOf(text), length, target.data()));
    benchmark::ClobberMemory();
    bytes += length;
    next = next + 1 == paths->size() ? 0 : next + 1;
  }
  state.SetBytesProcessed(static_cast<int64_t>(bytes));
}

// HostStringToUTF16Copy through a fresh simulated host that keeps no call log.
void CopyHostString(benchmark::State& state, TextEncoding encoding, const Utf8Input* path) {
  sim::HostConfig config;
  config.record_calls = false;
  testing::InProcessHost plugin(std::move(config));
  sim::SimHost& host = plugin.host();
  const HostString s = host.NewString(path->text, encoding);

  void* check = HostStringToUTF16Copy(s);
  const auto* units = static_cast<const uint16_t*>(check);
  const uint64_t count = path->expected.size();
  const bool same =
      units != nullptr && SameUnits(units, count, path->expected) && units[count] == 0;
  FreeZeroed(check);
  if (same) {
    for (auto _ : state) {
      void* copy = HostStringToUTF16Copy(s);
      benchmark::DoNotOptimize(copy);
      FreeZeroed(copy);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * path->text.size()));
  }
  host.ReleaseString(s);
  if (!same) {
    state.SkipWithError("the copy differs from qel::Utf8ToUtf16 of the path");
  } else if (host.LiveStrings() != 0 || !host.faults().empty()) {
    state.SkipWithError("the host string's references do not balance");
  }
}

// The same conversion on `threads` threads at once, each its own copy of the input and its own
// target: Google Benchmark's time per iteration is then the wall time of one conversion's share.
struct ThreadInputs {
  std::vector<Utf8Input> copies;  // one a thread
};

void ConvertUtf8OnThreads(benchmark::State& state, const ThreadInputs* inputs) {
  const Utf8Input& input = inputs->copies[static_cast<size_t>(state.thread_index())];
  ConvertUtf8(state, &Utf8ToUtf16, &input);
}

template <typename Body, typename... Args>
void Register(const Settings& settings, const Row& row, Peer peer, Body body, Args... args) {
  const std::string name = row.key + "/" + PeerName(peer);
  benchmark::RegisterBenchmark(name.c_str(), body, args...)
      ->Repetitions(settings.repetitions)
      ->ReportAggregatesOnly(true)
      ->MinTime(settings.min_seconds)
      ->UseRealTime();
}

// The kernels timed beside the one chosen, each where this processor runs it.
struct ForcedKernel {
  Peer peer;
  TranscodeKernel kernel;
};

constexpr ForcedKernel kForcedKernels[] = {
    {kAvx2Kernel, TranscodeKernel::kAvx2},
    {kAvx512Kernel, TranscodeKernel::kAvx512},
};

bool ProcessorRuns(TranscodeKernel kernel) {
  const bool runs = SetTranscodeKernelForTesting(kernel);
  SetTranscodeKernelForTesting(TranscodeKernel::kDetect);
  return runs;
}

// Registers ours with the kernel chosen, then with each forced kernel the row has: the body runs
// with the transcoders forced to it, as the equality test forces them, and lets them choose again.
template <typename Body, typename... Args>
void RegisterOurs(const Settings& settings, const Row& row, Body body, Args... args) {
  Register(settings, row, kOurs, body, args...);
  for (const ForcedKernel& forced : kForcedKernels) {
    if (!row.has[forced.peer]) continue;
    const auto on_kernel = [body, kernel = forced.kernel](benchmark::State& state, Args... inner) {
      SetTranscodeKernelForTesting(kernel);
      body(state, inner...);
      SetTranscodeKernelForTesting(TranscodeKernel::kDetect);
    };
    Register(settings, row, forced.peer, on_kernel, args...);
  }
}

int Run(int argc, char** argv) {
  const Settings settings = TakeOwnFlags(&argc, argv);
  // Repetitions run in a random order by default, so that a slow spell of a shared machine falls
  // on every row alike rather than on one; a later flag can turn it off.
  static char interleave[] = "--benchmark_enable_random_interleaving=true";
  std::vector<char*> args(argv, argv + argc + 1);
  args.insert(args.begin() + 1, interleave);
  int count = argc + 1;
  benchmark::Initialize(&count, args.data(), PrintHelp);
  if (benchmark::ReportUnrecognizedArguments(count, args.data())) return 1;
  const IconvSession iconv;
  if (!iconv.is_open()) {
    std::fprintf(stderr, "qel_bench: iconv cannot convert UTF-8 to UTF-16LE here\n");
    return 1;
  }

  const size_t n = settings.text_bytes;
  const std::string size = settings.size_prefix + SizeLabel(n);
  const size_t small = 4 << 10;
  const size_t cached = 64 << 10;
  const std::vector<Utf8Input> texts = {
      MakeUtf8Input("short/ascii", "UTF-8 ASCII 16 B", true, AsciiText(16)),
      MakeUtf8Input("utf8/ascii-256", "UTF-8 ASCII 256 B", true, AsciiText(256)),
      MakeUtf8Input("utf8/ascii-small", "UTF-8 ASCII, " + SizeLabel(small), false,
                    AsciiText(small)),
      MakeUtf8Input("utf8/ascii-cached", "UTF-8 ASCII, " + SizeLabel(cached), false,
                    AsciiText(cached)),
      MakeUtf8Input("utf8/ascii", "UTF-8 ASCII, " + size, false, AsciiText(n)),
      MakeUtf8Input("utf8/latin", "UTF-8 Latin 10% 2-byte, " + size, false, LatinText(n)),
      MakeUtf8Input("utf8/cyrillic", "UTF-8 Cyrillic, " + size, false, CyrillicText(n)),
      MakeUtf8Input("utf8/cjk", "UTF-8 CJK, " + size, false, CjkText(n)),
      MakeUtf8Input("utf8/devanagari", "UTF-8 Devanagari, " + size, false, DevanagariText(n)),
      MakeUtf8Input("utf8/japanese", "UTF-8 Japanese and ASCII, " + size, false, JapaneseText(n)),
      MakeUtf8Input("utf8/emoji", "UTF-8 emoji-heavy, " + size, false, EmojiText(n)),
      MakeUtf8Input("path/ascii", "UTF-8 path 40 B, ASCII", true, kAsciiPath),
      MakeUtf8Input("path/accented", "UTF-8 path 40 B, one accent", true, kAccentedPath),
      MakeUtf8Input("short/cjk", "UTF-8 CJK 16 B, one ASCII", true, kShortCjk),
      MakeUtf8Input("short/cjk-64", "UTF-8 CJK 64 B", true, CjkText(64)),
  };
  std::vector<Utf8Input> paths;
  uint64_t path_bytes = 0;
  for (std::string& path : RealisticPaths()) {
    path_bytes += path.size();
    paths.push_back(MakeUtf8Input("path", "path", true, std::move(path)));
  }
  const auto text_of = [&texts](const std::string& key) -> const Utf8Input& {
    return *std::find_if(texts.begin(), texts.end(),
                         [&key](const Utf8Input& input) { return input.key == key; });
  };
  const Utf8Input& ascii_path = text_of("path/ascii");
  const Utf8Input& accented_path = text_of("path/accented");
  const std::vector<Utf32Input> code_points = {
      MakeUtf32Input("utf32/bmp", "UTF-32 BMP, " + size, BmpCodePoints(n / 4)),
      MakeUtf32Input("utf32/supplementary", "UTF-32 supplementary, " + size,
                     SupplementaryCodePoints(n / 4)),
  };
  struct HostCopy {
    const char* key;
    const char* label;
    TextEncoding encoding;
    const Utf8Input* path;
  };
  const HostCopy host_copies[] = {
      {"host/utf8", "host string copy, UTF-8 tag", kREALTextEncodingUTF8, &ascii_path},
      {"host/utf8-accented", "host string copy, UTF-8, accent", kREALTextEncodingUTF8,
       &accented_path},
      {"host/ascii", "host string copy, ASCII tag", kREALTextEncodingASCII, &ascii_path},
  };

  // Threads converting at once, up to this many, each its own input.
  constexpr int kMostThreads = 8;
  ThreadInputs thread_inputs;
  for (int t = 0; t < kMostThreads; ++t) thread_inputs.copies.push_back(text_of("utf8/latin"));
  const int thread_counts[] = {1, 2, 4, 8};

  // Complete before the first registration: the benchmarks keep pointers into it.
  std::vector<Row> rows;
  for (const Utf8Input& input : texts) {
    rows.push_back(
        {input.key, input.label, input.text.size(), input.per_call, {true, true, true, true}});
  }
  rows.push_back({"path/realistic",
                  "UTF-8 paths 20-260 B, ns a path",
                  path_bytes / paths.size(),
                  true,
                  {true, true, true, true}});
  for (const Utf32Input& input : code_points) {
    rows.push_back(
        {input.key, input.label, input.values.size() * 4, false, {true, true, false, false}});
  }
  for (const HostCopy& copy : host_copies) {
    rows.push_back(
        {copy.key, copy.label, copy.path->text.size(), true, {true, false, false, false}});
  }

  for (const ForcedKernel& forced : kForcedKernels) {
    const bool runs = ProcessorRuns(forced.kernel);
    for (Row& each : rows) each.has[forced.peer] = runs;
  }
  for (int threads : thread_counts) {
    rows.push_back({"threads/" + std::to_string(threads),
                    "UTF-8 Latin, " + size + ", " + std::to_string(threads) +
                        (threads == 1 ? " thread" : " threads"),
                    n,
                    false,
                    {true, false, false, false}});
  }

  const Row* row = rows.data();
  for (const Utf8Input& input : texts) {
    RegisterOurs(settings, *row, ConvertUtf8, &Utf8ToUtf16, &input);
    Register(settings, *row, kLlvm, ConvertUtf8, &LlvmUtf8ToUtf16, &input);
    Register(settings, *row, kIcu, ConvertUtf8, &IcuUtf8ToUtf16, &input);
    Register(settings, *row, kIconv, ConvertUtf8, &IconvUtf8ToUtf16, &input);
    ++row;
  }
  RegisterOurs(settings, *row, ConvertPaths, &Utf8ToUtf16, &paths);
  Register(settings, *row, kLlvm, ConvertPaths, &LlvmUtf8ToUtf16, &paths);
  Register(settings, *row, kIcu, ConvertPaths, &IcuUtf8ToUtf16, &paths);
  Register(settings, *row, kIconv, ConvertPaths, &IconvUtf8ToUtf16, &paths);
  ++row;
  for (const Utf32Input& input : code_points) {
    RegisterOurs(settings, *row, ConvertUtf32, &Utf32ToUtf16, &input);
    Register(settings, *row, kLlvm, ConvertUtf32, &LlvmUtf32ToUtf16, &input);
    ++row;
  }
  for (const HostCopy& copy : host_copies) {
    RegisterOurs(settings, *row, CopyHostString, copy.encoding, copy.path);
    ++row;
  }

  for (int threads : thread_counts) {
    const std::string name = row->key + "/" + PeerName(kOurs);
    benchmark::RegisterBenchmark(name.c_str(), ConvertUtf8OnThreads, &thread_inputs)
        ->Repetitions(settings.repetitions)
        ->ReportAggregatesOnly(true)
        ->MinTime(settings.min_seconds)
        ->UseRealTime()
        ->Threads(threads);
    ++row;
  }

  const char* kernel = TranscodeKernelName(TranscodeKernelInUse());
  std::printf("qel transcoder kernel: %s\n", kernel);
  MedianReporter reporter;
  reporter.Watch(&rows);
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  PrintSummary(rows, settings.repetitions, kernel);
  PrintThreadScaling(rows, std::thread::hardware_concurrency());
  return reporter.any_error() ? 1 : 0;
}

}  // namespace
}  // namespace qel::bench

int main(int argc, char** argv) { return qel::bench::Run(argc, argv); }
