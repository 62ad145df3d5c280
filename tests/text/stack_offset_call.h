#ifndef QEL_TESTS_TEXT_STACK_OFFSET_CALL_H_
#define QEL_TESTS_TEXT_STACK_OFFSET_CALL_H_

// Calls as a 32-bit x86 caller may make them, which promises the stack aligned to 4 bytes only:
// a program built by GCC keeps it aligned to 16, so that a function which needs that alignment
// and does not make it itself would never fault otherwise. 32-bit x86 builds only.

#include <cstdint>
#include <filesystem>
#include <initializer_list>
#include <optional>
#include <string>
#include <vector>

#include "sim_host.h"
#include "support/folder_item_paths.h"

namespace qel::testing {

// The stack offsets past a multiple of 16 that a 32-bit caller may leave at a call, but 0.
constexpr uint32_t kStackOffsets[] = {4, 8, 12};

// Calls `function`, whose arguments are `words` on the stack (4 bytes each, a 64-bit one as two,
// the low one first), with the stack pointer `offset` bytes past a multiple of 16 at the call.
// Answers EDX:EAX, of which a 32-bit or pointer result fills the low half.
uint64_t CallAtStackOffset(const void* function, uint32_t offset,
                           std::initializer_list<uint32_t> words);

// A function that answers how far past a multiple of 16 the stack pointer stood at its call.
const void* StackOffsetProbe();

// A pointer as one argument word.
inline uint32_t Word(const void* pointer) {
  return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(pointer));
}

// Files in `folder` whose paths reach the transcoders' vector paths on their way to the shell:
// a long name of ASCII and one of every length of UTF-8 sequence.
std::vector<std::filesystem::path> LongNamedFiles(const TemporaryFolder& folder);

// `kind`, a plug-in's KindKVX, called through CallAtStackOffset on a folder item of the UTF-8
// `path` that `host` makes; nullopt for nil.
std::optional<std::string> KindAtStackOffset(sim::SimHost& host, const void* kind,
                                             const std::filesystem::path& path, uint32_t offset);

}  // namespace qel::testing

#endif  // QEL_TESTS_TEXT_STACK_OFFSET_CALL_H_
