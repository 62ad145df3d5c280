#ifndef QEL_HOST_TEMPORARY_FOLDER_H_
#define QEL_HOST_TEMPORARY_FOLDER_H_

// A new folder under the system's temporary folder (TMPDIR), removed with everything in it when
// the holder goes:
//   TemporaryFolder scratch("qel-check");
//   if (scratch.path().empty()) return Fail("cannot make a scratch folder");
//   Unpack(package, scratch.path() / "unpacked");
// Programs run side by side: the name carries the label and a random number.

#include <filesystem>
#include <string>

namespace qel::sim {

class TemporaryFolder {
 public:
  explicit TemporaryFolder(const std::string& label);
  ~TemporaryFolder();
  TemporaryFolder(const TemporaryFolder&) = delete;
  TemporaryFolder& operator=(const TemporaryFolder&) = delete;

  // Empty when no folder could be made.
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

}  // namespace qel::sim

#endif  // QEL_HOST_TEMPORARY_FOLDER_H_
