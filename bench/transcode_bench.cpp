// qel_bench: our UTF-16 transcoders against LLVM's, ICU's and glibc's on the
// same inputs, ours on several threads at once, and our AVX2 kernel against our
// AVX-512 kernel, then a table of the medians. --tiny makes a one-second run.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "abi/text_encoding.h"
#include "inputs.h"
#include "paired.h"
#include "peers.h"
#include "platform/platform.h"
#include "sim_host.h"
#include "summary.h"
#include "support/in_process_host.h"
#include "text/folder_item_path.h"
#include "text/utf_transcode.h"

namespace qel::bench {
namespace {

// The figures of a full run. TakeOwnFlags swaps the whole struct for kTiny rather than changing
// single fields.
struct Settings {
  size_t text_bytes = size_t{1} << 20;
  int repetitions = 9;
  double min_seconds = 0.1;  // per repetition
  // Put before the size of the rows of `text_bytes`, which --tiny shrinks to that of a row of
  // fixed size, so that the two are told apart.
  const char* size_prefix = "";
  int kernel_rounds = 200;  // of a burst with each forced kernel
};

// Filled by position, so these values must follow the order of the fields of Settings. With 4096
// bytes SizeLabel gives "4 KiB", the same as for the fixed small row; the prefix makes the
// shrunken rows read "tiny 4 KiB".
constexpr Settings kTiny = {4096, 1, 1e-4, "tiny ", 5};

void PrintHelp() {
  std::printf("qel_bench [--tiny] [Google Benchmark flags]\n");
  std::printf(
      "  --tiny: %zu-byte inputs, one short repetition, %d rounds of the forced kernels\n\n",
      kTiny.text_bytes, kTiny.kernel_rounds);
  benchmark::PrintDefaultHelp();
}

// Takes our own flags out of argv, leaving Google Benchmark's.
Settings TakeOwnFlags(int* argc, char** argv) {
  Settings settings;
  // argv[0] is the program's name and stays where it is, so both indexes start at 1.
  int kept = 1;
  for (int i = 1; i < *argc; ++i) {
    if (std::strcmp(argv[i], "--tiny") == 0) {
      settings = kTiny;
    } else {
      // Compacts argv in place: `kept` is at most `i`, so no argument is overwritten before it has
      // been looked at.
      argv[kept++] = argv[i];
    }
  }
  *argc = kept;
  // Keeps argv ending in a null pointer, as C programs expect. Run copies this entry too, together
  // with the arguments.
  argv[kept] = nullptr;
  return settings;
}

// A multiple of 1 MiB is given in MiB, anything else in whole KiB rounded down: 1048576 gives "1
// MiB", 65536 gives "64 KiB", and 1536 would give "1 KiB". Sizes that are not multiples of 1024
// need a label written by hand, as the 16 B and 256 B rows have.
std::string SizeLabel(size_t bytes) {
  return bytes % (1 << 20) == 0 ? std::to_string(bytes >> 20) + " MiB"
                                : std::to_string(bytes >> 10) + " KiB";
}

const uint8_t* BytesOf(const std::string& text) {
  return reinterpret_cast<const uint8_t*>(text.data());
}

// The counts are compared first, so memcmp reads no further than the end of `expected`. The factor
// 2 turns units into bytes.
bool SameUnits(const uint16_t* units, uint64_t count, const std::vector<uint16_t>& expected) {
  return count == expected.size() && std::memcmp(units, expected.data(), count * 2) == 0;
}

std::vector<uint16_t> OursFromUtf8(const std::string& text) {
  // A unit for each byte is enough: sequences of one, two or three bytes give one unit, and those
  // of four bytes give two. The unit on top keeps the buffer from being empty when the text is.
  // The length goes over as 32 bits, so a text must stay below 4 GiB.
  std::vector<uint16_t> units(text.size() + 1);
  units.resize(Utf8ToUtf16(BytesOf(text), static_cast<uint32_t>(text.size()), units.data()));
  return units;
}

std::vector<uint16_t> OursFromUtf32(const std::vector<uint32_t>& values) {
  // A value above U+FFFF becomes a surrogate pair, U+1F600 for one giving D83D DE00, hence room
  // for two units a value.
  std::vector<uint16_t> units(2 * values.size() + 1);
  units.resize(Utf32ToUtf16(values.data(), values.size(), units.data()));
  return units;
}

using Utf8Converter = uint32_t (*)(const uint8_t*, uint32_t, uint16_t*);
using Utf32Converter = uint64_t (*)(const uint32_t*, uint64_t, uint16_t*);

// An input together with the output that each converter timed on it has to reproduce. The
// benchmarks hold pointers to these, so an input must stay in place until the last run is over.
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
  // Has to come before the return, which moves `text` away. The peers, and later the forced
  // kernels, are held to what our converter gives at this point.
  std::vector<uint16_t> expected = OursFromUtf8(text);
  return {std::move(key), std::move(label), per_call, std::move(text), std::move(expected)};
}

Utf32Input MakeUtf32Input(std::string key, std::string label, std::vector<uint32_t> values) {
  std::vector<uint16_t> expected = OursFromUtf32(values);
  return {std::move(key), std::move(label), std::move(values), std::move(expected)};
}

bool ConvertsAsExpected(Utf8Converter convert, const Utf8Input& input, uint16_t* target) {
  const auto length = static_cast<uint32_t>(input.text.size());
  // The conversion happens while the arguments are evaluated, so `target` is already filled when
  // SameUnits begins to compare.
  return SameUnits(target, convert(BytesOf(input.text), length, target), input.expected);
}

bool ConvertsAsExpected(Utf32Converter convert, const Utf32Input& input, uint16_t* target) {
  return SameUnits(target, convert(input.values.data(), input.values.size(), target),
                   input.expected);
}

// Stops at the first path that differs. The paths share one target, each overwriting the one
// before, so it must have room for the longest of them.
bool ConvertsAsExpected(Utf8Converter convert, const std::vector<Utf8Input>& paths,
                        uint16_t* target) {
  return std::all_of(paths.begin(), paths.end(), [convert, target](const Utf8Input& path) {
    return ConvertsAsExpected(convert, path, target);
  });
}

size_t LongestText(const std::vector<Utf8Input>& paths) {
  size_t longest = 0;
  for (const Utf8Input& path : paths) longest = std::max(longest, path.text.size());
  return longest;
}

void ConvertUtf8(benchmark::State& state, Utf8Converter convert, const Utf8Input* input) {
  const uint8_t* source = BytesOf(input->text);
  const auto length = static_cast<uint32_t>(input->text.size());
  std::vector<uint16_t> target(length + 1);
  // Checked once outside the timed loop, so that a converter with other output gets an error
  // instead of a time. The call also touches the source and the target before the clock starts.
  if (!ConvertsAsExpected(convert, *input, target.data())) {
    state.SkipWithError("output differs from qel::Utf8ToUtf16");
    return;
  }
  for (auto _ : state) {
    // The returned count and the units written are not used afterwards; these two calls keep the
    // compiler from dropping the conversion or its stores.
    benchmark::DoNotOptimize(convert(source, length, target.data()));
    benchmark::ClobberMemory();
  }
  // Counts the UTF-8 bytes read, not the UTF-16 bytes written, so that converters are compared on
  // the same amount of input.
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * length);
}

void ConvertUtf32(benchmark::State& state, Utf32Converter convert, const Utf32Input* input) {
  const uint32_t* source = input->values.data();
  const uint64_t count = input->values.size();
  std::vector<uint16_t> target(2 * count + 1);
  if (!ConvertsAsExpected(convert, *input, target.data())) {
    state.SkipWithError("output differs from qel::Utf32ToUtf16");
    return;
  }
  for (auto _ : state) {
    benchmark::DoNotOptimize(convert(source, count, target.data()));
    benchmark::ClobberMemory();
  }
  // Four bytes a value, the size of the source.
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * count * 4));
}

// One path a call, each of `paths` in turn; ns per call is ns per path.
void ConvertPaths(benchmark::State& state, Utf8Converter convert,
                  const std::vector<Utf8Input>* paths) {
  std::vector<uint16_t> target(LongestText(*paths) + 1);
  if (!ConvertsAsExpected(convert, *paths, target.data())) {
    state.SkipWithError("output differs from qel::Utf8ToUtf16 on a path");
    return;
  }
  // Indexing starts without a test for an empty list, so `paths` must hold at least one.
  size_t next = 0;
  uint64_t bytes = 0;
  for (auto _ : state) {
    const std::string& text = (*paths)[next].text;
    const auto length = static_cast<uint32_t>(text.size());
    benchmark::DoNotOptimize(convert(BytesOf(text), length, target.data()));
    benchmark::ClobberMemory();
    // Summed call by call because the paths differ in length; iterations times one length would be
    // wrong here.
    bytes += length;
    // Wraps by a comparison, which keeps a division out of the timed loop.
    next = next + 1 == paths->size() ? 0 : next + 1;
  }
  state.SetBytesProcessed(static_cast<int64_t>(bytes));
}

sim::HostConfig QuietHost() {
  sim::HostConfig config;
  config.record_calls = false;
  return config;
}

// A fresh simulated host that keeps no call log, holding one string of a path's text.
class HostCopyFixture {
 public:
  HostCopyFixture(TextEncoding encoding, const Utf8Input& path)
      : plugin_(QuietHost()), path_(path), string_(plugin_.host().NewString(path.text, encoding)) {}

  // One HostStringToUTF16Copy, as timed.
  void CopyOnce() const {
    void* copy = HostStringToUTF16Copy(string_);
    benchmark::DoNotOptimize(copy);
    // Freed within the timed call, so the time covers the copy and its release, and copies do not
    // pile up over the iterations.
    FreeZeroed(copy);
  }

  // Takes the fixture as an untyped context, the shape PairKernels' bursts have, as
  // ConvertUtf8Times does for plain conversions.
  static void Copies(void* fixture, uint64_t count) {
    const auto& self = *static_cast<const HostCopyFixture*>(fixture);
    for (uint64_t i = 0; i < count; ++i) self.CopyOnce();
  }

  // Whether a copy holds Utf8ToUtf16 of the path and the terminator.
  static bool CopiesAsExpected(void* fixture) {
    const auto& self = *static_cast<HostCopyFixture*>(fixture);
    void* copy = HostStringToUTF16Copy(self.string_);
    const auto* units = static_cast<const uint16_t*>(copy);
    const uint64_t count = self.path_.expected.size();
    // The copy comes without a length, so `count` is the expected one and the comparison covers
    // just the contents. The zero at units[count] is what shows that the text also ends there. The
    // null test comes first because the rest reads through the pointer.
    const bool same =
        units != nullptr && SameUnits(units, count, self.path_.expected) && units[count] == 0;
    FreeZeroed(copy);
    return same;
  }

  // Releases the string; what went wrong if the host's references then do not balance, or null.
  const char* Release() {
    sim::SimHost& host = plugin_.host();
    host.ReleaseString(string_);
    const bool balanced = host.LiveStrings() == 0 && host.faults().empty();
    return balanced ? nullptr : "the host string's references do not balance";
  }

 private:
  // Must stay ahead of string_: members are initialised in the order of their declaration, and the
  // string is made by this object's host.
  testing::InProcessHost plugin_;
  // A reference, so the path must outlive the fixture.
  const Utf8Input& path_;
  HostString string_;
};

// HostStringToUTF16Copy through a fresh simulated host.
void CopyHostString(benchmark::State& state, TextEncoding encoding, const Utf8Input* path) {
  HostCopyFixture fixture(encoding, *path);
  const bool same = HostCopyFixture::CopiesAsExpected(&fixture);
  if (same) {
    for (auto _ : state) fixture.CopyOnce();
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * path->text.size()));
  }
  // Reached whether or not the copy matched, so the string is released on both ways. A differing
  // copy is reported in preference to unbalanced references.
  const char* fault = fixture.Release();
  if (!same) {
    state.SkipWithError("the copy differs from qel::Utf8ToUtf16 of the path");
  } else if (fault != nullptr) {
    state.SkipWithError(fault);
  }
}

// The same conversion on `threads` threads at once, each its own copy of the input and its own
// target: Google Benchmark's time per iteration is then the wall time of one conversion's share.
struct ThreadInputs {
  std::vector<Utf8Input> copies;  // one a thread
};

void ConvertUtf8OnThreads(benchmark::State& state, const ThreadInputs* inputs) {
  // Thread indexes run from 0 to one less than the thread count, so there must be at least as many
  // copies as threads. The target needs no such array, being local to ConvertUtf8.
  const Utf8Input& input = inputs->copies[static_cast<size_t>(state.thread_index())];
  ConvertUtf8(state, &Utf8ToUtf16, &input);
}

// `args` are kept until the benchmarks run, long after this returns. Run passes pointers to its
// own locals, which live until after RunSpecifiedBenchmarks.
template <typename Body, typename... Args>
void Register(const Settings& settings, const Row& row, Peer peer, Body body, Args... args) {
  const std::string name = row.key + "/" + PeerName(peer);
  benchmark::RegisterBenchmark(name.c_str(), body, args...)
      ->Repetitions(settings.repetitions)
      ->ReportAggregatesOnly(true)
      ->MinTime(settings.min_seconds)
      ->UseRealTime();
}

// The AVX2 kernel against the AVX-512 kernel on one row, in alternating bursts.
PairedOutcome PairKernels(const RowCalls& calls, int rounds) {
  // AVX2 goes first, which makes first_ns its time and second_ns that of AVX-512;
  // PairKernelsOfRows relies on this order.
  return RunPaired(calls, TranscodeKernel::kAvx2, TranscodeKernel::kAvx512, rounds);
}

bool ProcessorRunsBoth() {
  const bool both = SetTranscodeKernelForTesting(TranscodeKernel::kAvx2) &&
                    SetTranscodeKernelForTesting(TranscodeKernel::kAvx512);
  // The probes above really switch the kernel. Without going back to detection, the benchmarks
  // would run on whichever kernel was forced last.
  SetTranscodeKernelForTesting(TranscodeKernel::kDetect);
  return both;
}

// What a row's bursts convert and where they write, for the bursts below.
template <typename Input>
struct KernelCall {
  // Not owned; the input must outlive the bursts.
  const Input* input;
  std::vector<uint16_t> target;
};

// The cast is unchecked: `Input` must be the type the context was built with, so a burst function
// and the context beside it in a RowCalls have to agree.
template <typename Input>
KernelCall<Input>& CallOf(void* context) {
  return *static_cast<KernelCall<Input>*>(context);
}

// The calls the rows' bodies make, `count` of them.
void ConvertUtf8Times(void* context, uint64_t count) {
  KernelCall<Utf8Input>& call = CallOf<Utf8Input>(context);
  const uint8_t* source = BytesOf(call.input->text);
  const auto length = static_cast<uint32_t>(call.input->text.size());
  for (uint64_t i = 0; i < count; ++i) {
    benchmark::DoNotOptimize(Utf8ToUtf16(source, length, call.target.data()));
    benchmark::ClobberMemory();
  }
}

void ConvertUtf32Times(void* context, uint64_t count) {
  KernelCall<Utf32Input>& call = CallOf<Utf32Input>(context);
  const uint32_t* source = call.input->values.data();
  const uint64_t values = call.input->values.size();
  for (uint64_t i = 0; i < count; ++i) {
    benchmark::DoNotOptimize(Utf32ToUtf16(source, values, call.target.data()));
    benchmark::ClobberMemory();
  }
}

// From the first path each time, so that both kernels convert the same ones.
void ConvertPathsTimes(void* context, uint64_t count) {
  KernelCall<std::vector<Utf8Input>>& call = CallOf<std::vector<Utf8Input>>(context);
  const std::vector<Utf8Input>& paths = *call.input;
  size_t next = 0;
  for (uint64_t i = 0; i < count; ++i) {
    const std::string& text = paths[next].text;
    benchmark::DoNotOptimize(
        Utf8ToUtf16(BytesOf(text), static_cast<uint32_t>(text.size()), call.target.data()));
    benchmark::ClobberMemory();
    // With three paths and a count of 5 the order is 0, 1, 2, 0, 1. A count below the number of
    // paths leaves the later ones out, for both kernels alike.
    next = next + 1 == paths.size() ? 0 : next + 1;
  }
}

// Makes the converter part of the type, so that the check is a plain function taking just the
// context. `Input` selects the overload of ConvertsAsExpected: a single text, UTF-32 values or the
// whole list of paths.
template <typename Input, auto kConverter>
bool KernelConvertsAsExpected(void* context) {
  KernelCall<Input>& call = CallOf<Input>(context);
  return ConvertsAsExpected(kConverter, *call.input, call.target.data());
}

PairedOutcome PairUtf8(const Utf8Input& input, int rounds) {
  // The context is a local, so its address is good just until this returns.
  KernelCall<Utf8Input> call{&input, std::vector<uint16_t>(input.text.size() + 1)};
  return PairKernels({&call, ConvertUtf8Times, KernelConvertsAsExpected<Utf8Input, &Utf8ToUtf16>},
                     rounds);
}

PairedOutcome PairUtf32(const Utf32Input& input, int rounds) {
  KernelCall<Utf32Input> call{&input, std::vector<uint16_t>(2 * input.values.size() + 1)};
  return PairKernels(
      {&call, ConvertUtf32Times, KernelConvertsAsExpected<Utf32Input, &Utf32ToUtf16>}, rounds);
}

PairedOutcome PairPaths(const std::vector<Utf8Input>& paths, int rounds) {
  KernelCall<std::vector<Utf8Input>> call{&paths, std::vector<uint16_t>(LongestText(paths) + 1)};
  return PairKernels(
      {&call, ConvertPathsTimes, KernelConvertsAsExpected<std::vector<Utf8Input>, &Utf8ToUtf16>},
      rounds);
}

PairedOutcome PairHostCopy(TextEncoding encoding, const Utf8Input& path, int rounds) {
  HostCopyFixture fixture(encoding, path);
  PairedOutcome outcome =
      PairKernels({&fixture, HostCopyFixture::Copies, HostCopyFixture::CopiesAsExpected}, rounds);
  const char* fault = fixture.Release();
  // An error from the pairing itself is kept; the reference fault is reported when there is no
  // other.
  if (outcome.error.empty() && fault != nullptr) outcome.error = fault;
  return outcome;
}

// Times the kernels of each row whose "ours" ran, which --benchmark_filter chooses; false after
// reporting a row that went wrong.
bool PairKernelsOfRows(std::vector<Row>* rows,
                       const std::vector<std::function<PairedOutcome(int)>>& pairings, int rounds) {
  bool all_well = true;
  for (size_t i = 0; i < pairings.size(); ++i) {
    // A pairing and its row share an index, so `pairings` may not be longer than `rows`.
    Row& row = (*rows)[i];
    // Three kinds of row are passed over: those without a pairing, such as the thread rows, where
    // calling the empty function would throw; those on a processor lacking one of the kernels; and
    // those without a positive median for "ours", as when the filter left them out.
    if (!pairings[i] || !row.has[kAvx512Kernel] || row.median_ns[kOurs] <= 0) continue;
    const PairedOutcome outcome = pairings[i](rounds);
    if (!outcome.error.empty()) {
      // Pushes out the buffered output first, so that the message appears after what was printed
      // before it.
      std::fflush(stdout);
      std::fprintf(stderr, "qel_bench: %s: %s\n", row.key.c_str(), outcome.error.c_str());
      all_well = false;
      // The failed row gets no kernel times, and the remaining rows are still timed.
      continue;
    }
    row.median_ns[kAvx2Kernel] = outcome.first_ns;
    row.median_ns[kAvx512Kernel] = outcome.second_ns;
    row.kernel_ratio = outcome.ratio;
  }
  return all_well;
}

int Run(int argc, char** argv) {
  const Settings settings = TakeOwnFlags(&argc, argv);
  // Repetitions run in a random order by default, so that a slow spell of a shared machine falls
  // on every row alike rather than on one; a later flag can turn it off.
  static char interleave[] = "--benchmark_enable_random_interleaving=true";
  // The range takes in the null pointer that ends argv. With one argument, argc is 2, and after
  // the insertion `args` holds the program, the interleaving flag, the argument and the null:
  // `count` is 3 and args[3] is null. The flag goes ahead of the user's so that theirs, read
  // later, prevails.
  std::vector<char*> args(argv, argv + argc + 1);
  args.insert(args.begin() + 1, interleave);
  int count = argc + 1;
  benchmark::Initialize(&count, args.data(), PrintHelp);
  // Initialize has taken out the flags it knows and lowered `count`; what is left besides the
  // program's name is a mistake, and ends the run before inputs are built.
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
  // The order here is the order of the rows and of the registrations below. Pointers and
  // references to the elements are handed out, so the vector must not change from here on.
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
    // Added before the next statement moves the string away.
    path_bytes += path.size();
    paths.push_back(MakeUtf8Input("path", "path", true, std::move(path)));
  }
  // The key must be that of an entry in `texts`, since the iterator is dereferenced as found. The
  // return type is spelled out to give the element itself; a deduced one would give a copy.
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
  // Copies the text and its expected units, so threads do not read the same memory.
  for (int t = 0; t < kMostThreads; ++t) thread_inputs.copies.push_back(text_of("utf8/latin"));
  // No count may exceed kMostThreads, as ConvertUtf8OnThreads indexes the copies by thread.
  const int thread_counts[] = {1, 2, 4, 8};

  // Complete before the first registration: the benchmarks keep pointers into it.
  std::vector<Row> rows;
  for (const Utf8Input& input : texts) {
    // The four flags follow the order ours, LLVM, ICU, iconv, and must agree with the peers
    // registered for the row further down.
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

  const bool both_kernels = ProcessorRunsBoth();
  // Done before the thread rows are added, so those stay without kernel columns, having no pairing
  // to fill them.
  for (Row& each : rows) each.has[kAvx2Kernel] = each.has[kAvx512Kernel] = both_kernels;
  for (int threads : thread_counts) {
    rows.push_back({"threads/" + std::to_string(threads),
                    "UTF-8 Latin, " + size + ", " + std::to_string(threads) +
                        (threads == 1 ? " thread" : " threads"),
                    n,
                    false,
                    {true, false, false, false}});
  }

  // By row: how its kernels are timed against each other, after Google Benchmark's runs.
  std::vector<std::function<PairedOutcome(int)>> pairings(rows.size());
  const auto pair_kernels = [&rows, &pairings](const Row* row,
                                               std::function<PairedOutcome(int)> pairing) {
    // The index is the distance from the first row, so `row` must point into `rows`, which may no
    // longer grow once these pointers are in use.
    pairings[static_cast<size_t>(row - rows.data())] = std::move(pairing);
  };
  // Walks the rows in the order they were added, one step for each: the 15 texts are rows 0 to 14,
  // the realistic paths 15, UTF-32 16 and 17, the host copies 18 to 20, the thread counts 21 to
  // 24. A row added above without its step here would shift the later ones onto the wrong keys.
  const Row* row = rows.data();
  for (const Utf8Input& input : texts) {
    Register(settings, *row, kOurs, ConvertUtf8, &Utf8ToUtf16, &input);
    // Capturing `input` by reference binds to the element of `texts`, not to the loop's variable,
    // so the pairing can still be called after the loop has ended.
    pair_kernels(row, [&input](int rounds) { return PairUtf8(input, rounds); });
    Register(settings, *row, kLlvm, ConvertUtf8, &LlvmUtf8ToUtf16, &input);
    Register(settings, *row, kIcu, ConvertUtf8, &IcuUtf8ToUtf16, &input);
    Register(settings, *row, kIconv, ConvertUtf8, &IconvUtf8ToUtf16, &input);
    ++row;
  }
  Register(settings, *row, kOurs, ConvertPaths, &Utf8ToUtf16, &paths);
  pair_kernels(row, [&paths](int rounds) { return PairPaths(paths, rounds); });
  Register(settings, *row, kLlvm, ConvertPaths, &LlvmUtf8ToUtf16, &paths);
  Register(settings, *row, kIcu, ConvertPaths, &IcuUtf8ToUtf16, &paths);
  Register(settings, *row, kIconv, ConvertPaths, &IconvUtf8ToUtf16, &paths);
  ++row;
  for (const Utf32Input& input : code_points) {
    Register(settings, *row, kOurs, ConvertUtf32, &Utf32ToUtf16, &input);
    pair_kernels(row, [&input](int rounds) { return PairUtf32(input, rounds); });
    Register(settings, *row, kLlvm, ConvertUtf32, &LlvmUtf32ToUtf16, &input);
    ++row;
  }
  for (const HostCopy& copy : host_copies) {
    Register(settings, *row, kOurs, CopyHostString, copy.encoding, copy.path);
    pair_kernels(row,
                 [copy](int rounds) { return PairHostCopy(copy.encoding, *copy.path, rounds); });
    ++row;
  }

  for (int threads : thread_counts) {
    const std::string name = row->key + "/" + PeerName(kOurs);
    // Written out rather than passed through Register, which sets no thread count.
    benchmark::RegisterBenchmark(name.c_str(), ConvertUtf8OnThreads, &thread_inputs)
        ->Repetitions(settings.repetitions)
        ->ReportAggregatesOnly(true)
        ->MinTime(settings.min_seconds)
        ->UseRealTime()
        ->Threads(threads);
    ++row;
  }

  // Asked before kernels are forced in the pairings, so the summary names the one the transcoders
  // chose for the benchmarks.
  const char* kernel = TranscodeKernelName(TranscodeKernelInUse());
  std::printf("qel transcoder kernel: %s\n", kernel);
  MedianReporter reporter;
  // Has to precede the runs: the medians that PairKernelsOfRows tests are gathered during them.
  reporter.Watch(&rows);
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  if (both_kernels) {
    std::printf("\nTiming the AVX2 and AVX-512 kernels in %d rounds of alternating bursts\n",
                settings.kernel_rounds);
  }
  // Comes after the runs because it needs their medians. Without both kernels it passes over the
  // rows and returns true.
  const bool kernels_well = PairKernelsOfRows(&rows, pairings, settings.kernel_rounds);
  PrintSummary(rows, settings.repetitions, settings.kernel_rounds, kernel);
  PrintThreadScaling(rows, std::thread::hardware_concurrency());
  // An error in a benchmark or a pairing makes the exit status 1, but the tables have been printed
  // by then.
  return reporter.any_error() || !kernels_well ? 1 : 0;
}

}  // namespace
}  // namespace qel::bench

int main(int argc, char** argv) { return qel::bench::Run(argc, argv); }
