#ifndef QEL_TESTS_SUPPORT_FOLDER_ITEM_PATHS_H_
#define QEL_TESTS_SUPPORT_FOLDER_ITEM_PATHS_H_

// Paths for folder items: real files in a folder of the test's own, and the encodings a
// host may keep a path in (path_encodings.h of the simulated host).

#include <filesystem>

#include "path_encodings.h"

namespace qel::testing {

// A new folder for the running test, removed with everything in it when the holder goes.
// Test programs run side by side: the name carries the test's name and a random number.
class TemporaryFolder {
 public:
  TemporaryFolder();
  ~TemporaryFolder();
  TemporaryFolder(const TemporaryFolder&) = delete;
  TemporaryFolder& operator=(const TemporaryFolder&) = delete;

  const std::filesystem::path& path() const { return path_; }
  // Writes a one-byte file at `name` inside the folder; answers its full path.
  std::filesystem::path Touch(const std::filesystem::path& name) const;

 private:
  std::filesystem::path path_;
};

}  // namespace qel::testing

#endif  // QEL_TESTS_SUPPORT_FOLDER_ITEM_PATHS_H_
