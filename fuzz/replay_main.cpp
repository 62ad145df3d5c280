// A plain main for builds without libFuzzer: replays every input named on the command line (a
// file, or a folder whose files are the corpus) through the fuzzer it is linked with. A broken
// property aborts; an argument that names nothing, or no input at all, fails.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include "support/file_bytes.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

namespace {

namespace fs = std::filesystem;

// The input sits in a block of exactly its size, so that a sanitizer sees a read past it.
bool Replay(const fs::path& file) {
  const std::optional<std::string> bytes = qel::testing::FileBytes(file);
  if (!bytes) return false;
  auto input = std::make_unique<uint8_t[]>(bytes->size());
  std::copy(bytes->begin(), bytes->end(), input.get());
  // Shown by CTest when the replay fails: the last name is the input that broke the property.
  std::printf("%s\n", file.filename().string().c_str());
  std::fflush(stdout);
  LLVMFuzzerTestOneInput(input.get(), bytes->size());
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  unsigned long long replayed = 0;
  for (int i = 1; i < argc; ++i) {
    const fs::path given(argv[i]);
    std::vector<fs::path> files;
    std::error_code error;
    if (fs::is_directory(given, error)) {
      for (const fs::directory_entry& entry : fs::directory_iterator(given, error)) {
        if (entry.is_regular_file(error)) files.push_back(entry.path());
      }
      std::sort(files.begin(), files.end());
    } else {
      files.push_back(given);
    }
    for (const fs::path& file : files) {
      if (!Replay(file)) {
        std::fprintf(stderr, "cannot read %s\n", file.string().c_str());
        return 1;
      }
      ++replayed;
    }
  }
  std::printf("%llu inputs replayed\n", replayed);
  return replayed > 0 ? 0 : 1;
}
