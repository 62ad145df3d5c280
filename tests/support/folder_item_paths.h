#ifndef QEL_TESTS_SUPPORT_FOLDER_ITEM_PATHS_H_
#define QEL_TESTS_SUPPORT_FOLDER_ITEM_PATHS_H_

// Paths for folder items: real files in a folder of the test's own, and the encodings a
// host may keep a path in.

#include <filesystem>
#include <string>

#include "abi/text_encoding.h"

namespace qel::testing {

struct PathEncoding {
  const char* name;
  TextEncoding tag;       // what the host's path string is tagged with
  TextEncoding bytes_in;  // what its bytes are written in
};

// UTF-8, UTF-16, ASCII, Windows Latin 1, and unknown (bytes in Windows Latin 1).
extern const PathEncoding kPathEncodings[5];

// The path in `encoding`, or false when that encoding cannot hold it.
bool EncodePath(const std::string& utf8, TextEncoding encoding, std::string* bytes);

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
