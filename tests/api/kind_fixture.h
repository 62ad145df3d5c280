#ifndef QEL_TESTS_API_KIND_FIXTURE_H_
#define QEL_TESTS_API_KIND_FIXTURE_H_

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "support/folder_item_paths.h"
#include "support/kind_answer.h"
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
    return TakeKindAnswer(*host_, item, kind_(item));
  }

  TemporaryFolder folder_;
  LoadedHost host_;  // goes before the folder
  HostString (*kind_)(HostObject) = nullptr;
};

}  // namespace qel::testing

#endif  // QEL_TESTS_API_KIND_FIXTURE_H_
