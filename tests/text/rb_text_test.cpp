/*
 * Checks how rbText turns a host string into zero-terminated UTF-16, against a simulated host that
 * records service calls, debugger lines, references and held data. Tables pair stored bytes, an
 * encoding and host quirks with the expected text and lines; separate tests cover the rebuilt
 * copy, a nil string and services the host lacks. A typical test makes a string, builds a view in
 * an inner scope, reads it through TextOf and inspects the host's records once the view is gone.
 * The creator's own reference is released last, so that a count of 1 before it shows the view kept
 * nothing.
 */
#include "text/rb_text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "diagnostics/debug_log.h"
#include "support/case_name.h"
#include "support/in_process_plugin.h"
#include "support/text_bytes.h"

namespace qel {
namespace {

using sim::StringQuirks;
using testing::InProcessPlugin;
using testing::Utf16Bytes;
using testing::Utf32Bytes;
using Lines = std::vector<std::string>;

// Compared as whole strings and in order, so a change of wording in the library has to be made
// here too.
constexpr const char* kTryUtf8 = "KVX Debug: Try UTF8 to UTF16 conversion...";
constexpr const char* kStringDataFailed = "KVX Debug: REALGetStringData failed.";
constexpr const char* kNotTerminated = "KVX Debug: String is not zero terminated. Fixed.";
constexpr const char* kSwap = "KVX Debug: String is Little Endian. Swap.";

// The view's UTF-16 text; the unit after it must be the terminator.
std::u16string TextOf(rbText& view) {
  const uint16_t* units = view.DataUTF16();
  const int64_t length = view.LengthUTF16();
  // ASSERT macros need a void function, so these checks only record a failure; the return below is
  // what keeps a null pointer or a negative length from being read through.
  EXPECT_NE(units, nullptr);
  EXPECT_GE(length, 0);
  // No row expects this text, so the caller's comparison fails as well. An empty view does not
  // come here: it must give length 0 and a pointer to a zero unit.
  if (units == nullptr || length < 0) return u"<none>";
  // The length leaves the terminator out: for "ab" it is 2 and units[2] must be 0.
  EXPECT_EQ(units[length], 0) << "no terminator";
  return testing::Utf16Text(units, static_cast<size_t>(length));
}

StringQuirks Unterminated() {
  StringQuirks quirks;
  quirks.unterminated = true;
  return quirks;
}

StringQuirks DataFails() {
  StringQuirks quirks;
  quirks.string_data_fails = true;
  return quirks;
}

// With both arguments set, one string needs two repairs, which shows their order: the missing
// terminator is dealt with before the swap.
StringQuirks Marked(StringQuirks::Bom bom, bool unterminated = false) {
  StringQuirks quirks;
  quirks.utf16_bom = bom;
  quirks.unterminated = unterminated;
  return quirks;
}

// One row drives all four RbTextReadTest tests. A host_conversions of 0 means the text must come
// from the stored bytes alone; 1 means the host is asked once, even when that request fails.
struct ReadCase {
  const char* name;
  TextEncoding encoding;
  std::string bytes;
  StringQuirks quirks;
  std::u16string text;
  Lines lines;           // while debugging
  int host_conversions;  // PluginGetStringData calls
};
// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// ReadCase. Without it a failure would print the parameter in a generic form.
void PrintTo(const ReadCase& row, std::ostream* out) { *out << row.name; }

class RbTextReadTest : public testing::InProcessPluginTest<::testing::TestWithParam<ReadCase>> {
 protected:
  // The caller gets the one reference there is and must release it after the view is gone.
  HostString NewRowString() {
    return host().NewString(GetParam().bytes, GetParam().encoding, GetParam().quirks);
  }
};

TEST_P(RbTextReadTest, ReadsTheTextAndWritesItsDebugLines) {
  const ReadCase& row = GetParam();
  // Set before the view exists, so that lines from its construction count as well as those from a
  // later request.
  SetDebugging(1);
  HostString s = NewRowString();
  {
    rbText view(s);
    EXPECT_EQ(TextOf(view), row.text);
  }
  EXPECT_EQ(host().debug_lines(), row.lines);
  // TextOf asks for both the data and the length, so a row with 1 also proves that the two share
  // one conversion.
  EXPECT_EQ(host().ServiceCalls("PluginGetStringData"), row.host_conversions);
  host().ReleaseString(s);
}

// The text must equal that of the debugging run: the terminator and byte order repairs may not
// depend on whether their lines are written.
TEST_P(RbTextReadTest, WritesNothingWhileDebuggingIsOff) {
  HostString s = NewRowString();
  {
    rbText view(s);
    EXPECT_EQ(TextOf(view), GetParam().text);
  }
  EXPECT_TRUE(host().debug_lines().empty());
  host().ReleaseString(s);
}

TEST_P(RbTextReadTest, SecondRequestAsksTheHostNothing) {
  SetDebugging(1);
  HostString s = NewRowString();
  {
    rbText view(s);
    const uint16_t* first = view.DataUTF16();
    // Counted after the first DataUTF16 but before the first LengthUTF16, so the length must
    // already be known from that one request. In the row where the host's data fails, this also
    // shows that the failure is remembered and not tried again.
    const size_t calls = host().calls().size();
    const size_t lines = host().debug_lines().size();
    const int64_t length = view.LengthUTF16();
    EXPECT_EQ(view.DataUTF16(), first);
    EXPECT_EQ(view.LengthUTF16(), length);
    EXPECT_EQ(host().calls().size(), calls);
    EXPECT_EQ(host().debug_lines().size(), lines);
  }
  host().ReleaseString(s);
}

TEST_P(RbTextReadTest, DestructionGivesEverythingBackOnce) {
  HostString s = NewRowString();
  {
    rbText view(s);
    // The text is dropped on purpose. Reading it makes the view take whatever it needs from the
    // host, so that the destructor has something to give back.
    TextOf(view);
  }
  EXPECT_EQ(host().RefCount(s), 1);
  EXPECT_EQ(host().LiveStrings(), 1u);     // a rebuilt string is gone as well
  EXPECT_EQ(host().HeldStringData(), 0u);  // handed back at least once
  EXPECT_EQ(host().faults(), Lines{});     // and not twice
  host().ReleaseString(s);
}

// Both stand above the tables because objects in one source file are initialized in order of
// definition, and the rows copy them.
const StringQuirks kPlain;
const Lines kSilent;

// Lengths are in UTF-16 units: in Utf8LettersDecoded 11 bytes become 6 units, as U+1F600 takes a
// surrogate pair. Byte 0x80 is the euro sign in Windows Latin 1 but a control character in ISO
// Latin 1, so it shows which table was used. A byte order mark is dropped only at the start: FEFF
// FFFE a b gives 2 units and no swap line, while the FFFE after "a" stays. A lone E9 ends the
// text, so the "s" behind it is lost.
const ReadCase kReadCases[] = {
    {"MacRomanAsciiWidened", kREALTextEncodingMacRoman, "abc", kPlain, u"abc", kSilent, 0},
    {"IsoLatin1AsciiWidened", kREALTextEncodingISOLatin1, "abc", kPlain, u"abc", kSilent, 0},
    {"WindowsLatin1AsciiWidened", kREALTextEncodingWindowsLatin1, "abc", kPlain, u"abc", kSilent,
     0},
    {"AsciiWidened", kREALTextEncodingASCII, "a~\x7F", kPlain, u"a~\x7F", kSilent, 0},
    {"Utf8AsciiWidened", kREALTextEncodingUTF8, "abc", kPlain, u"abc", kSilent, 0},
    {"Utf8EmptyString", kREALTextEncodingUTF8, "", kPlain, u"", kSilent, 0},
    {"UnknownAsciiWidened", kREALTextEncodingUnknown, "abc", kPlain, u"abc", kSilent, 0},
    {"AsciiUnterminatedWidenedByLength", kREALTextEncodingASCII, "abc", Unterminated(), u"abc",
     kSilent, 0},
    {"Utf8LettersDecoded", kREALTextEncodingUTF8, "h\xC3\xA9 \xE2\x82\xAC\xF0\x9F\x98\x80", kPlain,
     u"h\u00E9 \u20AC\U0001F600", Lines{kTryUtf8}, 0},
    {"Utf8UnterminatedDecodedByLength", kREALTextEncodingUTF8, "\xC3\xA9", Unterminated(),
     u"\u00E9", Lines{kTryUtf8}, 0},
    {"AsciiWithHighBytesDecodedAsUtf8", kREALTextEncodingASCII, "caf\xC3\xA9", kPlain, u"caf\u00E9",
     Lines{kTryUtf8}, 0},
    {"AsciiWithLoneE9EndsThere", kREALTextEncodingASCII, "caf\xE9s", kPlain, u"caf",
     Lines{kTryUtf8, "KVX Debug: Illegal UTF-8 sequence! 3"}, 0},
    {"MacRomanHighByteFromHost", kREALTextEncodingMacRoman, "caf\x8E", kPlain, u"caf\u00E9",
     kSilent, 1},
    {"IsoLatin1HighByteFromHost", kREALTextEncodingISOLatin1, "\xE9", kPlain, u"\u00E9", kSilent,
     1},
    {"WindowsLatin1HighByteFromHost", kREALTextEncodingWindowsLatin1, "5\x80", kPlain, u"5\u20AC",
     kSilent, 1},
    {"UnknownHighBytesRebuiltAsWindowsLatin1", kREALTextEncodingUnknown, "caf\xE9 \x80", kPlain,
     u"caf\u00E9 \u20AC", kSilent, 1},
    {"Utf16FromHost", kREALTextEncodingUTF16, Utf16Bytes(u"h\u00E9\U0001F600"), kPlain,
     u"h\u00E9\U0001F600", kSilent, 1},
    {"Utf16AsciiStillFromHost", kREALTextEncodingUTF16, Utf16Bytes(u"abc"), kPlain, u"abc", kSilent,
     1},
    {"Utf32FromHost", kREALTextEncodingUTF32, Utf32Bytes(U"h\u00E9\U0001F600"), kPlain,
     u"h\u00E9\U0001F600", kSilent, 1},
    {"OtherEncodingLeftToHost", 0x0202, "abc", kPlain, u"", Lines{kStringDataFailed}, 1},
    {"StringDataFailsEmpty", kREALTextEncodingWindowsLatin1, "caf\xE9", DataFails(), u"",
     Lines{kStringDataFailed}, 1},
    {"Utf16UnterminatedCopied", kREALTextEncodingUTF16, Utf16Bytes(u"ab"), Unterminated(), u"ab",
     Lines{kNotTerminated}, 1},
    {"MacRomanUnterminatedCopied", kREALTextEncodingMacRoman, "\x8E", Unterminated(), u"\u00E9",
     Lines{kNotTerminated}, 1},
    {"SwappedUnitsSwappedBackAndMarkDropped", kREALTextEncodingUTF16, Utf16Bytes(u"h\u00E9"),
     Marked(StringQuirks::Bom::kBigEndian), u"h\u00E9", Lines{kSwap}, 1},
    {"UnterminatedAndSwappedRepairedInOrder", kREALTextEncodingWindowsLatin1, "caf\xE9",
     Marked(StringQuirks::Bom::kBigEndian, true), u"caf\u00E9", Lines{kNotTerminated, kSwap}, 1},
    {"LeadingMarkDropped", kREALTextEncodingUTF16, Utf16Bytes(u"ab"),
     Marked(StringQuirks::Bom::kLittleEndian), u"ab", kSilent, 1},
    {"MarkThenSwappedMarkBothDropped", kREALTextEncodingUTF16, Utf16Bytes(u"\uFEFF\uFFFEab"),
     kPlain, u"ab", kSilent, 1},
    {"MarkAloneEmpty", kREALTextEncodingUTF16, "", Marked(StringQuirks::Bom::kLittleEndian), u"",
     kSilent, 1},
    {"SwappedMarkInsideTextKept", kREALTextEncodingUTF16, Utf16Bytes(u"a\uFFFE"), kPlain,
     u"a\uFFFE", kSilent, 1},
};
// GoogleTest wants test names that are unique and hold only letters, digits and underscores, which
// matters when naming a new row.
INSTANTIATE_TEST_SUITE_P(Table, RbTextReadTest, ::testing::ValuesIn(kReadCases),
                         testing::CaseName());

TEST(RbTextRebuildTest, UnknownHighBytesViewAWindowsLatin1CopyAndLetTheOriginalGo) {
  InProcessPlugin plugin;
  sim::SimHost& host = plugin.host();
  SetDebugging(1);
  HostString s = host.NewString("caf\xE9", kREALTextEncodingUnknown);
  {
    rbText view(s);
    // Already 1 before any text is asked for: the copy is made while the view is constructed.
    EXPECT_EQ(host.ServiceCalls("REALBuildStringWithEncoding"), 1);
    EXPECT_EQ(host.RefCount(s), 1);  // the view's lock moved to the copy
    ASSERT_EQ(host.LiveStrings(), 2u);
    EXPECT_EQ(TextOf(view), u"caf\u00E9");
    // The view does not show its copy, so the handle is taken from the last recorded
    // PluginGetStringData call. That call exists only because TextOf ran first.
    HostString converted = nullptr;
    for (const auto& call : host.calls()) {
      if (call.service == "PluginGetStringData") {
        converted = static_cast<HostString>(const_cast<void*>(call.handle));
      }
    }
    ASSERT_NE(converted, nullptr);
    EXPECT_NE(converted, s);
    EXPECT_EQ(host.EncodingOf(converted), kREALTextEncodingWindowsLatin1);
    // The same four bytes as the original: the rebuild changes the encoding tag, not the content.
    EXPECT_EQ(host.BytesOf(converted), "caf\xE9");
    EXPECT_EQ(host.RefCount(converted), 1);  // only the view's own lock
  }
  EXPECT_TRUE(host.debug_lines().empty());  // no failure line after a successful rebuild
  EXPECT_EQ(host.LiveStrings(), 1u);
  EXPECT_EQ(host.faults(), Lines{});
  host.ReleaseString(s);
}

// ASCII bytes mean the same under the unknown tag as under Windows Latin 1, so a copy would gain
// nothing.
TEST(RbTextRebuildTest, UnknownAsciiIsNotRebuilt) {
  InProcessPlugin plugin;
  HostString s = plugin.host().NewString("abc", kREALTextEncodingUnknown);
  {
    rbText view(s);
    EXPECT_EQ(TextOf(view), u"abc");
  }
  EXPECT_EQ(plugin.host().ServiceCalls("REALBuildStringWithEncoding"), 0);
  plugin.host().ReleaseString(s);
}

TEST(RbTextRebuildTest, NoRebuiltStringLeavesTheViewEmpty) {
  sim::HostConfig config = sim::HostOfVersion(2021.0);
  // Must be set before the plug-in is made from this config.
  config.missing = {"REALBuildStringWithEncoding"};
  InProcessPlugin plugin(config);
  sim::SimHost& host = plugin.host();
  SetDebugging(1);
  HostString s = host.NewString("caf\xE9", kREALTextEncodingUnknown);
  {
    rbText view(s);
    // The view has let go of the original although no copy took its place, so it holds no string
    // at all from here on.
    EXPECT_EQ(host.RefCount(s), 1);
    EXPECT_EQ(TextOf(view), u"");
  }
  EXPECT_EQ(host.debug_lines(), Lines{"KVX Debug: REALBuildUnicodeString failed"});
  EXPECT_EQ(host.ServiceCalls("PluginGetStringData"), 0);
  // Still 1 after destruction: the reference given up earlier must not be given up a second time.
  EXPECT_EQ(host.RefCount(s), 1);
  EXPECT_EQ(host.faults(), Lines{});
  host.ReleaseString(s);
}

TEST(RbTextNullTest, EmptyWithoutAskingTheHost) {
  InProcessPlugin plugin;
  SetDebugging(1);
  {
    rbText view(nullptr);
    EXPECT_EQ(TextOf(view), u"");
  }
  // No call at all, which rules out locking or unlocking a nil string as well as reading it.
  EXPECT_TRUE(plugin.host().calls().empty());
  EXPECT_TRUE(plugin.host().debug_lines().empty());
}

// Each row takes away one service and stores a string without quirks, so a difference from the
// usual result comes from that service alone.
struct LackingCase {
  const char* name;
  const char* missing;
  TextEncoding encoding;
  std::string bytes;
  std::u16string text;
  Lines lines;
};
void PrintTo(const LackingCase& row, std::ostream* out) { *out << row.name; }

// Not built on InProcessPluginTest, since the plug-in has to start from a config that depends on
// the row.
class RbTextHostLackingTest : public ::testing::TestWithParam<LackingCase> {};

TEST_P(RbTextHostLackingTest, ReadsWhatItCan) {
  const LackingCase& row = GetParam();
  sim::HostConfig config = sim::HostOfVersion(2021.0);
  config.missing = {row.missing};
  InProcessPlugin plugin(config);
  sim::SimHost& host = plugin.host();
  SetDebugging(1);
  HostString s = host.NewString(row.bytes, row.encoding);
  {
    rbText view(s);
    EXPECT_EQ(TextOf(view), row.text);
  }
  EXPECT_EQ(host.debug_lines(), row.lines);
  // This matters most in the REALLockString rows: a view that unlocked without having locked would
  // take the creator's reference and leave 0.
  EXPECT_EQ(host.RefCount(s), 1);
  EXPECT_EQ(host.HeldStringData(), 0u);
  EXPECT_EQ(host.faults(), Lines{});
  host.ReleaseString(s);
}

// Expected where the length can be had but the bytes cannot, as without StringGetCString. Without
// LenB the view is empty too, but silently.
constexpr const char* kNoData = "KVX Debug: data is NULL, so size fixed to zero.";

// UTF-16 text needs neither LenB nor StringGetCString, as the host converts it. Without
// REALGetStringEncoding the host converts the rest too: "h\xC3\xA9" then reads correctly without
// the UTF-8 line it has in kReadCases. ASCII survives the loss of PluginGetStringData because it
// is widened from the stored bytes.
const LackingCase kLackingCases[] = {
    {"NoLenBAsciiEmpty", "LenB", kREALTextEncodingASCII, "abc", u"", kSilent},
    {"NoLenBUtf8LettersEmpty", "LenB", kREALTextEncodingUTF8, "\xC3\xA9", u"", kSilent},
    {"NoLenBHighBytesEmpty", "LenB", kREALTextEncodingWindowsLatin1, "caf\xE9", u"", kSilent},
    {"NoLenBUnknownHighBytesEmpty", "LenB", kREALTextEncodingUnknown, "caf\xE9", u"", kSilent},
    {"NoLenBUtf16StillFromHost", "LenB", kREALTextEncodingUTF16, Utf16Bytes(u"ab"), u"ab", kSilent},
    {"NoCStringUtf8Empty", "StringGetCString", kREALTextEncodingUTF8, "abc", u"", Lines{kNoData}},
    {"NoCStringHighBytesEmpty", "StringGetCString", kREALTextEncodingMacRoman, "caf\x8E", u"",
     Lines{kNoData}},
    {"NoCStringUtf16StillFromHost", "StringGetCString", kREALTextEncodingUTF16, Utf16Bytes(u"ab"),
     u"ab", kSilent},
    {"NoStringDataUtf16Empty", "PluginGetStringData", kREALTextEncodingUTF16, Utf16Bytes(u"ab"),
     u"", Lines{kStringDataFailed}},
    {"NoStringDataAsciiStillWidened", "PluginGetStringData", kREALTextEncodingASCII, "abc", u"abc",
     kSilent},
    {"NoEncodingServiceUtf16FromHost", "REALGetStringEncoding", kREALTextEncodingUTF16,
     Utf16Bytes(u"ab"), u"ab", kSilent},
    {"NoEncodingServiceUtf8FromHost", "REALGetStringEncoding", kREALTextEncodingUTF8, "h\xC3\xA9",
     u"h\u00E9", kSilent},
    {"NoEncodingServiceAsciiFromHost", "REALGetStringEncoding", kREALTextEncodingASCII, "abc",
     u"abc", kSilent},
    {"NoLockUtf8LettersStillRead", "REALLockString", kREALTextEncodingUTF8, "h\xC3\xA9", u"h\u00E9",
     Lines{kTryUtf8}},
    {"NoLockUtf16StillFromHost", "REALLockString", kREALTextEncodingUTF16, Utf16Bytes(u"ab"), u"ab",
     kSilent},
    {"NoLockUnknownHighBytesStillRebuilt", "REALLockString", kREALTextEncodingUnknown, "caf\xE9",
     u"caf\u00E9", kSilent},
};
INSTANTIATE_TEST_SUITE_P(Table, RbTextHostLackingTest, ::testing::ValuesIn(kLackingCases),
                         testing::CaseName());

// Stored bytes the host could not give while the view was made: the UTF-8 form then
// comes from PluginGetStringData, and its repairs are the view's own.
TEST(RbTextUtf8FromHostTest, RepairsWhatTheHostHandsOver) {
  struct Row {
    const char* name;
    StringQuirks quirks;
    std::u16string text;
    Lines lines;
  };
  // The UTF-8 line comes first in each row, since the attempt is announced before the host's data
  // is fetched and repaired.
  const Row rows[] = {
      {"Terminated", kPlain, u"h\u00E9", Lines{kTryUtf8}},
      {"Unterminated", Unterminated(), u"h\u00E9", Lines{kTryUtf8, kNotTerminated}},
      {"DataFails", DataFails(), u"", Lines{kTryUtf8, kStringDataFailed}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    sim::HostConfig config = sim::HostOfVersion(2021.0);
    config.missing = {"StringGetCString"};
    // A new plug-in and host for each row, so that call counts and debugger lines start from
    // nothing.
    InProcessPlugin plugin(config);
    sim::SimHost& host = plugin.host();
    SetDebugging(1);
    HostString s = host.NewString("h\xC3\xA9", kREALTextEncodingUTF8, row.quirks);
    {
      rbText view(s);
      // The moment matters. Left missing, the service would leave a UTF-8 string empty, as in
      // NoCStringUtf8Empty; restored before the view was made, the bytes would be decoded without
      // PluginGetStringData, as in Utf8LettersDecoded. Only a return between construction and the
      // first request leads to the host's conversion.
      host.SetMissing("StringGetCString", false);
      EXPECT_EQ(TextOf(view), row.text);
      EXPECT_EQ(host.ServiceCalls("PluginGetStringData"), 1);
    }
    EXPECT_EQ(host.debug_lines(), row.lines);
    // Covers the failing row too: a request that gave no data must leave nothing held, and
    // faults() below must show no needless hand-back.
    EXPECT_EQ(host.HeldStringData(), 0u);
    EXPECT_EQ(host.RefCount(s), 1);
    EXPECT_EQ(host.faults(), Lines{});
    host.ReleaseString(s);
  }
}

}  // namespace
}  // namespace qel
