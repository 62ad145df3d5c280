#include "support/folder_item_paths.h"

#include <gtest/gtest.h>

#include <cctype>
#include <fstream>
#include <random>
#include <string>

namespace qel::testing {

namespace fs = std::filesystem;

TemporaryFolder::TemporaryFolder() {
  const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
  std::string name = test != nullptr ? test->name() : "";
  for (char& c : name) {
    if (!std::isalnum(static_cast<unsigned char>(c))) c = '-';  // a table row's "/" included
  }
  path_ =
      fs::temp_directory_path() / ("qel-" + name + "-" + std::to_string(std::random_device()()));
  fs::create_directories(path_);
}

TemporaryFolder::~TemporaryFolder() {
  std::error_code ignored;
  fs::remove_all(path_, ignored);
}

fs::path TemporaryFolder::Touch(const fs::path& name) const {
  const fs::path file = path_ / name;
  std::ofstream(file) << "x";
  return file;
}

}  // namespace qel::testing
