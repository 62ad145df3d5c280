#ifndef QEL_TESTS_API_KIND_FIXTURE_H_
#define QEL_TESTS_API_KIND_FIXTURE_H_

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "support/folder_item_paths.h"
#include "support/loaded_plugin.h"

namespace qel::testing {

// A folder of the test's own for files, and KindKVX of a freshly loaded plug-in.
class KindFixture : public ::testing::Test {
 protected:
  void Load(sim::HostConfig config) {
    host_ = LoadPlugin(std::move(config));
    auto member = host_->FindMember("KindKVX(extends ref as FolderItem) as String");
    ASSERT_TRUE(member.has_value());
    kind_ = reinterpret_cast<HostString (*)(HostObject)>(member->function);
  }

  // KindKVX on a folder item whose path the host keeps as `bytes`; nullopt for nil.
  std::optional<std::string> Kind(const std::string& bytes, TextEncoding tag) {
    HostObject item = host_->NewFolderItem(bytes, tag);
    HostString answer = kind_(item);
    EXPECT_EQ(host_->RefCount(item), 1) << "the folder item was left locked";
    host_->Release(item);
    if (answer == nullptr) return std::nullopt;
    std::string text = host_->BytesOf(answer);
    EXPECT_EQ(host_->EncodingOf(answer), kREALTextEncodingUTF8);
    host_->ReleaseString(answer);
    return text;
  }

  TemporaryFolder folder_;
  LoadedHost host_;  // goes before the folder
  HostString (*kind_)(HostObject) = nullptr;
};

}  // namespace qel::testing

#endif  // QEL_TESTS_API_KIND_FIXTURE_H_
