/*
 * Tests EncodeText, DecodeText and ConvertText between bytes and code points for the single-byte
 * encodings and the three UTFs. Tables cover chosen boundaries: exact pairs, text the target
 * cannot hold, and malformed bytes. Exhaustive tests then run every byte or every code point
 * through each encoding. Together they pin down an asymmetry: encoding replaces what does not fit
 * with '?' and succeeds, while decoding refuses the whole input and leaves the output as it was.
 */
#include "text_conversion.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "support/case_name.h"

namespace qel::sim {
namespace {

constexpr TextEncoding kMacRoman = kREALTextEncodingMacRoman;
constexpr TextEncoding kUtf16 = kREALTextEncodingUTF16;
constexpr TextEncoding kLatin1 = kREALTextEncodingISOLatin1;
constexpr TextEncoding kCp1252 = kREALTextEncodingWindowsLatin1;
constexpr TextEncoding kAscii = kREALTextEncodingASCII;
constexpr TextEncoding kUtf8 = kREALTextEncodingUTF8;
constexpr TextEncoding kUtf32 = kREALTextEncodingUTF32;
constexpr TextEncoding kUnknown = kREALTextEncodingUnknown;
constexpr TextEncoding kWindowsLatin2 = 0x0501;  // a host encoding this module does not convert

std::string AsString(const std::vector<uint8_t>& bytes) {
  // Built from iterators, so zero bytes inside the list are kept; UTF-16 and UTF-32 rows are full
  // of them.
  return std::string(bytes.begin(), bytes.end());
}

// Every code point from 0 to U+10FFFF, surrogates included when asked.
std::u32string AllCodePoints(bool with_surrogates) {
  std::u32string text;
  // The bound is inclusive, giving 1,114,112 code points, or 1,112,064 without the 2,048
  // surrogates.
  for (char32_t c = 0; c <= 0x10FFFF; ++c) {
    if (with_surrogates || c < 0xD800 || c > 0xDFFF) text.push_back(c);
  }
  return text;
}

// Serves two suites: in one the bytes also decode back to the text, in the other they hold marks
// and the way back is not tried.
struct TextCase {
  const char* name;
  TextEncoding encoding;
  std::u32string text;
  std::vector<uint8_t> bytes;
};
void PrintTo(const TextCase& row, std::ostream* out) { *out << row.name; }

// Text the encoding holds: it encodes to exactly these bytes, which decode back to it.
class EncodeDecodeTest : public ::testing::TestWithParam<TextCase> {};

// U+1F600 shows the surrogate arithmetic in the table: less 0x10000 it is 0xF600, whose top ten
// bits, 0x3D, give 0xD83D and whose low ten, 0x200, give 0xDE00. Stored low byte first, that is 3D
// D8 00 DE. Byte order marks are ordinary text here, neither added nor dropped.
TEST_P(EncodeDecodeTest, EncodesToTheBytesAndDecodesBack) {
  std::string bytes;
  ASSERT_TRUE(EncodeText(GetParam().text, GetParam().encoding, &bytes));
  EXPECT_EQ(bytes, AsString(GetParam().bytes));
  std::u32string text;
  // Decodes the row's bytes and not the encoder's output, so matching mistakes in the two
  // functions cannot cancel out.
  ASSERT_TRUE(DecodeText(AsString(GetParam().bytes), GetParam().encoding, &text));
  EXPECT_EQ(text, GetParam().text);
}

// clang-format off
const TextCase kEncodeDecodeCases[] = {
    {"Empty",                      kUtf8,     U"",                        {}},
    {"AsciiWithNul",               kAscii,    {'Q', 0, 'l', 0x7F},        {'Q', 0, 'l', 0x7F}},
    {"Latin1IsTheCodePoint",       kLatin1,   {0x80, 0xA4, 0xE9, 0xFF},   {0x80, 0xA4, 0xE9, 0xFF}},
    {"Cp1252x80IsEuro",            kCp1252,   {0x20AC},                   {0x80}},
    {"Cp1252x8AIsSCaron",          kCp1252,   {0x0160},                   {0x8A}},
    {"Cp1252x9FIsYDiaeresis",      kCp1252,   {0x0178},                   {0x9F}},
    {"Cp1252x81IsItsControl",      kCp1252,   {0x0081},                   {0x81}},
    {"Cp1252x9DIsItsControl",      kCp1252,   {0x009D},                   {0x9D}},
    {"Cp1252UpperHalfIsLatin1",    kCp1252,   {0xA0, 0xA4, 0xE9, 0xFF},   {0xA0, 0xA4, 0xE9, 0xFF}},
    {"MacRomanx80IsADiaeresis",    kMacRoman, {0x00C4},                   {0x80}},
    {"MacRomanx8EIsEAcute",        kMacRoman, {0x00E9},                   {0x8E}},
    {"MacRomanxA5IsBullet",        kMacRoman, {0x2022},                   {0xA5}},
    {"MacRomanxCAIsNoBreakSpace",  kMacRoman, {0x00A0},                   {0xCA}},
    {"MacRomanxDBIsEuro",          kMacRoman, {0x20AC},                   {0xDB}},
    {"MacRomanxF0IsAppleLogo",     kMacRoman, {0xF8FF},                   {0xF0}},
    {"MacRomanxFFIsCaron",         kMacRoman, {0x02C7},                   {0xFF}},
    {"Utf8EachLength",             kUtf8,     {'A', 0xE9, 0x20AC, 0x1F600},
                                              {'A', 0xC3, 0xA9, 0xE2, 0x82, 0xAC, 0xF0, 0x9F, 0x98, 0x80}},
    {"Utf8LengthBoundaries",       kUtf8,     {0x7F, 0x80, 0x7FF, 0x800, 0xFFFF, 0x10000, 0x10FFFF},
                                              {0x7F, 0xC2, 0x80, 0xDF, 0xBF, 0xE0, 0xA0, 0x80, 0xEF, 0xBF, 0xBF,
                                               0xF0, 0x90, 0x80, 0x80, 0xF4, 0x8F, 0xBF, 0xBF}},
    {"Utf8AroundSurrogates",       kUtf8,     {0xD7FF, 0xE000},           {0xED, 0x9F, 0xBF, 0xEE, 0x80, 0x80}},
    {"Utf8ByteOrderMarkKept",      kUtf8,     {0xFEFF, 'A'},              {0xEF, 0xBB, 0xBF, 'A'}},
    {"Utf16LittleEndian",          kUtf16,    {'A', 0x20AC},              {'A', 0, 0xAC, 0x20}},
    {"Utf16AroundSurrogates",      kUtf16,    {0xD7FF, 0xE000, 0xFFFF},   {0xFF, 0xD7, 0x00, 0xE0, 0xFF, 0xFF}},
    {"Utf16SurrogatePair",         kUtf16,    {0x1F600},                  {0x3D, 0xD8, 0x00, 0xDE}},
    {"Utf16PairBoundaries",        kUtf16,    {0x10000, 0x10FFFF},        {0x00, 0xD8, 0x00, 0xDC, 0xFF, 0xDB, 0xFF, 0xDF}},
    {"Utf16ByteOrderMarkKept",     kUtf16,    {0xFEFF, 'A'},              {0xFF, 0xFE, 'A', 0}},
    {"Utf32LittleEndian",          kUtf32,    {'A', 0x1F600, 0x10FFFF},   {'A', 0, 0, 0, 0x00, 0xF6, 0x01, 0x00, 0xFF, 0xFF, 0x10, 0x00}},
};
// clang-format on
INSTANTIATE_TEST_SUITE_P(Table, EncodeDecodeTest, ::testing::ValuesIn(kEncodeDecodeCases),
                         qel::testing::CaseName());

// Text the encoding cannot hold, one '?' for each code point it lacks.
class EncodeTextTest : public ::testing::TestWithParam<TextCase> {};

// A character that does not fit is no failure: the call still returns true. The mark takes the
// target's own width, '?' 0 in UTF-16 and '?' 0 0 0 in UTF-32. U+1F600 becomes one mark in ASCII,
// not one for each half of a surrogate pair.
TEST_P(EncodeTextTest, MarksWhatTheEncodingCannotHold) {
  std::string bytes;
  ASSERT_TRUE(EncodeText(GetParam().text, GetParam().encoding, &bytes));
  EXPECT_EQ(bytes, AsString(GetParam().bytes));
}

// clang-format off
const TextCase kUnencodableCases[] = {
    {"AsciiAccent",                kAscii,    {'a', 0xE9, 'b'},           {'a', '?', 'b'}},
    {"AsciiAstralIsOneMark",       kAscii,    {0x1F600},                  {'?'}},
    {"Latin1BeyondFF",             kLatin1,   {0x20AC, 0x0100},           {'?', '?'}},
    {"Cp1252ControlsItReassigns",  kCp1252,   {0x0080, 0x009F},           {'?', '?'}},
    {"Cp1252BeyondItsSet",         kCp1252,   {0x0100, 0x2260},           {'?', '?'}},
    {"MacRomanControl",            kMacRoman, {0x0080},                   {'?'}},
    {"MacRomanCurrencySign",       kMacRoman, {0x00A4},                   {'?'}},
    {"MacRomanLatin1Gaps",         kMacRoman, {0x00A6, 0x00D7, 0x00FE},   {'?', '?', '?'}},
    {"SurrogateInSingleByte",      kLatin1,   {0xD800},                   {'?'}},
    {"Utf8LoneSurrogates",         kUtf8,     {'A', 0xD800, 0xDFFF},      {'A', '?', '?'}},
    {"Utf8AboveMax",               kUtf8,     {0x110000},                 {'?'}},
    {"Utf16LoneSurrogate",         kUtf16,    {0xDC00},                   {'?', 0}},
    {"Utf16AboveMax",              kUtf16,    {0x110000},                 {'?', 0}},
    {"Utf32Surrogate",             kUtf32,    {0xD800},                   {'?', 0, 0, 0}},
    {"Utf32TopValue",              kUtf32,    {0xFFFFFFFF},               {'?', 0, 0, 0}},
};
// clang-format on
INSTANTIATE_TEST_SUITE_P(Table, EncodeTextTest, ::testing::ValuesIn(kUnencodableCases),
                         qel::testing::CaseName());

// A plain test that shares the fixture's name without using its parameter. The parameterized suite
// is registered with the prefix "Table/", so the two do not clash.
TEST(EncodeTextTest, UnlistedTargetFailsAndLeavesBytes) {
  for (TextEncoding to : {kUnknown, kWindowsLatin2}) {
    SCOPED_TRACE(to);
    // A value already in place shows that failure neither clears the output nor writes part of a
    // result to it.
    std::string bytes = "sentinel";
    EXPECT_FALSE(EncodeText(U"A", to, &bytes));
    EXPECT_EQ(bytes, "sentinel");
  }
}

// Has no field for expected text, since a rejected input must leave the output alone.
struct InvalidCase {
  const char* name;
  TextEncoding encoding;
  std::vector<uint8_t> bytes;
};
void PrintTo(const InvalidCase& row, std::ostream* out) { *out << row.name; }

class DecodeTextTest : public ::testing::TestWithParam<InvalidCase> {};

// Decoding is all or nothing: 'A' followed by a cut-off sequence must not leave "A" behind.
// Overlong forms are refused too: E0 9F BF would give U+07FF, which fits in two bytes. F4 90 80 80
// would give 0x110000, one past the last code point. An unknown encoding fails even on empty
// input, so the encoding has to be checked apart from the bytes.
TEST_P(DecodeTextTest, RejectsAndLeavesText) {
  std::u32string text = U"sentinel";
  EXPECT_FALSE(DecodeText(AsString(GetParam().bytes), GetParam().encoding, &text));
  EXPECT_EQ(text, U"sentinel");
}

// clang-format off
const InvalidCase kInvalidCases[] = {
    {"AsciiHighByte",                kAscii,   {'A', 0x80}},
    {"AsciiTopByte",                 kAscii,   {0xFF}},
    {"Utf8LoneContinuation",         kUtf8,    {0x80}},
    {"Utf8ContinuationAfterWhole",   kUtf8,    {0xC3, 0xA9, 0xA9}},
    {"Utf8OverlongTwoByteC0",        kUtf8,    {0xC0, 0xAF}},
    {"Utf8OverlongTwoByteC1",        kUtf8,    {0xC1, 0xBF}},
    {"Utf8OverlongThreeByte",        kUtf8,    {0xE0, 0x9F, 0xBF}},
    {"Utf8OverlongFourByte",         kUtf8,    {0xF0, 0x8F, 0xBF, 0xBF}},
    {"Utf8HighSurrogate",            kUtf8,    {0xED, 0xA0, 0x80}},
    {"Utf8LowSurrogate",             kUtf8,    {0xED, 0xBF, 0xBF}},
    {"Utf8EncodedSurrogatePair",     kUtf8,    {0xED, 0xA0, 0xBD, 0xED, 0xB8, 0x80}},
    {"Utf8AboveMax",                 kUtf8,    {0xF4, 0x90, 0x80, 0x80}},
    {"Utf8LeadF5",                   kUtf8,    {0xF5, 0x80, 0x80, 0x80}},
    {"Utf8FiveByteForm",             kUtf8,    {0xF8, 0x88, 0x80, 0x80, 0x80}},
    {"Utf8ByteFF",                   kUtf8,    {0xFF}},
    {"Utf8TruncatedAtEnd",           kUtf8,    {'A', 0xE2, 0x82}},
    {"Utf8TruncatedFourByte",        kUtf8,    {0xF0, 0x9F, 0x98}},
    {"Utf8TruncatedBeforeLetter",    kUtf8,    {0xC3, 'A'}},
    {"Utf8BadThirdByte",             kUtf8,    {0xE2, 0x82, 'A'}},
    {"Utf16OneByte",                 kUtf16,   {'A'}},
    {"Utf16OddLength",               kUtf16,   {'A', 0, 'B'}},
    {"Utf16HighSurrogateAtEnd",      kUtf16,   {'A', 0, 0x3D, 0xD8}},
    {"Utf16HighSurrogateThenLetter", kUtf16,   {0x3D, 0xD8, 'A', 0}},
    {"Utf16TwoHighSurrogates",       kUtf16,   {0x3D, 0xD8, 0x3D, 0xD8, 0x00, 0xDE}},
    {"Utf16LoneLowSurrogate",        kUtf16,   {0x00, 0xDE}},
    {"Utf16PairReversed",            kUtf16,   {0x00, 0xDE, 0x3D, 0xD8}},
    {"Utf16TwoLowSurrogates",        kUtf16,   {0x00, 0xDC, 0x00, 0xDC}},
    {"Utf32ThreeBytes",              kUtf32,   {'A', 0, 0}},
    {"Utf32FiveBytes",               kUtf32,   {'A', 0, 0, 0, 'B'}},
    {"Utf32AboveMax",                kUtf32,   {0x00, 0x00, 0x11, 0x00}},
    {"Utf32HighSurrogate",           kUtf32,   {0x00, 0xD8, 0x00, 0x00}},
    {"Utf32LowSurrogate",            kUtf32,   {0xFF, 0xDF, 0x00, 0x00}},
    {"Utf32TopBitSet",               kUtf32,   {'A', 0, 0, 0x80}},
    {"Utf32BigEndianLetter",         kUtf32,   {0, 0, 0, 'A'}},
    {"UnknownEncoding",              kUnknown, {'A'}},
    {"UnknownEncodingEmpty",         kUnknown, {}},
    {"UnlistedEncoding",             kWindowsLatin2, {'A'}},
};
// clang-format on
INSTANTIATE_TEST_SUITE_P(Table, DecodeTextTest, ::testing::ValuesIn(kInvalidCases),
                         qel::testing::CaseName());

TEST(TextConversionTest, SingleByteEncodingsRoundTripEveryByteTheyDefine) {
  struct Row {
    const char* name;
    TextEncoding encoding;
    // Counts from byte 0 upwards. ASCII stops at 0x80 because higher bytes are rejected; the other
    // three give a meaning to all 256.
    int bytes_defined;
  };
  const Row rows[] = {
      {"Ascii", kAscii, 0x80},
      {"Latin1", kLatin1, 0x100},
      {"Cp1252", kCp1252, 0x100},
      {"MacRoman", kMacRoman, 0x100},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    std::string bytes;
    // The counter is an int because the bound reaches 0x100, which an eight-bit counter could
    // never get to.
    for (int b = 0; b < row.bytes_defined; ++b) bytes.push_back(static_cast<char>(b));
    std::u32string text;
    ASSERT_TRUE(DecodeText(bytes, row.encoding, &text));
    std::string back;
    ASSERT_TRUE(EncodeText(text, row.encoding, &back));
    EXPECT_EQ(back, bytes);
  }
}

// With the round trip above, this makes each single-byte encoder the exact inverse of its decoder.
TEST(TextConversionTest, SingleByteEncodersTakeOnlyWhatTheirBytesDecodeTo) {
  // Surrogates are included because the encoders must cope with them as well, by marking them.
  const std::u32string all = AllCodePoints(/*with_surrogates=*/true);
  for (TextEncoding encoding : {kAscii, kLatin1, kCp1252, kMacRoman}) {
    SCOPED_TRACE(encoding);
    std::string bytes;
    ASSERT_TRUE(EncodeText(all, encoding, &bytes));
    // One byte for each code point is what lets the loop below pair bytes[i] with all[i], so a
    // difference in size has to stop the test.
    ASSERT_EQ(bytes.size(), all.size());
    std::u32string decoded;
    ASSERT_TRUE(DecodeText(bytes, encoding, &decoded));
    for (size_t i = 0; i < all.size(); ++i) {
      // A '?' is either a mark or the real question mark, and the byte does not tell which, so it
      // is skipped. The round trip above covers the real one.
      if (bytes[i] != '?' && decoded[i] != all[i]) {
        ADD_FAILURE() << "code point " << std::hex << static_cast<uint32_t>(all[i])
                      << " encodes to a byte that decodes to " << static_cast<uint32_t>(decoded[i]);
        // One report for each encoding is enough; a shifted table could otherwise produce a flood
        // of them.
        break;
      }
    }
  }
}

TEST(TextConversionTest, EveryScalarValueRoundTripsThroughEachUtfAndAcross) {
  // Surrogates are left out because the UTF encoders turn them into '?', so they could not come
  // back.
  const std::u32string all = AllCodePoints(/*with_surrogates=*/false);
  const TextEncoding utfs[] = {kUtf8, kUtf16, kUtf32};
  // Kept after the first loop: the second uses each entry both as input and as the expected
  // output.
  std::string encoded[3];
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(utfs[i]);
    ASSERT_TRUE(EncodeText(all, utfs[i], &encoded[i]));
    std::u32string decoded;
    ASSERT_TRUE(DecodeText(encoded[i], utfs[i], &decoded));
    // A plain truth check, because a failing EXPECT_EQ would try to print texts of over a million
    // characters.
    EXPECT_TRUE(decoded == all);
  }
  // Runs all nine pairs, those from an encoding to itself included, where the output must equal
  // the input.
  for (int from = 0; from < 3; ++from) {
    for (int to = 0; to < 3; ++to) {
      SCOPED_TRACE(std::to_string(utfs[from]) + " to " + std::to_string(utfs[to]));
      std::string out;
      ASSERT_TRUE(ConvertText(encoded[from], utfs[from], utfs[to], &out));
      EXPECT_TRUE(out == encoded[to]);
    }
  }
}

struct ConvertCase {
  const char* name;
  TextEncoding from;
  TextEncoding to;
  std::vector<uint8_t> input;
  std::vector<uint8_t> output;
};
void PrintTo(const ConvertCase& row, std::ostream* out) { *out << row.name; }

class ConvertTextTest : public ::testing::TestWithParam<ConvertCase> {};

// Conversion goes by meaning, not by byte value: Mac Roman 8E is U+00E9, which is E9 in Windows
// Latin-1, and DB is the euro sign, 80 there. Marks are counted in code points, so the four UTF-8
// bytes of U+1F600 become a single '?' in ASCII.
TEST_P(ConvertTextTest, Converts) {
  std::string out;
  ASSERT_TRUE(ConvertText(AsString(GetParam().input), GetParam().from, GetParam().to, &out));
  EXPECT_EQ(out, AsString(GetParam().output));
}

// clang-format off
const ConvertCase kConvertCases[] = {
    {"MacRomanToCp1252",       kMacRoman, kCp1252,   {0x8E, 0xDB, 0xD9, 0xD0},     {0xE9, 0x80, 0x9F, 0x96}},
    {"MacRomanMathToCp1252",   kMacRoman, kCp1252,   {0xAD, 'A'},                  {'?', 'A'}},
    {"Cp1252ToUtf8",           kCp1252,   kUtf8,     {0x80, 'A'},                  {0xE2, 0x82, 0xAC, 'A'}},
    {"Utf8ToUtf16Pair",        kUtf8,     kUtf16,    {0xF0, 0x9F, 0x98, 0x80},     {0x3D, 0xD8, 0x00, 0xDE}},
    {"Utf16ToMacRoman",        kUtf16,    kMacRoman, {0xAC, 0x20, 0xFF, 0xF8},     {0xDB, 0xF0}},
    {"Utf8ToAscii",            kUtf8,     kAscii,    {0xC3, 0xA9, 0xF0, 0x9F, 0x98, 0x80, 'A'}, {'?', '?', 'A'}},
    {"Utf32ToLatin1",          kUtf32,    kLatin1,   {0xE9, 0, 0, 0, 0xAC, 0x20, 0, 0}, {0xE9, '?'}},
    {"Utf8ToItselfKeepsMark",  kUtf8,     kUtf8,     {0xEF, 0xBB, 0xBF, 'A'},      {0xEF, 0xBB, 0xBF, 'A'}},
};
// clang-format on
INSTANTIATE_TEST_SUITE_P(Table, ConvertTextTest, ::testing::ValuesIn(kConvertCases),
                         qel::testing::CaseName());

// Each row fails for one reason alone. C3 opens a two-byte sequence that never ends; the other
// rows use a well-formed "A", so just the unknown encoding can be refused.
TEST(ConvertTextTest, FailsOnBadInputOrUnlistedEncodingAndLeavesOutput) {
  struct Row {
    const char* name;
    TextEncoding from;
    TextEncoding to;
    std::string input;
  };
  const Row rows[] = {
      {"IllFormedInput", kUtf8, kUtf16, "\xC3"},
      {"UnknownSource", kUnknown, kUtf8, "A"},
      {"UnknownTarget", kUtf8, kUnknown, "A"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // Set afresh for each row, so a row that did write to it cannot affect the next.
    std::string out = "sentinel";
    EXPECT_FALSE(ConvertText(row.input, row.from, row.to, &out));
    EXPECT_EQ(out, "sentinel");
  }
}

}  // namespace
}  // namespace qel::sim
