// Every transcoder kernel against a plain model of the rules, unit for unit.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "diagnostics/debug_log.h"
#include "support/file_bytes.h"
#include "support/in_process_plugin.h"
#include "support/sentinel_target.h"
#include "support/utf8_edge_cases.h"
#include "support/utf_model.h"
#include "text/kernels_of_this_build.h"
#include "text/processor_features.h"
#include "text/utf_transcode.h"

namespace qel {
namespace {

using testing::InProcessPlugin;
using testing::Utf8EdgeCase;
using Bytes = std::vector<uint8_t>;
using Units = std::vector<uint16_t>;
using testing::kSentinel;

// Comparison with the model.

std::string Hex(const Bytes& bytes) {
  std::ostringstream text;
  text << bytes.size() << " bytes:" << std::hex;
  for (size_t i = 0; i < bytes.size() && i < 80; ++i) text << ' ' << int{bytes[i]};
  if (bytes.size() > 80) text << " ...";
  return text.str();
}

// The model's units, the terminator, then the sentinels it found, to fill `room`.
Units ExpectedTarget(const Units& units, size_t room) {
  Units target(room, kSentinel);
  std::copy(units.begin(), units.end(), target.begin());
  target[units.size()] = 0;
  return target;
}

::testing::AssertionResult SameTargets(const Units& expected, const Units& actual) {
  for (size_t i = 0; i < expected.size(); ++i) {
    if (expected[i] != actual[i]) {
      return ::testing::AssertionFailure() << "unit " << i << " is " << std::hex << actual[i]
                                           << ", the model has " << expected[i];
    }
  }
  return ::testing::AssertionSuccess();
}

// Converts an exactly sized copy of `input` into exactly length + 1 units of
// sentinels, so that the sanitizer build sees any access past either.
::testing::AssertionResult Utf8MatchesModel(const Bytes& input, sim::SimHost& host) {
  const testing::Utf8Reading model = testing::ReadUtf8(input.data(), input.size());
  const auto source = std::make_unique<uint8_t[]>(input.size());
  std::copy(input.begin(), input.end(), source.get());
  auto target = std::make_unique<uint16_t[]>(input.size() + 1);
  std::fill(target.get(), target.get() + input.size() + 1, kSentinel);
  host.ClearDebugLines();
  const uint32_t count =
      Utf8ToUtf16(source.get(), static_cast<uint32_t>(input.size()), target.get());

  if (count != model.units.size()) {
    return ::testing::AssertionFailure()
           << Hex(input) << "\ncount " << count << ", the model has " << model.units.size();
  }
  const ::testing::AssertionResult units =
      SameTargets(ExpectedTarget(model.units, input.size() + 1),
                  Units(target.get(), target.get() + input.size() + 1));
  if (!units) return ::testing::AssertionFailure() << Hex(input) << '\n' << units.message();
  std::vector<std::string> lines;
  if (model.stop.has_value()) {
    lines.push_back("KVX Debug: Illegal UTF-8 sequence! " + std::to_string(*model.stop));
  }
  if (host.debug_lines() != lines) {
    return ::testing::AssertionFailure()
           << Hex(input) << "\ndebug line " << ::testing::PrintToString(host.debug_lines())
           << ", the model has " << ::testing::PrintToString(lines);
  }
  return ::testing::AssertionSuccess();
}

::testing::AssertionResult Utf32MatchesModel(const std::vector<uint32_t>& input) {
  const Units model = testing::Utf32AsUtf16(input.data(), input.size());
  const size_t room = 2 * input.size() + 1;
  const auto source = std::make_unique<uint32_t[]>(input.size());
  std::copy(input.begin(), input.end(), source.get());
  auto target = std::make_unique<uint16_t[]>(room);
  std::fill(target.get(), target.get() + room, kSentinel);
  const uint64_t count = Utf32ToUtf16(source.get(), input.size(), target.get());
  std::ostringstream values;
  values << input.size() << " values:" << std::hex;
  for (size_t i = 0; i < input.size() && i < 40; ++i) values << ' ' << input[i];
  if (count != model.size()) {
    return ::testing::AssertionFailure()
           << values.str() << "\ncount " << count << ", the model has " << model.size();
  }
  const ::testing::AssertionResult units =
      SameTargets(ExpectedTarget(model, room), Units(target.get(), target.get() + room));
  if (!units) return ::testing::AssertionFailure() << values.str() << '\n' << units.message();
  return ::testing::AssertionSuccess();
}

// Inputs.

enum class Filler { kAscii, kTwoByte, kThreeByte, kFourByte };

// Exactly `size` bytes of well-formed text, mostly of the kind asked for, topped up with ASCII.
Bytes Fill(Filler kind, size_t size) {
  const uint32_t sample[] = {'a', 0x0436, 0x4E2D, 0x1F600};
  const size_t width = static_cast<size_t>(kind) + 1;
  Bytes bytes;
  for (size_t i = 0; i < size % width; ++i) bytes.push_back(static_cast<uint8_t>('a' + i));
  for (size_t i = 0; i < size / width; ++i) {
    testing::AppendUtf8(sample[static_cast<size_t>(kind)] + static_cast<uint32_t>(i % 7), bytes);
  }
  return bytes;
}

// Text of every length of sequence, with ASCII runs of many lengths in between.
Bytes MixedText() {
  const uint32_t pieces[] = {0x00E9, 0x4E2D, 0x1F600, 0x0416,  0x3002, 0xFF0C, 0x10FFFF, 0x0080,
                             0x07FF, 0x0800, 0xFFFF,  0x10000, 0xD7FF, 0xE000, 0x00FF,   0x0100};
  Bytes bytes;
  for (size_t i = 0; i < 48; ++i) {
    for (size_t run = 0; run < (i * 7) % 19; ++run)
      bytes.push_back(static_cast<uint8_t>('A' + run));
    for (size_t repeat = 0; repeat <= i % 5; ++repeat) testing::AppendUtf8(pieces[i % 16], bytes);
  }
  return bytes;
}

// The inputs that spoil a text when put in at any place.
// clang-format off
const Bytes kPlantedFaults[] = {
    {0x80}, {0xBF}, {0xC0}, {0xC1}, {0xC2}, {0xE2, 0x82}, {0xF0, 0x9F, 0x98}, {0xF5}, {0xFF},
    {0xED, 0xA0, 0x80}, {0xE0, 0x80, 0x80}, {0xF0, 0x80, 0x80, 0x80}, {0xF4, 0x90, 0x80, 0x80},
    {0xC0, 0xAF}, {0xEF, 0xBB, 0xBF}, {0xEF, 0xBF, 0xBE}, {0x00},
};
// clang-format on

// Each test runs on one kernel, skipped where the processor lacks it.
class TranscodeEqualityTest
    : public testing::InProcessPluginTest<::testing::TestWithParam<TranscodeKernel>> {
 protected:
  void SetUp() override {
    if (!SetTranscodeKernelForTesting(GetParam())) GTEST_SKIP() << "not on this processor";
    SetDebugging(1);
  }
  void TearDown() override { SetTranscodeKernelForTesting(TranscodeKernel::kDetect); }

  ::testing::AssertionResult Utf8Matches(const Bytes& input) {
    return Utf8MatchesModel(input, host());
  }
};

TEST_P(TranscodeEqualityTest, Utf8EdgeCases) {
  for (const Utf8EdgeCase& row : testing::Utf8EdgeCases()) {
    EXPECT_TRUE(Utf8Matches(row.bytes)) << row.name;
  }
}

// The fast paths must stop at exactly the right byte whatever the block alignment.
TEST_P(TranscodeEqualityTest, Utf8EdgeCasesAtEveryPlaceInRuns) {
  for (Filler kind : {Filler::kAscii, Filler::kTwoByte, Filler::kThreeByte, Filler::kFourByte}) {
    for (const Utf8EdgeCase& row : testing::Utf8EdgeCases()) {
      for (size_t before = 0; before <= 33; ++before) {
        for (size_t after = 0; after <= 33; ++after) {
          Bytes input = Fill(kind, before);
          input.insert(input.end(), row.bytes.begin(), row.bytes.end());
          const Bytes tail = Fill(kind, after);
          input.insert(input.end(), tail.begin(), tail.end());
          ASSERT_TRUE(Utf8Matches(input))
              << row.name << " after " << before << " and before " << after << " filler bytes";
        }
      }
    }
  }
}

TEST_P(TranscodeEqualityTest, Utf8FaultsPlantedAtEveryPosition) {
  // The ASCII is long enough for the widest blocks and the move to a cache line before them. A
  // long run of three-byte sequences, then mixed text: a kernel may hand such runs on in
  // stretches, and come back.
  Bytes run_then_mixed = Fill(Filler::kThreeByte, 330);
  const Bytes mixed = MixedText();
  run_then_mixed.insert(run_then_mixed.end(), mixed.begin(), mixed.end());
  const Bytes texts[] = {MixedText(),
                         Fill(Filler::kTwoByte, 130),
                         Fill(Filler::kThreeByte, 130),
                         Fill(Filler::kFourByte, 130),
                         Fill(Filler::kAscii, 700),
                         run_then_mixed};
  for (const Bytes& text : texts) {
    ASSERT_TRUE(Utf8Matches(text));
    for (size_t at = 0; at <= text.size(); ++at) {
      ASSERT_TRUE(Utf8Matches(Bytes(text.begin(), text.begin() + static_cast<ptrdiff_t>(at))))
          << "cut at " << at;
      for (const Bytes& fault : kPlantedFaults) {
        Bytes inserted = text;
        inserted.insert(inserted.begin() + static_cast<ptrdiff_t>(at), fault.begin(), fault.end());
        ASSERT_TRUE(Utf8Matches(inserted)) << "put in at " << at;
        if (at == text.size()) continue;
        Bytes replaced = text;
        replaced[at] = fault[0];
        ASSERT_TRUE(Utf8Matches(replaced)) << "byte " << at << " replaced";
      }
    }
  }
}

// Four-byte sequences put in at every place of longer texts, so that one stands across every pair
// of 64-byte windows: one, two in a row, and one with a continuation byte too many; in the middle
// of a sequence each is a fault.
TEST_P(TranscodeEqualityTest, Utf8FourByteSequencesAtEveryPlaceInLongTexts) {
  const Bytes pieces[] = {{0xF0, 0x9F, 0x98, 0x80},
                          {0xF0, 0x9F, 0x98, 0x80, 0xF4, 0x8F, 0xBF, 0xBF},
                          {0xF0, 0x9F, 0x98, 0x80, 0x80}};
  for (Filler kind : {Filler::kAscii, Filler::kTwoByte, Filler::kThreeByte, Filler::kFourByte}) {
    const Bytes text = Fill(kind, 200);
    for (size_t at = 0; at <= text.size(); ++at) {
      for (const Bytes& piece : pieces) {
        Bytes inserted = text;
        inserted.insert(inserted.begin() + static_cast<ptrdiff_t>(at), piece.begin(), piece.end());
        ASSERT_TRUE(Utf8Matches(inserted)) << piece.size() << " bytes put in at " << at;
      }
    }
  }
}

// A kernel may hand a long run of three-byte sequences on in stretches of some KiB and come back:
// faults planted where such a run starts, around 8 KiB on, where it ends and in the text after it.
TEST_P(TranscodeEqualityTest, Utf8FaultsPlantedAlongALongRunOfThreeByteSequences) {
  constexpr size_t kRunStart = 40;
  constexpr size_t kRunBytes = 20000;
  Bytes text = Fill(Filler::kAscii, kRunStart);
  const Bytes run = Fill(Filler::kThreeByte, kRunBytes);
  text.insert(text.end(), run.begin(), run.end());
  const Bytes mixed = MixedText();
  text.insert(text.end(), mixed.begin(), mixed.end());
  ASSERT_TRUE(Utf8Matches(text));
  const Bytes faults[] = {{0x80}, {0xE2, 0x82}, {0xEF, 0xBB, 0xBF}, {0xF0, 0x9F, 0x98}};
  const size_t bands[][2] = {{0, kRunStart + 400},
                             {kRunStart + 8192 - 300, kRunStart + 8192 + 300},
                             {kRunStart + kRunBytes - 300, text.size()}};
  for (const auto& band : bands) {
    // A step prime to 3 and to 64 falls on every place within a sequence and a window in turn.
    for (size_t at = band[0]; at < band[1]; at += 7) {
      for (const Bytes& fault : faults) {
        Bytes inserted = text;
        inserted.insert(inserted.begin() + static_cast<ptrdiff_t>(at), fault.begin(), fault.end());
        ASSERT_TRUE(Utf8Matches(inserted)) << "put in at " << at;
        Bytes replaced = text;
        replaced[at] = fault[0];
        ASSERT_TRUE(Utf8Matches(replaced)) << "byte " << at << " replaced";
      }
    }
  }
}

// A kernel may move its stores to the start of a cache line, by how far the target stands from
// one: each text into a target at every unit's place within a line, sentinels on both sides.
TEST_P(TranscodeEqualityTest, Utf8IntoTargetsAtEveryPlaceInACacheLine) {
  Bytes ascii_mixed_ascii = Fill(Filler::kAscii, 150);
  for (Filler kind : {Filler::kTwoByte, Filler::kThreeByte, Filler::kAscii}) {
    const Bytes run = Fill(kind, 70);
    ascii_mixed_ascii.insert(ascii_mixed_ascii.end(), run.begin(), run.end());
  }
  const Bytes texts[] = {Fill(Filler::kAscii, 65),
                         Fill(Filler::kAscii, 100),
                         Fill(Filler::kAscii, 128),
                         Fill(Filler::kAscii, 129),
                         Fill(Filler::kAscii, 700),
                         ascii_mixed_ascii,
                         MixedText()};
  constexpr size_t kLineUnits = 32;
  for (const Bytes& text : texts) {
    const testing::Utf8Reading model = testing::ReadUtf8(text.data(), text.size());
    for (size_t place = 0; place < kLineUnits; ++place) {
      // Room for a line's worth of places before the target and a guard after it.
      std::vector<uint16_t> buffer(2 * kLineUnits + text.size() + 1 + testing::kGuardUnits,
                                   kSentinel);
      const size_t misplaced = reinterpret_cast<uintptr_t>(buffer.data()) / 2 % kLineUnits;
      const size_t start = kLineUnits - misplaced + place;
      const uint32_t count =
          Utf8ToUtf16(text.data(), static_cast<uint32_t>(text.size()), buffer.data() + start);
      std::vector<uint16_t> expected(buffer.size(), kSentinel);
      std::copy(model.units.begin(), model.units.end(), expected.begin() + start);
      expected[start + model.units.size()] = 0;
      ASSERT_EQ(count, model.units.size()) << Hex(text) << "\nat unit " << place << " of a line";
      ASSERT_EQ(buffer, expected) << Hex(text) << "\nat unit " << place << " of a line";
    }
  }
}

// Texts of up to 64 bytes take their own paths by how many bytes are not ASCII
// and where they stand: two sequences, either of them flawed, at every pair of places.
TEST_P(TranscodeEqualityTest, Utf8TwoSequencesAtEveryPairOfPlacesInShortAscii) {
  // clang-format off
  const Bytes pieces[] = {
      {0xC3, 0xB1}, {0xC2, 0x80}, {0xDF, 0xBF}, {0xC1, 0xBF}, {0xC3, 0x41}, {0xC3, 0xC3},
      {0xC3}, {0xB1}, {0xE2, 0x82, 0xAC}, {0xEF, 0xBB, 0xBF},
  };
  // clang-format on
  for (size_t size : {15, 16, 31, 38, 47, 62}) {
    const Bytes ascii = Fill(Filler::kAscii, size);
    for (const Bytes& first : pieces) {
      for (const Bytes& second : pieces) {
        for (size_t p = 0; p <= size; ++p) {
          for (size_t q = p; q <= size; ++q) {
            Bytes input(ascii.begin(), ascii.begin() + static_cast<ptrdiff_t>(p));
            input.insert(input.end(), first.begin(), first.end());
            input.insert(input.end(), ascii.begin() + static_cast<ptrdiff_t>(p),
                         ascii.begin() + static_cast<ptrdiff_t>(q));
            input.insert(input.end(), second.begin(), second.end());
            input.insert(input.end(), ascii.begin() + static_cast<ptrdiff_t>(q), ascii.end());
            ASSERT_TRUE(Utf8Matches(input)) << "at " << p << " and " << q << " of " << size;
          }
        }
      }
    }
  }
}

TEST_P(TranscodeEqualityTest, Utf8KuhnStressTest) {
  const std::string path = std::string(QEL_SHARED_DATA_DIR) + "/UTF-8-test.txt";
  const std::optional<std::string> bytes = testing::FileBytes(path);
  ASSERT_TRUE(bytes.has_value()) << "cannot read " << path;
  const Bytes file(bytes->begin(), bytes->end());
  EXPECT_TRUE(Utf8Matches(file)) << "the whole file";
  size_t line_start = 0;
  for (size_t i = 0; i <= file.size(); ++i) {
    if (i < file.size() && file[i] != '\n') continue;
    const auto first = file.begin() + static_cast<ptrdiff_t>(line_start);
    EXPECT_TRUE(Utf8Matches(Bytes(first, file.begin() + static_cast<ptrdiff_t>(i))))
        << "line from byte " << line_start;
    line_start = i + 1;
  }
}

TEST_P(TranscodeEqualityTest, Utf8EveryScalarValue) {
  Bytes text;
  for (uint32_t v = 0; v <= 0x10FFFF; ++v) {
    if (v < 0xD800 || v > 0xDFFF) testing::AppendUtf8(v, text);
  }
  EXPECT_TRUE(Utf8Matches(text));
}

// The same numbers on every run and system. The low bits of such a generator repeat soonest:
// each draw drops `dropped_bits` of them.
class PseudoRandom {
 public:
  PseudoRandom(uint32_t seed, int dropped_bits) : state_(seed), dropped_bits_(dropped_bits) {}
  uint32_t operator()() {
    state_ = state_ * 1103515245 + 12345;
    return state_ >> dropped_bits_;
  }

 private:
  uint32_t state_;
  int dropped_bits_;
};

// Well-formed text mostly, with a byte now and then that may spoil it.
TEST_P(TranscodeEqualityTest, Utf8PseudoRandomTexts) {
  PseudoRandom next(12345, 8);
  const uint32_t plane_ends[] = {0x80, 0x800, 0x10000, 0x110000};
  for (int text = 0; text < 3000; ++text) {
    Bytes bytes;
    const uint32_t pieces = next() % 80;
    const uint32_t mix = next();  // which lengths of sequence this text uses
    for (uint32_t i = 0; i < pieces; ++i) {
      const uint32_t roll = next();
      if (roll % 97 == 0) {
        bytes.push_back(static_cast<uint8_t>(next()));
        continue;
      }
      const uint32_t end = plane_ends[(mix >> (2 * (roll % 4))) % 4];
      const uint32_t v = next() % end;
      if (v >= 0xD800 && v <= 0xDFFF) continue;
      testing::AppendUtf8(v, bytes);
    }
    ASSERT_TRUE(Utf8Matches(bytes)) << "text " << text;
  }
}

TEST_P(TranscodeEqualityTest, Utf32SpecialValuesAtEveryPlaceInRuns) {
  const uint32_t specials[] = {0x0000,   0x0041,   0x7FFF,     0x8000,     0x8001,     0xD7FF,
                               0xD800,   0xDBFF,   0xDC00,     0xDFFF,     0xE000,     0xFEFF,
                               0xFFFE,   0xFFFF,   0x10000,    0x1D800,    0x1F600,    0x10FFFF,
                               0x110000, 0x1FFFFF, 0x7FFFFFFF, 0x80000000, 0xFFFFD800, 0xFFFFFFFF};
  const uint32_t runs[] = {0x0061, 0x4E2D, 0x1F600};  // BMP low and high, supplementary
  for (uint32_t run : runs) {
    for (uint32_t special : specials) {
      for (size_t before = 0; before <= 17; ++before) {
        for (size_t after = 0; after <= 17; ++after) {
          std::vector<uint32_t> input(before + 1 + after, run);
          input[before] = special;
          ASSERT_TRUE(Utf32MatchesModel(input));
        }
      }
    }
  }
}

TEST_P(TranscodeEqualityTest, Utf32EveryValueAndMore) {
  std::vector<uint32_t> input;
  for (uint32_t v = 0; v <= 0x10FFFF; ++v) input.push_back(v);
  for (uint32_t v = 0x110000; v != 0; v += 0x10000) input.push_back(v);
  EXPECT_TRUE(Utf32MatchesModel(input));
}

TEST_P(TranscodeEqualityTest, Utf32PseudoRandomMixes) {
  PseudoRandom next(777, 4);
  const uint32_t ceilings[] = {0xD800, 0x10000, 0x110000, 0x200000};
  for (int text = 0; text < 3000; ++text) {
    std::vector<uint32_t> input(next() % 40);
    const uint32_t ceiling = ceilings[next() % 4];
    for (uint32_t& v : input) v = next() % ceiling;
    ASSERT_TRUE(Utf32MatchesModel(input)) << "text " << text;
  }
}

TEST_P(TranscodeEqualityTest, WidenAsciiZeroExtendsEveryByteAndWritesNoFurther) {
  Bytes bytes(1100);
  for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<uint8_t>(i * 7);
  std::vector<size_t> counts(71);
  for (size_t count = 0; count < counts.size(); ++count) counts[count] = count;
  // Around the long loop's blocks, and long enough to move to a cache line first.
  counts.insert(counts.end(), {127, 128, 129, 255, 257, 511, 512, 513, 1000});
  for (size_t offset = 0; offset < 16; ++offset) {
    for (size_t count : counts) {
      // Units skipped at the front of the target move its start against the cache lines.
      for (size_t skip : {0, 3, 8, 21}) {
        Units units = testing::SentinelTarget(skip + count);
        WidenAscii(bytes.data() + offset, count, units.data() + skip);
        Units expected = testing::SentinelTarget(skip + count);
        for (size_t i = 0; i < count; ++i) expected[skip + i] = bytes[offset + i];
        ASSERT_EQ(units, expected)
            << "offset " << offset << ", count " << count << ", skip " << skip;
      }
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Kernels, TranscodeEqualityTest,
                         ::testing::ValuesIn(testing::KernelsOfThisBuild()),
                         testing::KernelTestName);

// The model and the hand-written table agree, so that neither is wrong alike with the kernels.
TEST(Utf8ModelTest, ReadsEveryEdgeCaseAsTheTableSays) {
  for (const Utf8EdgeCase& row : testing::Utf8EdgeCases()) {
    const testing::Utf8Reading reading = testing::ReadUtf8(row.bytes.data(), row.bytes.size());
    EXPECT_EQ(reading.units, row.units) << row.name;
    EXPECT_EQ(reading.stop, row.stop) << row.name;
    EXPECT_EQ(reading.well_formed, row.stop.value_or(row.bytes.size())) << row.name;
  }
}

TEST(TranscodeKernelTest, ScalarAndDetectionCanAlwaysBeChosen) {
  InProcessPlugin plugin;
  EXPECT_TRUE(SetTranscodeKernelForTesting(TranscodeKernel::kScalar));
  EXPECT_TRUE(SetTranscodeKernelForTesting(TranscodeKernel::kDetect));
  EXPECT_FALSE(SetTranscodeKernelForTesting(static_cast<TranscodeKernel>(99)));
}

// A row that names one kernel and holds another's table would leave that kernel untested here.
TEST(TranscodeKernelTest, EachKernelChosenIsTheOneInUse) {
  InProcessPlugin plugin;
  for (TranscodeKernel kernel : testing::KernelsOfThisBuild()) {
    SCOPED_TRACE(TranscodeKernelName(kernel));
    if (!SetTranscodeKernelForTesting(kernel)) continue;
    EXPECT_EQ(TranscodeKernelInUse(), kernel);
  }
  ASSERT_TRUE(SetTranscodeKernelForTesting(TranscodeKernel::kDetect));
  EXPECT_NE(TranscodeKernelInUse(), TranscodeKernel::kDetect);
}

// A 32-bit x86 processor without SSE2, which the processor_without_sse test emulates, keeps the
// portable kernel.
TEST(TranscodeKernelTest, DetectsThePortableKernelWithoutSse2) {
#if defined(__i386__)
  if (ProcessorHasSse2()) GTEST_SKIP() << "this processor has SSE2";
  InProcessPlugin plugin;
  EXPECT_EQ(TranscodeKernelInUse(), TranscodeKernel::kScalar);
#else
  GTEST_SKIP() << "only a 32-bit x86 processor may lack SSE2";
#endif
}

}  // namespace
}  // namespace qel
