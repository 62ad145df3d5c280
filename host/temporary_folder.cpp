/*
 * Tries up to sixteen random names and stores the path only once create_directory has made the
 * folder, so path_ stays empty after a failure and the destructor then removes nothing.
 */
#include "temporary_folder.h"

#include <random>
#include <system_error>

namespace qel::sim {

namespace fs = std::filesystem;

TemporaryFolder::TemporaryFolder(const std::string& label) {
  std::error_code error;
  const fs::path base = fs::temp_directory_path(error);
  if (error) return;
  std::random_device random;
  // create_directory answers false for a folder that is there already: another holder's.
  for (int attempt = 0; attempt < 16; ++attempt) {
    const fs::path candidate = base / (label + "-" + std::to_string(random()));
    if (fs::create_directory(candidate, error)) {
      path_ = candidate;
      return;
    }
    if (error) return;
  }
}

TemporaryFolder::~TemporaryFolder() {
  // Removal errors land here instead of being thrown from the destructor.
  std::error_code ignored;
  if (!path_.empty()) fs::remove_all(path_, ignored);
}

}  // namespace qel::sim
