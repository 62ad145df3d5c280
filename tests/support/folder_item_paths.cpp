#include "support/folder_item_paths.h"

#include <gtest/gtest.h>

#include <cctype>
#include <fstream>
#include <random>

#include "text_conversion.h"

namespace qel::testing {

namespace fs = std::filesystem;

const PathEncoding kPathEncodings[5] = {
    {"utf8", kREALTextEncodingUTF8, kREALTextEncodingUTF8},
    {"utf16", kREALTextEncodingUTF16, kREALTextEncodingUTF16},
    {"ascii", kREALTextEncodingASCII, kREALTextEncodingASCII},
    {"windows-latin1", kREALTextEncodingWindowsLatin1, kREALTextEncodingWindowsLatin1},
    {"unknown", kREALTextEncodingUnknown, kREALTextEncodingWindowsLatin1},
};

bool EncodePath(const std::string& utf8, TextEncoding encoding, std::string* bytes) {
  std::u32string text;
  std::string back;
  return sim::DecodeText(utf8, kREALTextEncodingUTF8, &text) &&
         sim::EncodeText(text, encoding, bytes) &&
         sim::ConvertText(*bytes, encoding, kREALTextEncodingUTF8, &back) && back == utf8;
}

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
