// KindKVX on Linux: the words of the shared MIME database, and nothing kept from call to call
// but what GIO keeps for good at its first use.

#include <gtest/gtest.h>
#include <malloc.h>

#include <cstddef>
#include <filesystem>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "api/gio_calls.h"
#include "api/kind_fixture.h"

#if __has_include(<valgrind/memcheck.h>)
#include <valgrind/memcheck.h>
#define QEL_TEST_HAVE_MEMCHECK 1
#endif

#if defined(__SANITIZE_ADDRESS__)
extern "C" size_t __sanitizer_get_current_allocated_bytes();
#endif

namespace qel {
namespace {

namespace fs = std::filesystem;

// The heap's bytes in use, as the allocator serving this program counts them.
long long HeapBytesInUse() {
#if defined(__SANITIZE_ADDRESS__)
  return static_cast<long long>(__sanitizer_get_current_allocated_bytes());
#else
#if defined(QEL_TEST_HAVE_MEMCHECK)
  if (RUNNING_ON_VALGRIND) {
    VALGRIND_DO_QUICK_LEAK_CHECK;
    unsigned long leaked = 0, dubious = 0, reachable = 0, suppressed = 0;
    VALGRIND_COUNT_LEAKS(leaked, dubious, reachable, suppressed);
    return static_cast<long long>(leaked + dubious + reachable + suppressed);
  }
#endif
  const struct mallinfo2 info = mallinfo2();
  return static_cast<long long>(info.uordblks + info.hblkhd);
#endif
}

int OpenDescriptors() {
  int count = 0;
  for ([[maybe_unused]] const auto& entry : fs::directory_iterator("/proc/self/fd")) ++count;
  return count;
}

struct File {
  const char* name;
  const char* english;  // what the shared MIME database calls its type, untranslated
};
const File kFiles[] = {
    {"notes.txt", "plain text document"},
    {"docs", "folder"},
    {"report.pdf", "PDF document"},
    {"README", "README document"},
    {"letter", "plain text document"},
    {"caf\xC3\xA9.txt", "plain text document"},
    {"\xD0\xB4\xD0\xB0\xD0\xBD\xD0\xBD\xD1\x8B\xD0\xB5.csv", "CSV document"},
};

class KindLinuxTest : public testing::KindFixture {
 protected:
  void SetUp() override {
    for (const File& file : kFiles) {
      if (file.name == std::string("docs")) {
        fs::create_directory(folder_.path() / file.name);
      } else {
        folder_.Touch(fs::u8path(file.name));
      }
    }
    sim::HostConfig config = sim::HostOfVersion(2019.01);
    config.record_calls = false;  // the host's own record of calls would grow with them
    Load(config);
  }

  std::optional<std::string> Kind(const char* name) {
    return KindFixture::Kind((folder_.path() / fs::u8path(name)).u8string(), kREALTextEncodingUTF8);
  }
};

// The words follow the locale: they are the database's own where messages are untranslated.
TEST_F(KindLinuxTest, AnswersTheSharedMimeDatabasesWords) {
  const std::string language = g_get_language_names()[0];
  if (language.rfind('C', 0) != 0 && language.rfind("en", 0) != 0) {
    GTEST_SKIP() << "messages in " << language;
  }
  for (const File& file : kFiles) {
    EXPECT_EQ(Kind(file.name), std::optional<std::string>(file.english)) << file.name;
  }
}

// GIO keeps its MIME database from the first call on, and GLib's allocator its free lists
// from the first few; after them, hundreds of calls hold no more memory (less than a byte a
// call, where any block kept would be 16 or more) and no more open files.
TEST_F(KindLinuxTest, CallsAfterTheFirstFewKeepNothing) {
  // Each round asks once for every file.
  auto rounds = [this](int count) {
    int answered = 0;
    for (int round = 0; round < count; ++round) {
      for (const File& file : kFiles) answered += Kind(file.name).has_value() ? 1 : 0;
    }
    return answered;
  };
  constexpr int kWarmUp = 20;
  constexpr int kRounds = 200;
  ASSERT_EQ(rounds(kWarmUp), kWarmUp * static_cast<int>(std::size(kFiles)));
  // Counted outside the two readings of the heap: listing descriptors allocates, and glibc counts
  // the blocks it keeps for reuse as in use.
  const int descriptors = OpenDescriptors();
  const long long bytes = HeapBytesInUse();
  const int answered = rounds(kRounds);
  const long long grown = HeapBytesInUse() - bytes;
  EXPECT_EQ(OpenDescriptors(), descriptors);
  EXPECT_EQ(answered, kRounds * static_cast<int>(std::size(kFiles)));
  EXPECT_LT(grown, answered) << "bytes held after " << answered << " calls";
}

}  // namespace
}  // namespace qel
