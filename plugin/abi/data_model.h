#ifndef QEL_ABI_DATA_MODEL_H_
#define QEL_ABI_DATA_MODEL_H_

// The host's word and its Integer, and the data models the records' layouts are checked for.

#include <atomic>
#include <cstddef>
#include <cstdint>

namespace qel {

// The host sizes pointers, counts, sizes, offsets and its own words by the target's word: 8 bytes
// on the 64-bit parts, 4 on the 32-bit ones. Flag and version words stay 32-bit everywhere.
using HostWord = uintptr_t;

// What the host's `Integer` is: the target's word. `Int64` stays int64_t; a Boolean stays a byte.
using HostInteger = intptr_t;

static_assert(sizeof(HostWord) == sizeof(void*) && sizeof(HostInteger) == sizeof(void*));

// A Boolean in a class's instance data: its one byte first in a slot of the host's word.
struct BooleanSlot {
  uint8_t value;
  uint8_t rest[sizeof(HostWord) - 1];
};
static_assert(sizeof(BooleanSlot) == sizeof(HostWord) && offsetof(BooleanSlot, value) == 0);

// A 64-bit atomic is the processor's own instructions on every part (cmpxchg8b on 32-bit x86):
// libatomic is not among the libraries a part may need.
static_assert(std::atomic<uint64_t>::is_always_lock_free);

// The three data models the parts fall into: 64-bit (Windows x86-64, Linux x86-64 and arm64),
// 32-bit with 8-byte fields aligned to 8 inside records (Windows x86, Linux ARM), and 32-bit with
// them aligned to 4 (Linux X86).
struct Aligned8Probe {
  char head;
  int64_t field;
};
enum class DataModel { k64, k32Aligned8, k32Aligned4 };
constexpr DataModel kDataModel = sizeof(void*) == 8                    ? DataModel::k64
                                 : offsetof(Aligned8Probe, field) == 8 ? DataModel::k32Aligned8
                                                                       : DataModel::k32Aligned4;

// Each part's compiler lays records out as its data model says.
#if defined(__x86_64__) || defined(__aarch64__)
static_assert(kDataModel == DataModel::k64);
#elif defined(__i386__) && defined(_WIN32)
static_assert(kDataModel == DataModel::k32Aligned8);
#elif defined(__i386__)
static_assert(kDataModel == DataModel::k32Aligned4);
#elif defined(__arm__)
static_assert(kDataModel == DataModel::k32Aligned8);
#endif

// A size or offset as each data model lays it out, for the static_asserts beside each record.
constexpr size_t ByDataModel(size_t on64, size_t on32_aligned8, size_t on32_aligned4) noexcept {
  switch (kDataModel) {
    case DataModel::k64:
      return on64;
    case DataModel::k32Aligned8:
      return on32_aligned8;
    default:
      return on32_aligned4;
  }
}

// The same for a layout both 32-bit models share.
constexpr size_t ByWord(size_t on64, size_t on32) noexcept { return ByDataModel(on64, on32, on32); }

}  // namespace qel

#endif  // QEL_ABI_DATA_MODEL_H_
