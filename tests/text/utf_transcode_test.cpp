/*
 * Checks the UTF-8 and UTF-32 to UTF-16 converters, and the tables and legality check for UTF-8,
 * against literal expectations, and then against each other over every Unicode scalar value.
 * Conversions write into a sentinel-filled target, which for most tests goes to one shared helper
 * that checks the count, the units, the terminator and the untouched tail. Each test creates an
 * in-process plugin before calling the code under test, and its host collects the debug lines.
 * Tests that expect a line, or want to prove silence while debugging, switch debugging on after
 * creating the plugin and before converting.
 */
#include "text/utf_transcode.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "diagnostics/debug_log.h"
#include "support/case_name.h"
#include "support/in_process_plugin.h"
#include "support/sentinel_target.h"
#include "support/utf8_edge_cases.h"
#include "support/utf_model.h"

namespace qel {
namespace {

using testing::InProcessPlugin;
using testing::SentinelTarget;

// The first `count` units are `units`, then one zero unit, and nothing after it was touched.
void ExpectWritten(const std::vector<uint16_t>& target, uint64_t count,
                   const std::vector<uint16_t>& units) {
  // A failed ASSERT returns from this helper alone, so the lines below never index by a size the
  // conversion did not confirm, while the calling test carries on.
  ASSERT_EQ(count, units.size());
  EXPECT_EQ(std::vector<uint16_t>(target.begin(), target.begin() + units.size()), units);
  EXPECT_EQ(target[units.size()], 0) << "terminator";
  const std::optional<size_t> written = testing::FirstWrittenFrom(target, units.size() + 1);
  EXPECT_FALSE(written.has_value()) << "unit " << written.value_or(0) << " past the terminator";
}

using testing::Utf8EdgeCase;

// The plain TESTs below share this name but not this fixture: value-parameterized tests are
// registered under the instantiation prefix, as Table/Utf8ToUtf16Test, so the two kinds can
// coexist.
class Utf8ToUtf16Test : public ::testing::TestWithParam<Utf8EdgeCase> {
 protected:
  // Runs one row through either entry point. Both must give the same units, and the second must
  // also report whether it reached the end of the input.
  static void ExpectConverted(const Utf8EdgeCase& row, bool telling_stop = false) {
    // Continuation bytes past the input would complete a cut-short sequence if read.
    std::vector<uint8_t> source = row.bytes;
    source.insert(source.end(), {0x80, 0x80, 0x80});
    // UTF-8 never yields more units than it has bytes: one to three bytes give one unit and four
    // give a surrogate pair. One unit per byte plus the terminator is therefore enough for any
    // row.
    std::vector<uint16_t> target = SentinelTarget(row.bytes.size() + 1);
    const auto length = static_cast<uint32_t>(row.bytes.size());
    if (!telling_stop) {
      ExpectWritten(target, Utf8ToUtf16(source.data(), length, target.data()), row.units);
      return;
    }
    bool read_whole = row.stop.has_value();  // the wrong answer, until the call writes it
    ExpectWritten(target, Utf8ToUtf16WithStop(source.data(), length, target.data(), &read_whole),
                  row.units);
    // A row without a stop offset must be reported as read whole. Because the flag started out
    // inverted, a call that leaves it unwritten fails here too.
    EXPECT_EQ(read_whole, !row.stop.has_value());
  }
};

TEST_P(Utf8ToUtf16Test, ConvertsAndLogsTheStopWhileDebugging) {
  for (const bool telling_stop : {false, true}) {
    SCOPED_TRACE(telling_stop ? "Utf8ToUtf16WithStop" : "Utf8ToUtf16");
    // Created anew for each pass, so that the lines compared below come from one conversion and
    // not from both.
    InProcessPlugin plugin;
    SetDebugging(1);
    ExpectConverted(GetParam(), telling_stop);
    std::vector<std::string> expected_lines;
    if (GetParam().stop.has_value()) {
      // The number ending the line is the byte offset at which conversion stopped.
      expected_lines.push_back("KVX Debug: Illegal UTF-8 sequence! " +
                               std::to_string(*GetParam().stop));
    }
    EXPECT_EQ(plugin.host().debug_lines(), expected_lines);
  }
}

TEST_P(Utf8ToUtf16Test, ConvertsAlikeAndLogsNothingWhenNotDebugging) {
  InProcessPlugin plugin;
  ExpectConverted(GetParam());
  EXPECT_TRUE(plugin.host().debug_lines().empty());
}

INSTANTIATE_TEST_SUITE_P(Table, Utf8ToUtf16Test, ::testing::ValuesIn(testing::Utf8EdgeCases()),
                         testing::CaseName());

// The lead sits at offset 1, so the units end after 0x61 and the logged offset is 1. The trailing
// 0x62 must not appear in the output, which shows that conversion ends at the bad lead instead of
// skipping it and resuming.
TEST(Utf8ToUtf16Test, LeadBytesF5ToFfStopWhateverFollows) {
  InProcessPlugin plugin;
  SetDebugging(1);
  for (unsigned lead = 0xF5; lead <= 0xFF; ++lead) {
    SCOPED_TRACE(lead);
    // One host serves all eleven leads, so lines left from the previous lead would break the exact
    // comparison below.
    plugin.host().ClearDebugLines();
    // Enough continuation bytes for the longest announced form, so none is cut short.
    std::vector<uint8_t> input = {0x61, 0x00, 0x80, 0x80, 0x80, 0x80, 0x80, 0x62};
    input[1] = static_cast<uint8_t>(lead);
    std::vector<uint16_t> target = SentinelTarget(input.size() + 1);
    const auto length = static_cast<uint32_t>(input.size());
    ExpectWritten(target, Utf8ToUtf16(input.data(), length, target.data()), {0x61});
    EXPECT_EQ(plugin.host().debug_lines(),
              std::vector<std::string>{"KVX Debug: Illegal UTF-8 sequence! 1"});
  }
}

// With length zero the call must return before it reads the source or stores a terminator, since
// either pointer may be null.
TEST(Utf8ToUtf16Test, EmptyInputMayComeWithANullTarget) {
  InProcessPlugin plugin;
  SetDebugging(1);
  EXPECT_EQ(Utf8ToUtf16(nullptr, 0, nullptr), 0u);
  EXPECT_TRUE(plugin.host().debug_lines().empty());
}

// Every scalar value as UTF-8 must come out as Utf32ToUtf16 writes it, less the two dropped.
TEST(Utf8ToUtf16Test, EveryScalarValueDecodesAsUtf32ToUtf16Encodes) {
  InProcessPlugin plugin;
  SetDebugging(1);
  std::vector<uint8_t> utf8;
  std::vector<uint32_t> utf32;
  for (uint32_t v = 0; v <= 0x10FFFF; ++v) {
    // Surrogates have no legal UTF-8 form, so a single one would stop the conversion there and
    // leave the rest of the range untested.
    if (v >= 0xD800 && v <= 0xDFFF) continue;
    testing::AppendUtf8(v, utf8);
    // The UTF-8 converter drops these two values but Utf32ToUtf16 keeps them, so they go into the
    // UTF-8 input alone.
    if (v != 0xFEFF && v != 0xFFFE) utf32.push_back(v);
  }
  std::vector<uint16_t> from_utf8 = SentinelTarget(utf8.size() + 1);
  std::vector<uint16_t> from_utf32 = SentinelTarget(2 * utf32.size() + 1);
  const uint32_t utf8_count =
      Utf8ToUtf16(utf8.data(), static_cast<uint32_t>(utf8.size()), from_utf8.data());
  const uint64_t utf32_count = Utf32ToUtf16(utf32.data(), utf32.size(), from_utf32.data());
  // Both should be 2160638: 63486 single units (65536 less 2048 surrogates and the two dropped)
  // and two units for each of the 1048576 supplementary values.
  ASSERT_EQ(utf8_count, utf32_count);
  // The targets differ in size, so each is cut to its units and terminator; otherwise the unused
  // sentinels would make them unequal.
  from_utf8.resize(utf8_count + 1);
  from_utf32.resize(utf32_count + 1);
  EXPECT_TRUE(from_utf8 == from_utf32);  // millions of units: no element dump
  EXPECT_TRUE(plugin.host().debug_lines().empty());
}

// The ranges cover all 256 byte values without a gap. The table only announces a length and does
// not judge validity: continuation bytes get 0, and leads such as 0xC0 or 0xFF, which are never
// legal, still get a count.
TEST(Utf8TrailCountTest, AnnouncesContinuationsByLeadByteRange) {
  InProcessPlugin plugin;
  struct Range {
    unsigned first, last, count;
  };
  const Range ranges[] = {{0x00, 0xBF, 0}, {0xC0, 0xDF, 1}, {0xE0, 0xEF, 2},
                          {0xF0, 0xF7, 3}, {0xF8, 0xFB, 4}, {0xFC, 0xFF, 5}};
  for (const Range& range : ranges) {
    for (unsigned lead = range.first; lead <= range.last; ++lead) {
      EXPECT_EQ(Utf8TrailCount[lead], range.count) << "lead " << lead;
    }
  }
}

// Each offset is what the smallest lead of its class and zero-payload continuations add up to.
TEST(Utf8DecodeOffsetsTest, CancelTheMarkerBitsOfEachSequenceLength) {
  InProcessPlugin plugin;
  const uint8_t smallest_leads[] = {0x00, 0xC0, 0xE0, 0xF0, 0xF8, 0xFC};
  for (uint32_t trail = 0; trail < 6; ++trail) {
    uint32_t markers = smallest_leads[trail];
    // Each step makes room for six payload bits and adds a continuation's marker. For two bytes
    // this gives 0xC0 * 64 + 0x80 = 0x3080; the bytes C3 A9 add up to 0x3169 in the same way, and
    // the difference is 0xE9. With five trailing bytes the sum wraps modulo 2^32, which is well
    // defined for uint32_t and cancels equally in the subtraction.
    for (uint32_t i = 0; i < trail; ++i) markers = markers * 64 + 0x80;
    EXPECT_EQ(Utf8DecodeOffsets[trail], markers) << "trail " << trail;
  }
}

struct LegalityCase {
  const char* name;
  std::vector<uint8_t> sequence;  // exactly the bytes IsLegalUtf8 may read
  bool legal;
};
// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of the
// type. Failures then show the row's name instead of its contents.
void PrintTo(const LegalityCase& row, std::ostream* out) { *out << row.name; }

class IsLegalUtf8Test : public ::testing::TestWithParam<LegalityCase> {};

// The length passed in decides how many bytes are judged, not the lead: a lone 0xE2 is legal at
// length one. The lead still restricts the second byte at any length that includes it, so F4 90
// fails at length two, and lengths zero, five and six are illegal whatever the bytes.
TEST_P(IsLegalUtf8Test, JudgesTheWholeSequence) {
  InProcessPlugin plugin;
  const std::vector<uint8_t>& sequence = GetParam().sequence;
  EXPECT_EQ(IsLegalUtf8(sequence.data(), static_cast<uint32_t>(sequence.size())), GetParam().legal);
}

// clang-format off
const LegalityCase kLegalityCases[] = {
    {"LengthZero",                {},                                   false},
    {"Ascii",                     {0x7F},                               true},
    {"ContinuationAsLead",        {0x80},                               false},
    {"ContinuationAsLeadOfTwo",   {0xBF, 0x80},                         false},
    {"C1Lead",                    {0xC1, 0xBF},                         false},
    {"C2Lead",                    {0xC2, 0x80},                         true},
    {"ContinuationAboveBf",       {0xC2, 0xC0},                         false},
    {"E0BelowA0",                 {0xE0, 0x9F, 0xBF},                   false},
    {"E0FromA0",                  {0xE0, 0xA0, 0x80},                   true},
    {"EdUpTo9f",                  {0xED, 0x9F, 0xBF},                   true},
    {"EdFromA0",                  {0xED, 0xA0, 0x80},                   false},
    {"F0Below90",                 {0xF0, 0x8F, 0xBF, 0xBF},             false},
    {"F0From90",                  {0xF0, 0x90, 0x80, 0x80},             true},
    {"F4UpTo8f",                  {0xF4, 0x8F, 0xBF, 0xBF},             true},
    {"F4From90",                  {0xF4, 0x90, 0x80, 0x80},             false},
    {"F5Lead",                    {0xF5, 0x80, 0x80, 0x80},             false},
    {"FourthNotContinuation",     {0xF1, 0x80, 0x80, 0x7F},             false},
    {"FiveBytes",                 {0xC2, 0x80, 0x80, 0x80, 0x80},       false},
    {"SixBytes",                  {0x41, 0x80, 0x80, 0x80, 0x80, 0x80}, false},
    {"ClassNotMatchedToLength",   {0xE2},                               true},
    {"SecondByteRuleAtLengthTwo", {0xF4, 0x90},                         false},
};
// clang-format on
INSTANTIATE_TEST_SUITE_P(Table, IsLegalUtf8Test, ::testing::ValuesIn(kLegalityCases),
                         testing::CaseName());

struct Utf32Case {
  const char* name;
  std::vector<uint32_t> input;
  // Without the terminator, which the helper checks separately. Even the empty row expects one, so
  // the target needs room for a unit when there are no values.
  std::vector<uint16_t> units;
};
void PrintTo(const Utf32Case& row, std::ostream* out) { *out << row.name; }

class Utf32ToUtf16Test : public ::testing::TestWithParam<Utf32Case> {};

TEST_P(Utf32ToUtf16Test, WritesUnitsAndOneTerminator) {
  InProcessPlugin plugin;
  // Debugging is on so that silence means something: dropped surrogates and values replaced by
  // 0xFFFD must not log a line.
  SetDebugging(1);
  const Utf32Case& row = GetParam();
  std::vector<uint16_t> target = SentinelTarget(2 * row.input.size() + 1);
  ExpectWritten(target, Utf32ToUtf16(row.input.data(), row.input.size(), target.data()), row.units);
  EXPECT_TRUE(plugin.host().debug_lines().empty());
}

// clang-format off
const Utf32Case kUtf32Cases[] = {
    {"Empty",                   {},                           {}},
    {"ZeroCounted",             {0x41, 0x0000, 0x42},         {0x41, 0x0000, 0x42}},
    {"SurrogatesDropped",       {0x41, 0xD800, 0xDFFF, 0x42}, {0x41, 0x42}},
    {"AroundSurrogates",        {0xD7FF, 0xE000},             {0xD7FF, 0xE000}},
    {"ByteOrderMarksKept",      {0xFEFF, 0xFFFE},             {0xFEFF, 0xFFFE}},
    {"LastBmpValue",            {0xFFFF},                     {0xFFFF}},
    {"SupplementaryGivesPair",  {0x1F600},                    {0xD83D, 0xDE00}},
    {"SupplementaryBounds",     {0x10000, 0x10FFFF},          {0xD800, 0xDC00, 0xDBFF, 0xDFFF}},
    {"AboveMaximumBecomesFffd", {0x110000, 0xFFFFFFFF},       {0xFFFD, 0xFFFD}},
};
// clang-format on
INSTANTIATE_TEST_SUITE_P(Table, Utf32ToUtf16Test, ::testing::ValuesIn(kUtf32Cases),
                         testing::CaseName());

// The largest output a count can produce: 199 values become 398 units, and the terminator takes
// the last of the 399 requested.
TEST(Utf32ToUtf16Test, SupplementaryValuesFillTwiceTheCountPlusOne) {
  InProcessPlugin plugin;
  const uint32_t values[] = {0x10000, 0x1F600, 0x10FFFF};
  // For 0x1F600, subtracting 0x10000 leaves 0xF600. Its upper ten bits, 0x3D, added to 0xD800 give
  // 0xD83D, and its lower ten, 0x200, added to 0xDC00 give 0xDE00.
  const uint16_t pairs[][2] = {{0xD800, 0xDC00}, {0xD83D, 0xDE00}, {0xDBFF, 0xDFFF}};
  std::vector<uint32_t> input;
  std::vector<uint16_t> units;
  for (size_t i = 0; i < 199; ++i) {
    input.push_back(values[i % 3]);
    units.insert(units.end(), {pairs[i % 3][0], pairs[i % 3][1]});
  }
  std::vector<uint16_t> target = SentinelTarget(2 * input.size() + 1);
  ExpectWritten(target, Utf32ToUtf16(input.data(), input.size(), target.data()), units);
}

}  // namespace
}  // namespace qel
