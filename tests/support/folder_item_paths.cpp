#include "support/folder_item_paths.h"

#include <gtest/gtest.h>

#include <cctype>
#include <fstream>
#include <string>

namespace qel::testing {

namespace fs = std::filesystem;

namespace {

// The running test's name as a file name may carry it, a table row's "/" included.
std::string TestName() {
  const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
  std::string name = test != nullptr ? test->name() : "";
  for (char& c : name) {
    if (!std::isalnum(static_cast<unsigned char>(c))) c = '-';
  }
  return name;
}

}  // namespace

TemporaryFolder::TemporaryFolder() : sim::TemporaryFolder("qel-" + TestName()) {
  if (path().empty())
    ADD_FAILURE() << "no folder of the test's own under " << fs::temp_directory_path();
}

fs::path TemporaryFolder::Touch(const fs::path& name) const {
  const fs::path file = path() / name;
  std::ofstream(file) << "x";
  return file;
}

}  // namespace qel::testing
