// Every transcoder kernel against a plain model of the rules, unit for unit.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "diagnostics/debug_log.h"
#include "support/in_process_plugin.h"
#include "support/utf8_model.h"
#include "text/utf_transcode.h"

namespace qel {
namespace {

using testing::InProcessPlugin;
using Bytes = std::vector<uint8_t>;
using Units = std::vector<uint16_t>;

constexpr uint16_t kSentinel = 0xAAAA;

// The model: Unicode's table of well-formed UTF-8 byte sequences, read straight.

struct ByteRange {
  uint8_t first;
  uint8_t last;
};

struct Utf8Form {
  ByteRange lead;
  size_t length;
  ByteRange second;  // the byte after the lead; any further ones lie in 80 to BF
};

// clang-format off
const Utf8Form kUtf8Forms[] = {
    {{0x00, 0x7F}, 1, {0x00, 0x00}},
    {{0xC2, 0xDF}, 2, {0x80, 0xBF}},
    {{0xE0, 0xE0}, 3, {0xA0, 0xBF}},
    {{0xE1, 0xEC}, 3, {0x80, 0xBF}},
    {{0xED, 0xED}, 3, {0x80, 0x9F}},
    {{0xEE, 0xEF}, 3, {0x80, 0xBF}},
    {{0xF0, 0xF0}, 4, {0x90, 0xBF}},
    {{0xF1, 0xF3}, 4, {0x80, 0xBF}},
    {{0xF4, 0xF4}, 4, {0x80, 0x8F}},
};
// clang-format on

bool In(uint8_t byte, ByteRange range) { return byte >= range.first && byte <= range.last; }

void AppendUtf16(uint32_t value, Units& units) {
  if (value >= 0xD800 && value <= 0xDFFF) return;
  if (value <= 0xFFFF) {
    units.push_back(static_cast<uint16_t>(value));
  } else if (value > 0x10FFFF) {
    units.push_back(0xFFFD);
  } else {
    value -= 0x10000;
    units.push_back(static_cast<uint16_t>(0xD800 + (value >> 10)));
    units.push_back(static_cast<uint16_t>(0xDC00 + (value & 0x3FF)));
  }
}

struct Conversion {
  Units units;
  std::optional<size_t> stop;  // offset of the sequence that stopped it
};

Conversion ModelUtf8ToUtf16(const Bytes& input) {
  Conversion result;
  size_t at = 0;
  while (at < input.size()) {
    const Utf8Form* form = nullptr;
    for (const Utf8Form& candidate : kUtf8Forms) {
      if (In(input[at], candidate.lead)) form = &candidate;
    }
    bool legal = form != nullptr && input.size() - at >= form->length;
    for (size_t i = 1; legal && i < form->length; ++i) {
      legal = In(input[at + i], i == 1 ? form->second : ByteRange{0x80, 0xBF});
    }
    if (!legal) {
      result.stop = at;
      break;
    }
    const uint8_t lead_payload[] = {0, 0x7F, 0x1F, 0x0F, 0x07};
    uint32_t value = input[at] & lead_payload[form->length];
    for (size_t i = 1; i < form->length; ++i) value = value << 6 | (input[at + i] & 0x3F);
    at += form->length;
    if (value != 0xFEFF && value != 0xFFFE) AppendUtf16(value, result.units);
  }
  return result;
}

Units ModelUtf32ToUtf16(const std::vector<uint32_t>& input) {
  Units units;
  for (uint32_t value : input) AppendUtf16(value, units);
  return units;
}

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
  const Conversion model = ModelUtf8ToUtf16(input);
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
  const Units model = ModelUtf32ToUtf16(input);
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

struct Utf8Case {
  const char* name;
  Bytes bytes;
};

// clang-format off
const Utf8Case kUtf8EdgeCases[] = {
    {"Empty",                  {}},
    {"BomInsideText",          {0x41, 0xEF, 0xBB, 0xBF, 0x42}},
    {"BomAlone",               {0xEF, 0xBB, 0xBF}},
    {"BomTwice",               {0xEF, 0xBB, 0xBF, 0xEF, 0xBB, 0xBF}},
    {"Fffe",                   {0xEF, 0xBF, 0xBE}},
    {"FffeThenBom",            {0xEF, 0xBF, 0xBE, 0xEF, 0xBB, 0xBF}},
    {"Ffff",                   {0xEF, 0xBF, 0xBF}},
    {"Fffd",                   {0xEF, 0xBF, 0xBD}},
    {"Fefe",                   {0xEF, 0xBB, 0xBE}},
    {"Feff",                   {0xEF, 0xBB, 0xBF}},
    {"Emoji",                  {0xF0, 0x9F, 0x98, 0x80}},
    {"EncodedSurrogate",       {0xED, 0xA0, 0x80}},
    {"LastSurrogate",          {0xED, 0xBF, 0xBF}},
    {"BelowSurrogates",        {0xED, 0x9F, 0xBF}},
    {"AfterSurrogates",        {0xEE, 0x80, 0x80}},
    {"AsciiAfterEd",           {0xED, 0x41, 0x80}},
    {"AsciiAfterF4",           {0xF4, 0x41, 0x80, 0x80}},
    {"AsciiAsThirdByte",       {0xE2, 0x82, 0x41}},
    {"AsciiAsFourthByte",      {0xF0, 0x9F, 0x98, 0x41}},
    {"AsciiAfterTwoByteLead",  {0xC3, 0x41}},
    {"OverlongZero",           {0xC0, 0x80}},
    {"OverlongC1",             {0xC1, 0xBF}},
    {"OverlongThreeByte",      {0xE0, 0x9F, 0xBF}},
    {"SmallestThreeByte",      {0xE0, 0xA0, 0x80}},
    {"OverlongFourByte",       {0xF0, 0x8F, 0xBF, 0xBF}},
    {"SmallestFourByte",       {0xF0, 0x90, 0x80, 0x80}},
    {"LastScalarValue",        {0xF4, 0x8F, 0xBF, 0xBF}},
    {"AboveMaximum",           {0xF4, 0x90, 0x80, 0x80}},
    {"F5Lead",                 {0xF5, 0x80, 0x80, 0x80}},
    {"F7Lead",                 {0xF7, 0xBF, 0xBF, 0xBF}},
    {"FiveByteForm",           {0xF8, 0x88, 0x80, 0x80, 0x80}},
    {"SixByteForm",            {0xFC, 0x84, 0x80, 0x80, 0x80, 0x80}},
    {"FeByte",                 {0xFE}},
    {"FfByte",                 {0xFF}},
    {"LoneContinuation",       {0x80}},
    {"LastContinuation",       {0xBF}},
    {"TwoContinuations",       {0x80, 0xBF}},
    {"ContinuationAfterPair",  {0xC3, 0xA9, 0x80}},
    {"TwoByteBounds",          {0xC2, 0x80, 0xDF, 0xBF}},
    {"ThreeByteEuro",          {0xE2, 0x82, 0xAC}},
    {"TruncatedTwoByte",       {0xC3}},
    {"TruncatedThreeByte",     {0x61, 0x62, 0xE2, 0x82}},
    {"TruncatedThreeByteLead", {0xE2}},
    {"TruncatedFourByte",      {0xF0, 0x9F, 0x98}},
    {"TruncatedFourByteTwo",   {0xF0, 0x9F}},
    {"TruncatedFourByteLead",  {0xF0}},
    {"ZeroByte",               {0x61, 0x00, 0x62}},
    {"DeleteAndHighest",       {0x7F, 0xC2, 0x80, 0xDF, 0xBF, 0xE0, 0xA0, 0x80, 0xEF, 0xBF, 0xBF}},
    {"StopsAtTheFirstProblem", {0xC3, 0xA9, 0x80, 0xC0, 0x80}},
};
// clang-format on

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

std::optional<Bytes> ReadFile(const std::string& path) {
  FILE* file = std::fopen(path.c_str(), "rb");
  // Under wine a Unix path names drive Z:, the whole Unix tree.
  if (file == nullptr) file = std::fopen(("Z:" + path).c_str(), "rb");
  if (file == nullptr) return std::nullopt;
  Bytes bytes;
  uint8_t block[4096];
  size_t got = 0;
  while ((got = std::fread(block, 1, sizeof block, file)) > 0) {
    bytes.insert(bytes.end(), block, block + got);
  }
  std::fclose(file);
  return bytes;
}

// Each test runs on one kernel, skipped where the processor lacks it.
class TranscodeEqualityTest : public ::testing::TestWithParam<TranscodeKernel> {
 protected:
  void SetUp() override {
    if (!SetTranscodeKernelForTesting(GetParam())) GTEST_SKIP() << "not on this processor";
    SetDebugging(1);
  }
  void TearDown() override { SetTranscodeKernelForTesting(TranscodeKernel::kDetect); }

  ::testing::AssertionResult Utf8Matches(const Bytes& input) {
    return Utf8MatchesModel(input, plugin_.host());
  }

  InProcessPlugin plugin_;
};

TEST_P(TranscodeEqualityTest, Utf8EdgeCases) {
  for (const Utf8Case& row : kUtf8EdgeCases) EXPECT_TRUE(Utf8Matches(row.bytes)) << row.name;
}

// The fast paths must stop at exactly the right byte whatever the block alignment.
TEST_P(TranscodeEqualityTest, Utf8EdgeCasesAtEveryPlaceInRuns) {
  for (Filler kind : {Filler::kAscii, Filler::kTwoByte, Filler::kThreeByte, Filler::kFourByte}) {
    for (const Utf8Case& row : kUtf8EdgeCases) {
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
  const Bytes texts[] = {MixedText(), Fill(Filler::kTwoByte, 130), Fill(Filler::kThreeByte, 130),
                         Fill(Filler::kFourByte, 130)};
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

TEST_P(TranscodeEqualityTest, Utf8KuhnStressTest) {
  const std::string path = std::string(QEL_SHARED_DATA_DIR) + "/UTF-8-test.txt";
  const std::optional<Bytes> file = ReadFile(path);
  ASSERT_TRUE(file.has_value()) << "cannot read " << path;
  EXPECT_TRUE(Utf8Matches(*file)) << "the whole file";
  size_t line_start = 0;
  for (size_t i = 0; i <= file->size(); ++i) {
    if (i < file->size() && (*file)[i] != '\n') continue;
    const auto first = file->begin() + static_cast<ptrdiff_t>(line_start);
    EXPECT_TRUE(Utf8Matches(Bytes(first, file->begin() + static_cast<ptrdiff_t>(i))))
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

// Well-formed text mostly, with a byte now and then that may spoil it.
TEST_P(TranscodeEqualityTest, Utf8PseudoRandomTexts) {
  uint32_t state = 12345;
  auto next = [&state] {
    state = state * 1103515245 + 12345;
    return state >> 8;
  };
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
  uint32_t state = 777;
  auto next = [&state] {
    state = state * 1103515245 + 12345;
    return state >> 4;
  };
  const uint32_t ceilings[] = {0xD800, 0x10000, 0x110000, 0x200000};
  for (int text = 0; text < 3000; ++text) {
    std::vector<uint32_t> input(next() % 40);
    const uint32_t ceiling = ceilings[next() % 4];
    for (uint32_t& v : input) v = next() % ceiling;
    ASSERT_TRUE(Utf32MatchesModel(input)) << "text " << text;
  }
}

TEST_P(TranscodeEqualityTest, WidenAsciiZeroExtendsEveryByteAndWritesNoFurther) {
  Bytes bytes(300);
  for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<uint8_t>(i * 7);
  for (size_t offset = 0; offset < 16; ++offset) {
    for (size_t count = 0; count <= 70; ++count) {
      Units units(count + 4, kSentinel);
      WidenAscii(bytes.data() + offset, count, units.data());
      Units expected(count + 4, kSentinel);
      for (size_t i = 0; i < count; ++i) expected[i] = bytes[offset + i];
      ASSERT_EQ(units, expected) << "offset " << offset << ", count " << count;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Kernels, TranscodeEqualityTest,
                         ::testing::Values(TranscodeKernel::kScalar, TranscodeKernel::kSse2,
                                           TranscodeKernel::kSsse3, TranscodeKernel::kAvx2),
                         [](const auto& row) {
                           return std::string(TranscodeKernelName(row.param));
                         });

TEST(TranscodeKernelTest, ScalarAndDetectionCanAlwaysBeChosen) {
  InProcessPlugin plugin;
  EXPECT_TRUE(SetTranscodeKernelForTesting(TranscodeKernel::kScalar));
  EXPECT_TRUE(SetTranscodeKernelForTesting(TranscodeKernel::kDetect));
  EXPECT_FALSE(SetTranscodeKernelForTesting(static_cast<TranscodeKernel>(99)));
}

}  // namespace
}  // namespace qel
