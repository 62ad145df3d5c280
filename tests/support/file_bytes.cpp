#include "support/file_bytes.h"

#include <fstream>
#include <iterator>

namespace qel::testing {

std::optional<std::string> FileBytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    std::filesystem::path on_z = "Z:";
    on_z += path;
    in.open(on_z, std::ios::binary);
  }
  if (!in) return std::nullopt;
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

}  // namespace qel::testing
