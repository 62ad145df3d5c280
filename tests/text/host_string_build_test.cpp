/*
 * Checks how text in various encodings becomes a host string, with a simulated host standing in
 * for the real one. A table fixes, for each host version and encoding, which services are called
 * in which order and what bytes and tag result. Further tests cover UTF-32 staging around its size
 * limit, input that yields null, and the debug lines for refused or odd input. The last group
 * makes host services throw and checks that the failure ends as an exception raised in the host
 * while the caller gets null.
 */
#include "text/host_string_build.h"

#include <gtest/gtest.h>

#include <functional>
#include <new>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "diagnostics/debug_log.h"
#include "support/case_name.h"
#include "support/in_process_plugin.h"
#include "support/text_bytes.h"

namespace qel {
namespace {

using testing::InProcessPlugin;
using testing::Utf16Bytes;
using testing::Utf32Bytes;

// The services a build reaches, in order.
std::string BuildCalls(const sim::SimHost& host) {
  std::string calls;
  for (const auto& call : host.calls()) {
    // rfind with position 0 can match at the start only, so this is a prefix test that takes in
    // both build services. Other calls are left out, so they may change without breaking the
    // table.
    if (call.service.rfind("REALBuild", 0) == 0 || call.service == "REALConvertString" ||
        call.service == "REALSetStringEncoding" || call.service == "REALUnlockString") {
      calls += (calls.empty() ? "" : " ") + call.service;
    }
  }
  return calls;
}

// The host version decides which services may be used, calls is the expected list from BuildCalls,
// joined by spaces, and result_encoding may differ from encoding, because the text can be retagged
// or converted on the way.
struct BuildCase {
  const char* name;
  double host_version;
  TextEncoding encoding;
  std::string input;
  const char* calls;
  TextEncoding result_encoding;
  std::string result;
};
void PrintTo(const BuildCase& row, std::ostream* out) { *out << row.name; }

class REALBuildUnicodeStringTest : public ::testing::TestWithParam<BuildCase> {};

TEST_P(REALBuildUnicodeStringTest, BuildsThroughTheHostsServices) {
  const BuildCase& row = GetParam();
  InProcessPlugin plugin(sim::HostOfVersion(row.host_version));
  sim::SimHost& host = plugin.host();
  // The size is passed separately because the UTF-16 and UTF-32 inputs contain zero bytes.
  HostString s = REALBuildUnicodeString(row.input.data(), static_cast<int64_t>(row.input.size()),
                                        row.encoding);
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(BuildCalls(host), row.calls);
  EXPECT_EQ(host.EncodingOf(s), row.result_encoding);
  EXPECT_EQ(host.BytesOf(s), row.result);
  // The caller receives the only reference, so one release must be enough.
  EXPECT_EQ(host.RefCount(s), 1);
  host.ReleaseString(s);
}

constexpr const char* kOneCall = "REALBuildStringWithEncoding";
constexpr const char* kBuildThenTag = "REALBuildString REALSetStringEncoding";
// Text that arrives as UTF-16 or UTF-32 is built first and then converted to UTF-8. The conversion
// yields another string, so the first one is unlocked after it and not before.
constexpr const char* kOneCallConverted =
    "REALBuildStringWithEncoding REALConvertString REALUnlockString";
constexpr const char* kTagConverted =
    "REALBuildString REALSetStringEncoding REALConvertString REALUnlockString";

// Versions 2011.9 and 2012.0 lie on either side of the switch from build-then-tag to a single
// call. Bytes 7F and 80 mark the edge of ASCII: text wholly below 80 in a one-byte encoding is
// tagged ASCII, while one high byte keeps the given tag. In Utf32TrailingBytesIgnored five bytes
// hold one whole value and the fifth is dropped. In the last row 61 stays, D800 leaves nothing,
// and 110000 becomes U+FFFD, whose UTF-8 form is EF BF BD.
const BuildCase kBuildCases[] = {
    {"Utf8OneCall", 2012.0, kREALTextEncodingUTF8, "abc", kOneCall, kREALTextEncodingUTF8, "abc"},
    {"Utf8BeforeEncodingsBuildsThenTags", 2011.9, kREALTextEncodingUTF8, "abc", kBuildThenTag,
     kREALTextEncodingUTF8, "abc"},
    {"AsciiKeptWithHighByte", 2012.0, kREALTextEncodingASCII, "caf\xE9", kOneCall,
     kREALTextEncodingASCII, "caf\xE9"},
    {"MacRomanAsciiDowngraded", 2012.0, kREALTextEncodingMacRoman, "abc", kOneCall,
     kREALTextEncodingASCII, "abc"},
    {"IsoLatin1AsciiDowngraded", 2012.0, kREALTextEncodingISOLatin1, "a~", kOneCall,
     kREALTextEncodingASCII, "a~"},
    {"WindowsLatin1HighKept", 2012.0, kREALTextEncodingWindowsLatin1, "caf\xE9", kOneCall,
     kREALTextEncodingWindowsLatin1, "caf\xE9"},
    {"UnknownAsciiDowngraded", 2012.0, kREALTextEncodingUnknown, "\x7F", kOneCall,
     kREALTextEncodingASCII, "\x7F"},
    {"UnknownHighKept", 2011.0, kREALTextEncodingUnknown, "\x80", kBuildThenTag,
     kREALTextEncodingUnknown, "\x80"},
    {"OtherValueBuiltUnchanged", 2012.0, 0x1234, "abc", kOneCall, 0x1234, "abc"},
    {"Utf16ConvertedToUtf8", 2012.0, kREALTextEncodingUTF16, Utf16Bytes(u"h\u00E9"),
     kOneCallConverted, kREALTextEncodingUTF8, "h\xC3\xA9"},
    {"Utf16BeforeEncodings", 2011.0, kREALTextEncodingUTF16, Utf16Bytes(u"h\u00E9"), kTagConverted,
     kREALTextEncodingUTF8, "h\xC3\xA9"},
    {"Utf32HandedToHostFrom2013", 2013.0, kREALTextEncodingUTF32, Utf32Bytes(U"h\U0001F600"),
     kOneCallConverted, kREALTextEncodingUTF8, "h\xF0\x9F\x98\x80"},
    {"Utf32StagedAsUtf16Before2013", 2012.0, kREALTextEncodingUTF32, Utf32Bytes(U"h\U0001F600"),
     kOneCallConverted, kREALTextEncodingUTF8, "h\xF0\x9F\x98\x80"},
    {"Utf32StagedBeforeEncodings", 2011.0, kREALTextEncodingUTF32, Utf32Bytes(U"\u00E9"),
     kTagConverted, kREALTextEncodingUTF8, "\xC3\xA9"},
    {"Utf32TrailingBytesIgnored", 2012.0, kREALTextEncodingUTF32, Utf32Bytes(U"A") + "B",
     kOneCallConverted, kREALTextEncodingUTF8, "A"},
    {"Utf32StagingDropsSurrogatesAndCapsRange", 2012.0, kREALTextEncodingUTF32,
     Utf32Bytes(std::u32string{U'a', 0xD800, 0x110000}), kOneCallConverted, kREALTextEncodingUTF8,
     "a\xEF\xBF\xBD"},
};
INSTANTIATE_TEST_SUITE_P(Table, REALBuildUnicodeStringTest, ::testing::ValuesIn(kBuildCases),
                         testing::CaseName());

// 199 values are staged on the stack, 200 in a block; both must come out whole.
TEST(REALBuildUnicodeStringStagingTest, SupplementaryValuesAroundTheStackLimit) {
  // U+1F600 needs two UTF-16 units, so the staged text has twice as many units as there are
  // values: 398, 400 and 2000. Characters of one unit would fill only half of that room and would
  // not test the limit as hard.
  for (size_t count : {size_t{199}, size_t{200}, size_t{1000}}) {
    SCOPED_TRACE(count);
    InProcessPlugin plugin(sim::HostOfVersion(2012.0));
    const std::string bytes = Utf32Bytes(std::u32string(count, U'\U0001F600'));
    HostString s = REALBuildUnicodeString(bytes.data(), static_cast<int64_t>(bytes.size()),
                                          kREALTextEncodingUTF32);
    ASSERT_NE(s, nullptr);
    std::string expected;
    // Each value ends as four UTF-8 bytes, so a text cut or overwritten at any place differs from
    // this.
    for (size_t i = 0; i < count; ++i) expected += "\xF0\x9F\x98\x80";
    EXPECT_EQ(plugin.host().BytesOf(s), expected);
    plugin.host().ReleaseString(s);
  }
}

// Null data, a zero count and a negative count are turned away before any host service is reached.
// Debugging is on, so the empty log shows that this is silent by design and not because logging
// was off.
TEST(REALBuildUnicodeStringTest, NothingToBuildGivesNullSilently) {
  InProcessPlugin plugin;
  SetDebugging(1);
  EXPECT_EQ(REALBuildUnicodeString(nullptr, 3, kREALTextEncodingUTF8), nullptr);
  EXPECT_EQ(REALBuildUnicodeString("abc", 0, kREALTextEncodingUTF8), nullptr);
  EXPECT_EQ(REALBuildUnicodeString("abc", -1, kREALTextEncodingUTF8), nullptr);
  EXPECT_TRUE(plugin.host().calls().empty());
  EXPECT_TRUE(plugin.host().debug_lines().empty());
}

// The count of 3 passes the check for nothing to build, but holds no whole value, as 3 / 4 is 0.
// The outcome is an empty string that the caller must release, not the null that a count of 0
// gives.
TEST(REALBuildUnicodeStringTest, Utf32OfFewerThanFourBytesHandsOnAnEmptyText) {
  InProcessPlugin plugin(sim::HostOfVersion(2012.0));
  HostString s = REALBuildUnicodeString("abc", 3, kREALTextEncodingUTF32);
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(plugin.host().BytesOf(s), "");
  plugin.host().ReleaseString(s);
}

// The build is stored as a function because it has to run after the plug-in is up and debugging is
// set, and once for each setting. The missing services are removed from the host before that.
struct DiagnosticCase {
  const char* name;
  double host_version;
  std::set<std::string> missing;
  std::function<HostString()> build;
  std::vector<std::string> lines;
};
void PrintTo(const DiagnosticCase& row, std::ostream* out) { *out << row.name; }

class BuildDiagnosticsTest : public ::testing::TestWithParam<DiagnosticCase> {};

// Each line is written only while debugging is on.
TEST_P(BuildDiagnosticsTest, LogsOnlyWhileDebugging) {
  // Each pass starts a new plug-in, so lines from the first cannot be counted in the second.
  for (uint8_t debugging : {0, 1}) {
    sim::HostConfig config = sim::HostOfVersion(GetParam().host_version);
    config.missing = GetParam().missing;
    InProcessPlugin plugin(config);
    SetDebugging(debugging);
    HostString s = GetParam().build();
    // Rows may yield a string or null; only a string holds a reference to give back.
    if (s != nullptr) plugin.host().ReleaseString(s);
    EXPECT_EQ(plugin.host().debug_lines(),
              debugging != 0 ? GetParam().lines : std::vector<std::string>{});
  }
}

// In CountTooBig 0x80000000 is one more than a signed 32-bit count can hold, and the buffer has a
// single character, so the count must be refused before the data is read. 0xFFFFFFFF is logged as
// 4294967295, which shows that the encoding is printed unsigned and not as -1. CString2RBUtf32
// passes null and still expects its line, so the encoding is looked at before the text.
const DiagnosticCase kDiagnosticCases[] = {
    {"CountTooBig",
     2012.0,
     {},
     [] { return REALBuildUnicodeString("x", 0x80000000LL, kREALTextEncodingUTF8); },
     {"KVX Debug: Count too big for REALBuildUnicodeString."}},
    {"UnknownEncodingInDecimal",
     2012.0,
     {},
     [] { return REALBuildUnicodeString("x", 1, 0xFFFFFFFF); },
     {"KVX Debug: Unknown encoding in REALBuildUnicodeString 4294967295"}},
    {"Utf16WithoutBuildBeforeEncodings",
     2011.0,
     {"REALBuildString"},
     [] { return REALBuildUnicodeString("\x41\x00", 2, kREALTextEncodingUTF16); },
     {"KVX Debug: Out of memory in REALBuildUnicodeStringUTF16."}},
    {"CString2RBUtf16",
     2012.0,
     {},
     [] { return CString2RB("ab", kREALTextEncodingUTF16); },
     {"KVX Debug: Error: kREALTextEncodingUTF16 not useful for CString2RB!"}},
    {"CString2RBUtf32",
     2012.0,
     {},
     [] { return CString2RB(nullptr, kREALTextEncodingUTF32); },
     {"KVX Debug: Error: kREALTextEncodingUTF32 not useful for CString2RB!"}},
    {"CString2RBNotAscii",
     2012.0,
     {},
     [] { return CString2RB("a\xE9z\xE9", kREALTextEncodingASCII); },
     {"KVX Debug: Error: text is not ascii a\xE9z\xE9"}},
};
INSTANTIATE_TEST_SUITE_P(Table, BuildDiagnosticsTest, ::testing::ValuesIn(kDiagnosticCases),
                         testing::CaseName());

TEST(CString2RBTest, NullAndEmptyGiveNull) {
  InProcessPlugin plugin;
  EXPECT_EQ(CString2RB(nullptr, kREALTextEncodingUTF8), nullptr);
  EXPECT_EQ(CString2RB("", kREALTextEncodingUTF8), nullptr);
  // An empty C string is handled like null: no string is built and the host is not called.
  EXPECT_TRUE(plugin.host().calls().empty());
}

// The tag follows the content and not just the argument: abc is retagged, while the byte E9 in the
// second text keeps the encoding that gives it its meaning.
TEST(CString2RBTest, TagsPureAsciiAsAscii) {
  InProcessPlugin plugin(sim::HostOfVersion(2012.0));
  HostString abc = CString2RB("abc", kREALTextEncodingMacRoman);
  HostString cafe = CString2RB("caf\xE9", kREALTextEncodingWindowsLatin1);
  EXPECT_EQ(plugin.host().EncodingOf(abc), kREALTextEncodingASCII);
  EXPECT_EQ(plugin.host().EncodingOf(cafe), kREALTextEncodingWindowsLatin1);
  plugin.host().ReleaseString(abc);
  plugin.host().ReleaseString(cafe);
}

TEST(UTF16ZToHostStringTest, BuildsFromTheUnitsBeforeTheTerminator) {
  InProcessPlugin plugin(sim::HostOfVersion(2012.0));
  const std::u16string empty;
  const std::u16string name = u"Text Document";
  EXPECT_EQ(UTF16ZToHostString(nullptr), nullptr);
  // The pointer leads to a zero unit, so the length found is 0 and the answer is null, as for a
  // null pointer. The named strings keep their buffers alive while they are read.
  EXPECT_EQ(UTF16ZToHostString(reinterpret_cast<const uint16_t*>(empty.c_str())), nullptr);
  HostString s = UTF16ZToHostString(reinterpret_cast<const uint16_t*>(name.c_str()));
  ASSERT_NE(s, nullptr);
  // Thirteen UTF-16 units come back as thirteen bytes, since the host string is converted to
  // UTF-8.
  EXPECT_EQ(plugin.host().BytesOf(s), "Text Document");
  plugin.host().ReleaseString(s);
}

// The guard: a failure thrown by a host service reaches the user as a host exception.
TEST(BuildGuardTest, StandardExceptionFromTheHostBecomesItsHostException) {
  sim::HostConfig config = sim::HostOfVersion(2012.0);
  // The hook fails on its first call only: 1 > 0 throws, and then 0 > 0 does not. Raising the
  // exception builds its message through the same service, so a hook that kept failing would lose
  // the message. The counter is declared before the plug-in and so outlives the hook, which holds
  // it by reference.
  int throws = 1;
  config.on_call["REALBuildStringWithEncoding"] = [&throws] {
    if (throws-- > 0) throw std::bad_alloc();
  };
  InProcessPlugin plugin(config);
  EXPECT_EQ(CString2RB("abc", kREALTextEncodingUTF8), nullptr);
  ASSERT_EQ(plugin.host().raised().size(), 1u);
  EXPECT_EQ(plugin.host().raised()[0].class_name, "OutOfMemoryException");
  // The end of the message is the text of what(), whose wording for bad_alloc is left to the
  // standard library.
  EXPECT_EQ(plugin.host().raised()[0].message, "Failed to allocate memory: std::bad_alloc");
}

TEST(BuildGuardTest, AnyOtherThrowBecomesARuntimeException) {
  // On this version a string is built and then tagged, so throwing from the tagging service
  // strikes when the string already exists.
  sim::HostConfig config = sim::HostOfVersion(2011.0);
  int throws = 1;
  config.on_call["REALSetStringEncoding"] = [&throws] {
    // An int has no what() and does not derive from std::exception, so it can only reach a
    // catch-all handler, and the message is a fixed one.
    if (throws-- > 0) throw 42;
  };
  InProcessPlugin plugin(config);
  SetDebugging(1);
  EXPECT_EQ(CString2RB("abc", kREALTextEncodingUTF8), nullptr);
  ASSERT_EQ(plugin.host().raised().size(), 1u);
  EXPECT_EQ(plugin.host().raised()[0].class_name, "RuntimeException");
  EXPECT_EQ(plugin.host().raised()[0].message, "Sorry, but there was an unnamed C++ Exception.");
  EXPECT_EQ(plugin.host().debug_lines(),
            (std::vector<std::string>{"KVX Debug: Unnamed C++ Exception."}));
}

// A host that fails every build still gets its exception, only without a message.
TEST(BuildGuardTest, FailingAgainWhileRaisingEndsWithoutMessage) {
  sim::HostConfig config = sim::HostOfVersion(2012.0);
  // There is no counter here, so the build for the message throws as well. That second failure
  // must neither escape nor raise another exception, hence the single entry in raised().
  config.on_call["REALBuildStringWithEncoding"] = [] { throw std::overflow_error("again"); };
  InProcessPlugin plugin(config);
  EXPECT_EQ(CString2RB("abc", kREALTextEncodingUTF8), nullptr);
  ASSERT_EQ(plugin.host().raised().size(), 1u);
  EXPECT_EQ(plugin.host().raised()[0].class_name, "OutOfBoundsException");
  // An optional that holds an empty text is not equal to an empty optional, so this asks for a
  // message that is present but blank.
  EXPECT_EQ(plugin.host().raised()[0].message, std::optional<std::string>(""));
}

TEST(BuildGuardTest, StagedTextAndItsStringAreReleasedWhenAFailurePassesThrough) {
  sim::HostConfig config = sim::HostOfVersion(2012.0);
  int throws = 1;
  // Conversion follows the build, so when this throws both the staged units and the unconverted
  // string exist.
  config.on_call["REALConvertString"] = [&throws] {
    if (throws-- > 0) throw std::runtime_error("convert");
  };
  InProcessPlugin plugin(config);
  // 500 values are beyond the 199 that fit on the stack, so the staged text is in a block when the
  // failure passes through.
  const std::string bytes = Utf32Bytes(std::u32string(500, U'x'));
  EXPECT_EQ(REALBuildUnicodeString(bytes.data(), static_cast<int64_t>(bytes.size()),
                                   kREALTextEncodingUTF32),
            nullptr);
  ASSERT_EQ(plugin.host().raised().size(), 1u);
  EXPECT_EQ(plugin.host().raised()[0].message, "C++ Exception: convert");
}

}  // namespace
}  // namespace qel
