/*
 * Reads the version resource from the built DLL on disk and compares it with the version macros of
 * the build. SetUp copies the whole resource into a buffer, and the tests look up the fixed block,
 * the translation and the strings in it through Query. The strings are found under a key made from
 * the translation, so those two tests must agree.
 */
#include <gtest/gtest.h>
#include <windows.h>

#include <cwchar>
#include <string>
#include <vector>

#include "sim_host.h"
#include "wide_text_windows.h"

namespace qel {
namespace {

// Reads Qel.dll's version information the way Explorer's properties sheet does.
class VersionResourceTest : public ::testing::Test {
 protected:
  // A failed ASSERT here keeps the test body from running, so Query never sees an unfilled block.
  void SetUp() override {
    const std::wstring path = sim::Wide(sim::PluginBesideProgram());
    DWORD ignored = 0;
    const DWORD size = GetFileVersionInfoSizeW(path.c_str(), &ignored);
    ASSERT_NE(size, 0u) << "no version information, error " << GetLastError();
    block_.resize(size);
    ASSERT_TRUE(GetFileVersionInfoW(path.c_str(), 0, size, block_.data()));
  }

  // The value at `sub_block`, null when absent; `length` receives its size as Windows gives it.
  const void* Query(const wchar_t* sub_block, UINT* length) {
    void* value = nullptr;
    if (!VerQueryValueW(block_.data(), sub_block, &value, length)) return nullptr;
    return value;
  }

  std::vector<unsigned char> block_;
};

// The low part must fit in 16 bits, or it would spill into the high one; Pack(1, 2) is 0x00010002.
constexpr DWORD Pack(DWORD high, DWORD low) { return (high << 16) | low; }

// Windows shows the processor the DLL is for in its description.
#if defined(__i386__)
#define QEL_TEST_PROCESSOR L"x86"
#else
#define QEL_TEST_PROCESSOR L"x86-64"
#endif

TEST_F(VersionResourceTest, FixedInfoCarriesTheProjectVersion) {
  UINT length = 0;
  const auto* fixed = static_cast<const VS_FIXEDFILEINFO*>(Query(L"\\", &length));
  ASSERT_NE(fixed, nullptr);
  ASSERT_EQ(length, sizeof(VS_FIXEDFILEINFO));
  EXPECT_EQ(fixed->dwSignature, 0xFEEF04BDu);
  EXPECT_EQ(fixed->dwFileVersionMS, Pack(QEL_VERSION_MAJOR, QEL_VERSION_MINOR));
  EXPECT_EQ(fixed->dwFileVersionLS, Pack(QEL_VERSION_PATCH, 0));
  EXPECT_EQ(fixed->dwProductVersionMS, Pack(QEL_VERSION_MAJOR, QEL_VERSION_MINOR));
  EXPECT_EQ(fixed->dwProductVersionLS, Pack(QEL_VERSION_PATCH, 0));
  EXPECT_EQ(fixed->dwFileFlags & fixed->dwFileFlagsMask, 0u);  // no debug, pre-release or patch
  EXPECT_EQ(fixed->dwFileOS, static_cast<DWORD>(VOS_NT_WINDOWS32));
  EXPECT_EQ(fixed->dwFileType, static_cast<DWORD>(VFT_DLL));
}

TEST_F(VersionResourceTest, OneTranslationUsEnglishInUnicode) {
  UINT length = 0;
  const auto* pair = static_cast<const WORD*>(Query(L"\\VarFileInfo\\Translation", &length));
  ASSERT_NE(pair, nullptr);
  // Four bytes are exactly one language and code page pair; a second translation would make it
  // eight.
  ASSERT_EQ(length, 2 * sizeof(WORD));
  EXPECT_EQ(pair[0], 0x0409);  // US English
  EXPECT_EQ(pair[1], 1200);    // UTF-16
}

TEST_F(VersionResourceTest, StringsUnderTheTranslation) {
  const struct {
    const wchar_t* name;
    const wchar_t* text;
  } kStrings[] = {
      {L"FileDescription", L"Qel plug-in for Xojo (Windows " QEL_TEST_PROCESSOR L")"},
      {L"FileVersion", L"" QEL_VERSION},
      {L"InternalName", L"Qel"},
      {L"OriginalFilename", L"Qel.dll"},
      {L"ProductName", L"Qel"},
      {L"ProductVersion", L"" QEL_VERSION},
  };
  for (const auto& row : kStrings) {
    // The key is the translation in hexadecimal: language 0409, then code page 1200 as 04B0.
    const std::wstring sub_block = std::wstring(L"\\StringFileInfo\\040904B0\\") + row.name;
    SCOPED_TRACE(sub_block);
    UINT length = 0;
    const auto* text = static_cast<const wchar_t*>(Query(sub_block.c_str(), &length));
    ASSERT_NE(text, nullptr);
    // The reported length may include the terminating null, so wcsnlen cuts the text there and
    // never reads past the value.
    EXPECT_EQ(std::wstring(text, wcsnlen(text, length)), row.text);
  }
}

}  // namespace
}  // namespace qel
