/*
 * Reads and writes whole files in binary mode, so that line ends stay as they are, with a second
 * try on drive Z: when a path does not open.
 */
#include "support/file_bytes.h"

#include <fstream>
#include <iterator>

namespace qel::testing {

namespace {

// Opens `path`, or under wine the same Unix path on drive Z:.
template <typename Stream>
bool OpenOnEitherDrive(Stream& stream, const std::filesystem::path& path, std::ios::openmode mode) {
  stream.open(path, mode);
  if (!stream) {
    // The drive is put straight before the path: /tmp/a becomes Z:/tmp/a.
    std::filesystem::path on_z = "Z:";
    on_z += path;
    stream.clear();
    stream.open(on_z, mode);
  }
  return static_cast<bool>(stream);
}

}  // namespace

std::optional<std::string> FileBytes(const std::filesystem::path& path) {
  std::ifstream in;
  if (!OpenOnEitherDrive(in, path, std::ios::binary)) return std::nullopt;
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

bool WriteFileBytes(const std::filesystem::path& path, const std::string& bytes) {
  std::ofstream out;
  if (!OpenOnEitherDrive(out, path, std::ios::binary | std::ios::trunc)) return false;
  out << bytes;
  // Closing writes out what is still buffered, so a failure there also reaches the answer.
  out.close();
  return static_cast<bool>(out);
}

}  // namespace qel::testing
