// Every transcoder kernel reads and writes only inside its buffers: each input and output is put
// against a page that cannot be touched, ending just before one or starting just after one, so
// that a load or store one lane too wide faults, in every build and under wine.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "support/utf_model.h"
#include "text/utf_transcode.h"
#include "text/utf_transcode_kernels.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <sys/mman.h>
#include <unistd.h>
#endif

namespace qel {
namespace {

using Bytes = std::vector<uint8_t>;
using Units = std::vector<uint16_t>;

// Pages that fault on any access on both sides of the `size` usable bytes from `begin`.
class GuardedPages {
 public:
  GuardedPages() {
#ifdef _WIN32
    SYSTEM_INFO info;
    GetSystemInfo(&info);
    size_ = info.dwPageSize;
    base_ = static_cast<uint8_t*>(
        VirtualAlloc(nullptr, 3 * size_, MEM_RESERVE | MEM_COMMIT, PAGE_NOACCESS));
    DWORD old = 0;
    if (base_ != nullptr && VirtualProtect(base_ + size_, size_, PAGE_READWRITE, &old) == 0) {
      base_ = nullptr;
    }
#else
    size_ = static_cast<size_t>(sysconf(_SC_PAGESIZE));
    void* base = mmap(nullptr, 3 * size_, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    base_ = base == MAP_FAILED ? nullptr : static_cast<uint8_t*>(base);
    if (base_ != nullptr && mprotect(base_ + size_, size_, PROT_READ | PROT_WRITE) != 0) {
      base_ = nullptr;
    }
#endif
  }
  ~GuardedPages() {
    if (base_ == nullptr) return;
#ifdef _WIN32
    VirtualFree(base_, 0, MEM_RELEASE);
#else
    munmap(base_, 3 * size_);
#endif
  }
  GuardedPages(const GuardedPages&) = delete;
  GuardedPages& operator=(const GuardedPages&) = delete;

  bool usable() const { return base_ != nullptr; }
  uint8_t* begin() const { return base_ + size_; }
  size_t size() const { return size_; }

  // Where `bytes` bytes start that end at the guard (or, with !at_end, start at it); whole
  // elements from either end of a page are aligned for T.
  template <typename T>
  T* Place(size_t count, bool at_end) const {
    return static_cast<T*>(
        static_cast<void*>(at_end ? begin() + size_ - count * sizeof(T) : begin()));
  }

 private:
  uint8_t* base_ = nullptr;
  size_t size_ = 0;
};

// Texts of every kind of sequence, each cut at every length up to its own, so that a text ends
// in every place of a sequence and of a 64-byte block.
std::vector<Bytes> Texts() {
  const std::string accented = "C:\\Users\\M\xC3\xBCller\\Documents\\se\xC3\xB1or-caf\xC3\xA9.txt";
  const std::vector<uint32_t> cjk = {0x6771, 0x4EAC, 0x90FD, 0x5E81, 0x3002, 0xFEFF, 0x8A9E};
  const std::vector<uint32_t> mixed = {'a', 0xE9, 0x416, 0x4E2D, 0x1F600, '/', 0xFFFE, 0x10FFFF};
  std::vector<Bytes> texts(5);
  for (size_t i = 0; texts[0].size() < 150; ++i) texts[0].push_back('a' + i % 26);
  while (texts[1].size() < 150) texts[1].insert(texts[1].end(), accented.begin(), accented.end());
  for (size_t i = 0; texts[2].size() < 150; ++i) testing::AppendUtf8(cjk[i % cjk.size()], texts[2]);
  for (size_t i = 0; texts[3].size() < 150; ++i) {
    testing::AppendUtf8(mixed[i % mixed.size()], texts[3]);
  }
  // A fault near the end of a long run: the block that holds it goes to the steps.
  texts[4] = texts[2];
  texts[4][130] = 0xFF;
  return texts;
}

// The kernels of this build that this processor runs; the transcoders choose again afterwards.
std::vector<TranscodeKernel> KernelsHere() {
  std::vector<TranscodeKernel> kernels;
  for (size_t i = 0; i < kTranscodeKernelRows.count; ++i) {
    const TranscodeKernel kernel = kTranscodeKernelRows.rows[i].kernel;
    if (SetTranscodeKernelForTesting(kernel)) kernels.push_back(kernel);
  }
  SetTranscodeKernelForTesting(TranscodeKernel::kDetect);
  return kernels;
}

class TranscodeGuardPageTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!input_.usable() || !output_.usable()) GTEST_SKIP() << "no guard pages here";
  }
  void TearDown() override { SetTranscodeKernelForTesting(TranscodeKernel::kDetect); }

  GuardedPages input_;
  GuardedPages output_;
};

// The output buffer holds exactly the units the portable kernel wrote and the terminator.
TEST_F(TranscodeGuardPageTest, Utf8ReadsAndWritesNothingPastEitherEnd) {
  for (const Bytes& text : Texts()) {
    for (size_t length = 1; length <= text.size(); ++length) {
      ASSERT_TRUE(SetTranscodeKernelForTesting(TranscodeKernel::kScalar));
      Units expected(length + 1);
      expected.resize(Utf8ToUtf16(text.data(), static_cast<uint32_t>(length), expected.data()) + 1);
      for (TranscodeKernel kernel : KernelsHere()) {
        ASSERT_TRUE(SetTranscodeKernelForTesting(kernel));
        for (bool at_end : {true, false}) {
          uint8_t* source = input_.Place<uint8_t>(length, at_end);
          std::memcpy(source, text.data(), length);
          uint16_t* target = output_.Place<uint16_t>(expected.size(), at_end);
          const uint32_t count = Utf8ToUtf16(source, static_cast<uint32_t>(length), target);
          ASSERT_EQ(Units(target, target + count + 1), expected)
              << TranscodeKernelName(kernel) << ", " << length << " bytes, at the "
              << (at_end ? "end" : "start");
        }
      }
    }
  }
}

TEST_F(TranscodeGuardPageTest, Utf32ReadsAndWritesNothingPastEitherEnd) {
  const std::vector<uint32_t> kinds = {'a', 0xE9, 0xD800, 0xFEFF, 0x1F600, 0x110000, 0x4E2D};
  for (size_t count = 0; count <= 80; ++count) {
    std::vector<uint32_t> values(count);
    for (size_t i = 0; i < count; ++i) values[i] = kinds[(i * i + i / 3) % kinds.size()];
    const Units expected = [&values] {
      Units units = testing::Utf32AsUtf16(values.data(), values.size());
      units.push_back(0);
      return units;
    }();
    for (TranscodeKernel kernel : KernelsHere()) {
      ASSERT_TRUE(SetTranscodeKernelForTesting(kernel));
      for (bool at_end : {true, false}) {
        auto* source = input_.Place<uint32_t>(count, at_end);
        std::copy(values.begin(), values.end(), source);
        uint16_t* target = output_.Place<uint16_t>(expected.size(), at_end);
        const uint64_t written = Utf32ToUtf16(source, count, target);
        ASSERT_EQ(Units(target, target + written + 1), expected)
            << TranscodeKernelName(kernel) << ", " << count << " values, at the "
            << (at_end ? "end" : "start");
      }
    }
  }
}

TEST_F(TranscodeGuardPageTest, WideningReadsAndWritesNothingPastEitherEnd) {
  for (size_t count = 0; count <= 200; ++count) {
    Units expected(count);
    for (size_t i = 0; i < count; ++i) expected[i] = static_cast<uint16_t>(i * 7 % 128);
    for (TranscodeKernel kernel : KernelsHere()) {
      ASSERT_TRUE(SetTranscodeKernelForTesting(kernel));
      for (bool at_end : {true, false}) {
        uint8_t* bytes = input_.Place<uint8_t>(count, at_end);
        for (size_t i = 0; i < count; ++i) bytes[i] = static_cast<uint8_t>(expected[i]);
        uint16_t* units = output_.Place<uint16_t>(count, at_end);
        WidenAscii(bytes, count, units);
        ASSERT_EQ(Units(units, units + count), expected)
            << TranscodeKernelName(kernel) << ", " << count << " bytes, at the "
            << (at_end ? "end" : "start");
      }
    }
  }
}

}  // namespace
}  // namespace qel
