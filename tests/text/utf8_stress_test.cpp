// Markus Kuhn's UTF-8 decoder stress test, each line the UTF-8 path of a folder item that KindKVX
// is asked about: the decoder's "Illegal UTF-8 sequence!" line, or its absence, is what the model
// of support/utf_model.h says of the line, and nothing is left locked.

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "support/file_bytes.h"
#include "support/loaded_plugin.h"
#include "support/utf_model.h"

namespace qel {
namespace {

constexpr const char* kStressTest = QEL_SHARED_DATA_DIR "/UTF-8-test.txt";
constexpr size_t kStressTestBytes = 20010;  // its 2003 edition, byte for byte
const std::string kIllegal = "KVX Debug: Illegal UTF-8 sequence! ";

// The lines without their line feeds; the file ends with one.
std::vector<std::string> LinesOf(const std::string& bytes) {
  std::vector<std::string> lines;
  size_t start = 0;
  for (size_t end; (end = bytes.find('\n', start)) != std::string::npos; start = end + 1) {
    lines.push_back(bytes.substr(start, end - start));
  }
  if (start < bytes.size()) lines.push_back(bytes.substr(start));
  return lines;
}

TEST(Utf8StressTest, EachLineAsAPathStopsWhereTheModelStops) {
  const std::string bytes = testing::FileBytes(kStressTest).value_or("");
  ASSERT_EQ(bytes.size(), kStressTestBytes) << kStressTest;
  testing::LoadedHost host = testing::LoadPlugin(sim::HostOfVersion(2019.01));
  auto member = host->FindMember("KindKVX(extends ref as FolderItem) as String");
  ASSERT_TRUE(member.has_value());
  auto kind = reinterpret_cast<HostString (*)(HostObject)>(member->function);
  ASSERT_TRUE(host->SetModuleProperty("QelGlobalsKVX", "Debugging", true));

  const std::vector<std::string> lines = LinesOf(bytes);
  for (size_t i = 0; i < lines.size(); ++i) {
    SCOPED_TRACE("line " + std::to_string(i + 1));
    host->ClearDebugLines();
    HostObject item = host->NewFolderItem(lines[i], kREALTextEncodingUTF8);
    // Nil or a type name: either will do for a path that names no file; but one that cannot be
    // decoded whole names none at all.
    HostString answer = kind(item);
    const std::optional<size_t> stop = testing::ReadUtf8(lines[i]).stop;
    if (stop) {
      EXPECT_EQ(answer, nullptr) << "a path cut short at " << *stop;
    }
    EXPECT_EQ(host->RefCount(item), 1) << "the folder item was left locked";
    host->Release(item);
    if (answer != nullptr) host->ReleaseString(answer);
    EXPECT_EQ(host->LiveStrings(), 0u);
    EXPECT_EQ(host->HeldStringData(), 0u);

    std::vector<std::string> reported;
    for (const std::string& line : host->debug_lines()) {
      if (line.compare(0, kIllegal.size(), kIllegal) == 0) reported.push_back(line);
    }
    std::vector<std::string> expected;
    if (stop) expected.push_back(kIllegal + std::to_string(*stop));
    EXPECT_EQ(reported, expected);
  }
  EXPECT_EQ(host->LiveObjects(), 0u);
  EXPECT_TRUE(host->faults().empty());
}

}  // namespace
}  // namespace qel
