// KindKVX where GIO cannot be loaded, where a library in its place lacks a call, and with a
// stand-in for GIO (fake_gio.cpp) whose answers the real one never gives.

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>

#include "api/folder_item_extension.h"
#include "entry/plugin_entry.h"
#include "platform/linux_gio.h"
#include "platform/platform.h"
#include "support/folder_item_paths.h"
#include "support/in_process_plugin.h"
#include "support/kind_answer.h"

namespace qel {
namespace {

namespace fs = std::filesystem;
using testing::InProcessPlugin;

// KindKVX on a folder item of the UTF-8 `path`, through a fresh host; nullopt for nil. The
// host checks at the end that everything it handed over came back.
std::optional<std::string> Kind(const std::string& path) {
  InProcessPlugin plugin(sim::HostOfVersion(2019.01));
  StartPlugin(plugin.host().HostResolver());
  sim::SimHost& host = plugin.host();
  auto kind =
      reinterpret_cast<HostString (*)(HostObject)>(FolderItemExtension.methods.items[5].function);
  HostObject item = host.NewFolderItem(path, kREALTextEncodingUTF8);
  return testing::TakeKindAnswer(host, item, kind(item));
}

// Gives GIO back however the test ends.
class GioLoadingTest : public ::testing::Test {
 protected:
  void TearDown() override { UseGioForTesting(nullptr); }
  testing::TemporaryFolder folder_;
};

TEST_F(GioLoadingTest, KindIsNilWhereGioCannotBeLoadedAndComesBackWithIt) {
  fs::create_directory(folder_.path() / "docs");
  const std::string paths[] = {folder_.Touch("notes.txt").u8string(),
                               (folder_.path() / "docs").u8string()};
  for (const std::string& path : paths) {
    SCOPED_TRACE(path);
    const std::optional<std::string> answer = Kind(path);
    ASSERT_TRUE(answer.has_value());
    // A library of this name exists nowhere; libglib lacks GIO's calls.
    for (const char* library : {"libqel-absent-gio.so.0", "libglib-2.0.so.0"}) {
      SCOPED_TRACE(library);
      UseGioForTesting(library);
      EXPECT_EQ(Kind(path), std::nullopt);
    }
    UseGioForTesting(nullptr);
    EXPECT_EQ(Kind(path), answer);
  }
}

TEST_F(GioLoadingTest, LibraryLackingACallIsNotUsed) {
  GioCalls calls{};
  EXPECT_FALSE(LoadGio("libglib-2.0.so.0", &calls));
  EXPECT_FALSE(LoadGio("libqel-absent-gio.so.0", &calls));
  EXPECT_TRUE(LoadGio(kGioLibrary, &calls));
}

// A UTF-16 path with a lone surrogate has no UTF-8 form; spelt the loose way, as the bytes of
// this file's name, it would name a file.
TEST_F(GioLoadingTest, PathWithALoneSurrogateNamesNoFile) {
  folder_.Touch("\xED\xA0\x80.txt");
  std::u16string path = folder_.path().u16string() + u"/_.txt";
  path[path.size() - 5] = 0xD800;
  uint16_t type_name[kTypeNameUnits];
  ShellTypeName(reinterpret_cast<const uint16_t*>(path.c_str()), type_name);
  EXPECT_EQ(type_name[0], 0);
  path[path.size() - 5] = u'x';
  folder_.Touch("x.txt");
  ShellTypeName(reinterpret_cast<const uint16_t*>(path.c_str()), type_name);
  EXPECT_NE(type_name[0], 0);
}

TEST_F(GioLoadingTest, TypeNameFillsTheShellsRoomAndEverythingGoesBack) {
  void* fake = dlopen(QEL_FAKE_GIO, RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(fake, nullptr) << dlerror();
  auto live = reinterpret_cast<int (*)()>(dlsym(fake, "FakeGioLive"));
  auto bad_releases = reinterpret_cast<int (*)()>(dlsym(fake, "FakeGioBadReleases"));
  ASSERT_TRUE(live != nullptr && bad_releases != nullptr);
  UseGioForTesting(QEL_FAKE_GIO);
  const std::string emoji = "\xF0\x9F\x98\x80";
  const struct {
    const char* name;
    std::optional<std::string> kind;
  } kRows[] = {
      {"notes.txt", "plain text document"},
      // 79 units and the terminator fill the record; a pair that would end past it goes.
      {"long", std::string(79, 'b')},
      {"pair-at-the-cut", std::string(78, 'a')},
      {"pair-before-the-cut", std::string(77, 'a') + emoji},
      {"no-type", std::nullopt},
      {"no-description", std::nullopt},
      {"missing", std::nullopt},
  };
  for (const auto& row : kRows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(Kind(std::string("/fake/") + row.name), row.kind);
    EXPECT_EQ(live(), 0) << "objects or texts of GIO's not given back";
    EXPECT_EQ(bad_releases(), 0);
  }
  dlclose(fake);
}

}  // namespace
}  // namespace qel
