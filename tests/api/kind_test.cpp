#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "api/kind_fixture.h"
#include "api/shell_says.h"
#include "support/folder_item_paths.h"

namespace qel {
namespace {

namespace fs = std::filesystem;
using testing::ShellSays;

class KindTest : public testing::KindFixture {
 protected:
  void SetUp() override {
    fs::create_directories(folder_.path() / "docs");
    for (const char* name : {"notes.txt", "README", "archive.tar.gz", "report.pdf", "letter"}) {
      folder_.Touch(name);
    }
    folder_.Touch(fs::u8path("caf\xC3\xA9.txt"));
    folder_.Touch(fs::u8path("\xD0\xB4\xD0\xB0\xD0\xBD\xD0\xBD\xD1\x8B\xD0\xB5.csv"));
    Load(sim::HostOfVersion(2019.01));
  }
};

// Every path in every encoding that can hold it gets what the shell says of the file.
TEST_F(KindTest, AnswersTheShellsTypeNameInEveryPathEncoding) {
  int asked = 0;
  for (const fs::directory_entry& entry : fs::directory_iterator(folder_.path())) {
    const std::string utf8 = entry.path().u8string();
    const std::string expected = ShellSays(entry.path());
    ASSERT_FALSE(expected.empty()) << utf8;
    for (const sim::PathEncoding& encoding : sim::kPathEncodings) {
      std::string bytes;
      if (!sim::EncodePath(utf8, encoding.bytes_in, &bytes)) continue;
      SCOPED_TRACE(utf8 + " as " + encoding.name);
      EXPECT_EQ(Kind(bytes, encoding.tag), std::optional<std::string>(expected));
      ++asked;
    }
  }
  // Eight entries; the two non-ASCII names cannot be held in ASCII, the Cyrillic one in neither
  // of the Latin encodings.
  EXPECT_EQ(asked, 8 * 5 - 2 - 2);
}

TEST_F(KindTest, MissingFileIsNilWithoutAnException) {
  const std::string path = (folder_.path() / "missing.txt").u8string();
  EXPECT_EQ(ShellSays(folder_.path() / "missing.txt"), "");
  EXPECT_EQ(Kind(path, kREALTextEncodingUTF8), std::nullopt);
  EXPECT_TRUE(host_->raised().empty());
}

// An empty path names no file; the shell, asked, may answer for some folder instead.
TEST_F(KindTest, EmptyPathIsNilInEveryEncoding) {
  for (const sim::PathEncoding& encoding : sim::kPathEncodings) {
    SCOPED_TRACE(encoding.name);
    EXPECT_EQ(Kind("", encoding.tag), std::nullopt);
  }
  EXPECT_TRUE(host_->raised().empty());
}

TEST_F(KindTest, FolderItemWithoutPathIsNil) {
  HostObject item = host_->NewInstance("FolderItem");
  EXPECT_EQ(kind_(item), nullptr);
  EXPECT_EQ(host_->RefCount(item), 1);
  host_->Release(item);
  EXPECT_TRUE(host_->raised().empty());
}

// A UTF-8 path whose decoding stops short names no file: the text before the stop would name
// another one, such as the folder above. What the decoding drops or keeps without stopping is
// read as ever.
TEST_F(KindTest, PathThatCannotBeDecodedWholeIsNil) {
  const std::string folder = (folder_.path() / "").u8string();  // with its separator
  ASSERT_FALSE(ShellSays(folder_.path()).empty());
  const std::string notes = ShellSays(folder_.path() / "notes.txt");
  const struct {
    const char* name;
    std::string path;
    std::optional<std::string> kind;
    std::optional<size_t> stop;  // the offset the decoder reports
  } kRows[] = {
      {"IllFormedAfterTheFolder", folder + "\xE9notes.txt", std::nullopt, folder.size()},
      {"TruncatedAfterTheFile", folder + "notes.txt\xE2\x82", std::nullopt, folder.size() + 9},
      {"ByteOrderMarkDropped", folder + "\xEF\xBB\xBFnotes.txt", notes, std::nullopt},
      {"ZeroByteEndsTheName", folder + std::string("notes.txt\0\xC3\xA9", 12), notes, std::nullopt},
  };
  ASSERT_TRUE(host_->SetModuleProperty("QelGlobalsKVX", "Debugging", true));
  for (const auto& row : kRows) {
    SCOPED_TRACE(row.name);
    host_->ClearDebugLines();
    EXPECT_EQ(Kind(row.path, kREALTextEncodingUTF8), row.kind);
    std::vector<std::string> expected = {"KVX Debug: UnixFilePathUTF16 file...",
                                         "KVX Debug: Try UTF8 to UTF16 conversion..."};
    if (row.stop)
      expected.push_back("KVX Debug: Illegal UTF-8 sequence! " + std::to_string(*row.stop));
    EXPECT_EQ(host_->debug_lines(), expected);
  }
  EXPECT_TRUE(host_->raised().empty());
}

TEST_F(KindTest, DebuggingShowsTheWayThePathTook) {
  ASSERT_TRUE(host_->SetModuleProperty("QelGlobalsKVX", "Debugging", true));
  const std::string path = (folder_.path() / fs::u8path("caf\xC3\xA9.txt")).u8string();
  EXPECT_TRUE(Kind(path, kREALTextEncodingUTF8).has_value());
  EXPECT_EQ(host_->debug_lines(),
            (std::vector<std::string>{"KVX Debug: UnixFilePathUTF16 file...",
                                      "KVX Debug: Try UTF8 to UTF16 conversion..."}));
}

}  // namespace
}  // namespace qel
