#ifndef QEL_TESTS_SUPPORT_FOLDER_ITEM_PATHS_H_
#define QEL_TESTS_SUPPORT_FOLDER_ITEM_PATHS_H_

// Paths for folder items: real files in a folder of the test's own, and the encodings a
// host may keep a path in (path_encodings.h of the simulated host).

#include <filesystem>

#include "path_encodings.h"
#include "temporary_folder.h"

namespace qel::testing {

// A folder of the running test's own (sim::TemporaryFolder), named for the test.
class TemporaryFolder : public sim::TemporaryFolder {
 public:
  TemporaryFolder();

  // Writes a one-byte file at `name` inside the folder; answers its full path.
  std::filesystem::path Touch(const std::filesystem::path& name) const;
};

}  // namespace qel::testing

#endif  // QEL_TESTS_SUPPORT_FOLDER_ITEM_PATHS_H_
