#ifndef QEL_TESTS_SUPPORT_FILE_BYTES_H_
#define QEL_TESTS_SUPPORT_FILE_BYTES_H_

#include <filesystem>
#include <optional>
#include <string>

namespace qel::testing {

// The bytes of the file at `path`, or nullopt when it cannot be opened. Under wine a Unix path
// that does not open as it is opens on drive Z:, the whole Unix tree.
std::optional<std::string> FileBytes(const std::filesystem::path& path);

// Replaces the file at `path` with `bytes`, read back by FileBytes as they are; false when it
// cannot be written.
bool WriteFileBytes(const std::filesystem::path& path, const std::string& bytes);

}  // namespace qel::testing

#endif  // QEL_TESTS_SUPPORT_FILE_BYTES_H_
