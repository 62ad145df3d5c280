/*
 * Runs FolderItemPath and the string copies under it against a simulated host, which counts
 * references and records service calls and debug lines. The tests cover when the holder asks the
 * host, when it remembers its answer, and that it gives back the references it took. The table at
 * the end feeds paths in several encodings through the same route and checks the units that
 * arrive. Holders live in inner blocks, so that the checks after a block also see what the
 * destructor did.
 */
#include "text/folder_item_path.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "diagnostics/debug_log.h"
#include "platform/platform.h"
#include "support/case_name.h"
#include "support/in_process_plugin.h"
#include "support/text_bytes.h"

namespace qel {
namespace {

using testing::InProcessPlugin;
using testing::Utf16Bytes;
using testing::Utf16Text;
using Lines = std::vector<std::string>;

// The first line is logged when the holder has an item to ask, the second when its item is null,
// so the log shows which way a request went.
constexpr const char* kFileLine = "KVX Debug: UnixFilePathUTF16 file...";
constexpr const char* kPathLine = "KVX Debug: UnixFilePathUTF16 path...";

using FolderItemPathTest = testing::InProcessPluginTest<::testing::Test>;

TEST_F(FolderItemPathTest, NullItemLocksNothingAndAnswersNullEachTime) {
  SetDebugging(1);
  {
    FolderItemPath holder(nullptr);
    EXPECT_EQ(holder.UnixFilePathUTF16(), nullptr);
    EXPECT_EQ(holder.UnixFilePathUTF16(), nullptr);
  }
  EXPECT_TRUE(host().calls().empty());
  EXPECT_EQ(host().debug_lines(), (Lines{kPathLine, kPathLine}));  // null is not remembered
}

TEST_F(FolderItemPathTest, SecondRequestGivesTheSameCopyWithoutAskingTheHost) {
  SetDebugging(1);
  HostObject item = host().NewFolderItem("/tmp/a", kREALTextEncodingUTF8);
  {
    FolderItemPath holder(item);
    const uint16_t* first = holder.UnixFilePathUTF16();
    ASSERT_NE(first, nullptr);
    // The same pointer, not just equal text: the holder keeps its copy, and the pointer stays
    // usable while the holder lives.
    EXPECT_EQ(holder.UnixFilePathUTF16(), first);
    EXPECT_EQ(Utf16Text(first), u"/tmp/a");
  }
  EXPECT_EQ(host().ServiceCalls("REALpathFromFolderItem"), 1);
  // Two requests but one line: a remembered path is answered before anything is logged.
  EXPECT_EQ(host().debug_lines(), Lines{kFileLine});
  host().Release(item);
}

TEST(FolderItemPathNoPathTest, AnswersNullAndAsksAgain) {
  struct Row {
    const char* name;
    bool service_missing;
  };
  for (const Row& row : {Row{"ServiceMissing", true}, Row{"ItemWithoutPath", false}}) {
    SCOPED_TRACE(row.name);
    sim::HostConfig config = sim::HostOfVersion(2021.0);
    // With the service absent the path cannot be asked for at all; in the other row the service is
    // there but has no path to give. Both must look the same to the caller.
    if (row.service_missing) config.missing = {"REALpathFromFolderItem"};
    InProcessPlugin plugin(config);
    sim::SimHost& host = plugin.host();
    SetDebugging(1);
    HostObject item = host.NewInstance("FolderItem");
    {
      FolderItemPath holder(item);
      EXPECT_EQ(holder.UnixFilePathUTF16(), nullptr);
      EXPECT_EQ(holder.UnixFilePathUTF16(), nullptr);
      // One reference belongs to the test, from NewInstance, and one to the holder. Two failed
      // requests must not add a third.
      EXPECT_EQ(host.RefCount(item), 2);
    }
    EXPECT_EQ(host.RefCount(item), 1);
    // A null answer is not kept, so the second request asks again: 2 calls, or 0 where there is no
    // service to call.
    EXPECT_EQ(host.ServiceCalls("REALpathFromFolderItem"), row.service_missing ? 0 : 2);
    EXPECT_EQ(host.debug_lines(), (Lines{kFileLine, kFileLine}));
    host.Release(item);
  }
}

// Without a lock service nothing is locked, so nothing may be unlocked: the caller's
// references keep the item and its path alive.
TEST(FolderItemPathNoLockTest, ReadsThePathAndReleasesOnlyWhatItTook) {
  for (const char* missing : {"REALLockObject", "REALLockString"}) {
    SCOPED_TRACE(missing);
    sim::HostConfig config = sim::HostOfVersion(2021.0);
    config.missing = {missing};
    InProcessPlugin plugin(config);
    sim::SimHost& host = plugin.host();
    HostObject item = host.NewFolderItem("/tmp/caf\xC3\xA9", kREALTextEncodingUTF8);
    {
      FolderItemPath holder(item);
      const uint16_t* path = holder.UnixFilePathUTF16();
      ASSERT_NE(path, nullptr);
      EXPECT_EQ(Utf16Text(path), u"/tmp/caf\u00E9");
    }
    // Back at the test's own reference; an unlock without a matching lock would leave 0 here.
    EXPECT_EQ(host.RefCount(item), 1);
    host.Release(item);
  }
}

// Only a path gives up where decoding stops short; any other reader keeps the text before.
TEST_F(FolderItemPathTest, OnlyAPathIsLostWhereDecodingStopsShort) {
  SetDebugging(1);
  // The literal is split because a hex escape takes in all hex digits after it, and c and d are
  // hex digits. The bytes are 61 62 E9 63 64: E9 opens a three-byte sequence, 63 cannot continue
  // it, so decoding stops at offset 2.
  HostString s = host().NewString(
      "ab\xE9"
      "cd",
      kREALTextEncodingUTF8);
  void* copy = HostStringToUTF16Copy(s);
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(Utf16Text(static_cast<const uint16_t*>(copy)), u"ab");
  FreeZeroed(copy);
  EXPECT_EQ(PathStringToUTF16Copy(s), nullptr);
  // Both functions decode and log alike, two lines each, and differ in what they do with the
  // shortened result.
  EXPECT_EQ(host().debug_lines(), (Lines{"KVX Debug: Try UTF8 to UTF16 conversion...",
                                         "KVX Debug: Illegal UTF-8 sequence! 2",
                                         "KVX Debug: Try UTF8 to UTF16 conversion...",
                                         "KVX Debug: Illegal UTF-8 sequence! 2"}));
}

TEST_F(FolderItemPathTest, NullGivesNullWithoutAskingTheHost) {
  EXPECT_EQ(FolderItemToUTF16Path(nullptr), nullptr);
  EXPECT_EQ(HostStringToUTF16Copy(nullptr), nullptr);
  EXPECT_TRUE(host().calls().empty());
}

// The bytes are a std::string so that a row can hold a zero byte. An empty text in units means a
// path with no characters, which must not come back as null; nullopt means null.
struct PathCase {
  const char* name;
  std::string bytes;
  TextEncoding encoding;
  std::optional<std::u16string> units;  // nullopt: no path
};
void PrintTo(const PathCase& row, std::ostream* out) { *out << row.name; }

using FolderItemPathCopyTest = testing::InProcessPluginTest<::testing::TestWithParam<PathCase>>;

TEST_P(FolderItemPathCopyTest, ArrivesAsUtf16AndEverythingGoesBackOnce) {
  const PathCase& row = GetParam();
  HostObject item = host().NewFolderItem(row.bytes, row.encoding);
  {
    FolderItemPath holder(item);
    const uint16_t* path = holder.UnixFilePathUTF16();
    // The item stays locked while the holder lives, whether or not a path came out.
    EXPECT_EQ(host().RefCount(item), 2);
    ASSERT_EQ(path != nullptr, row.units.has_value());
    if (path != nullptr) {
      const size_t n = row.units->size();
      // Compared by count, since a path may hold a zero unit that would end a comparison by
      // terminator too early.
      EXPECT_EQ(Utf16Text(path, n), *row.units);
      for (size_t i = n; i < n + 4; ++i) {
        EXPECT_EQ(path[i], 0) << "four zero units close the copy, unit " << i;
      }
    }
  }
  EXPECT_EQ(host().RefCount(item), 1);
  EXPECT_EQ(host().ServiceCalls("REALUnlockObject"), 1);
  // Debugging is not switched on in this test, so even the rows whose decoding stops must log
  // nothing.
  EXPECT_TRUE(host().debug_lines().empty());
  host().Release(item);
}

// Utf8ZeroByteKept needs explicit lengths, as a literal alone would end at its zero: five
// characters of /tmp/, two bytes for U+00E9, the zero and b make 9 bytes, and 8 units once U+00E9
// is a single one.
const PathCase kPathCases[] = {
    {"Utf8Letters", "/home/l\xC3\xA9o/\xE2\x82\xAC\xF0\x9F\x98\x80.txt", kREALTextEncodingUTF8,
     u"/home/l\u00E9o/\u20AC\U0001F600.txt"},
    {"Utf8AsciiWidened", "/tmp/a b.txt", kREALTextEncodingUTF8, u"/tmp/a b.txt"},
    {"AsciiWidened", "/tmp/x", kREALTextEncodingASCII, u"/tmp/x"},
    {"WindowsLatin1FromHost", "C:\\caf\xE9", kREALTextEncodingWindowsLatin1, u"C:\\caf\u00E9"},
    {"Utf16FromHost", Utf16Bytes(u"C:\\\u00E9"), kREALTextEncodingUTF16, u"C:\\\u00E9"},
    {"EmptyPathNotNull", "", kREALTextEncodingUTF8, u""},
    // The text before a sequence that stops the decoding names another file: no path at all.
    {"Utf8IllFormedInsideNoPath", "/tmp/files/\xE9notes.txt", kREALTextEncodingUTF8, std::nullopt},
    {"Utf8TruncatedAtTheEndNoPath", "/tmp/notes.txt\xE2\x82", kREALTextEncodingUTF8, std::nullopt},
    {"AsciiTagWithHighByteNoPath", "/tmp/\xE9t\xE9", kREALTextEncodingASCII, std::nullopt},
    // What the decoding drops or keeps without stopping stays as it was.
    {"Utf8ByteOrderMarkDropped", "/tmp/\xEF\xBB\xBFnotes", kREALTextEncodingUTF8, u"/tmp/notes"},
    {"Utf8FffeDropped", "/tmp/a\xEF\xBF\xBE\xC3\xA9", kREALTextEncodingUTF8, u"/tmp/a\u00E9"},
    {"Utf8ZeroByteKept", std::string("/tmp/\xC3\xA9\0b", 9), kREALTextEncodingUTF8,
     std::u16string(u"/tmp/\u00E9\0b", 8)},
};
INSTANTIATE_TEST_SUITE_P(Table, FolderItemPathCopyTest, ::testing::ValuesIn(kPathCases),
                         testing::CaseName());

}  // namespace
}  // namespace qel
