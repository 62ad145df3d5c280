#include "text/stack_offset_call.h"

#include <gtest/gtest.h>

#include "support/kind_answer.h"
#include "support/utf_model.h"

// Written in assembly, since a compiler keeps the stack aligned by itself. The names are given
// as the assembler sees them, alike in ELF and in PE, where C names would gain an underscore.
extern "C" uint64_t QelCallAtStackOffset(const void* function, uint32_t offset,
                                         const uint32_t* words,
                                         uint32_t count) __asm__("qel_call_at_stack_offset");
extern "C" uint32_t QelStackOffsetProbe() __asm__("qel_stack_offset_probe");

// The arguments are copied below a frame lowered to a multiple of 16 and moved up by the offset;
// the frame pointer brings the stack back after the call. The callee-saved registers it uses
// are kept.
__asm__(R"(
  .text
  .globl qel_call_at_stack_offset
qel_call_at_stack_offset:
  pushl %ebp
  movl %esp, %ebp
  pushl %ebx
  pushl %esi
  pushl %edi
  movl 20(%ebp), %ecx
  leal 16(,%ecx,4), %eax
  movl %esp, %edx
  subl %eax, %edx
  andl $-16, %edx
  addl 12(%ebp), %edx
  movl %edx, %esp
  movl 16(%ebp), %esi
  movl %esp, %edi
  cld
  rep movsl
  call *8(%ebp)
  leal -12(%ebp), %esp
  popl %edi
  popl %esi
  popl %ebx
  popl %ebp
  ret

  .globl qel_stack_offset_probe
qel_stack_offset_probe:
  leal 4(%esp), %eax
  andl $15, %eax
  ret
)");

namespace qel::testing {

uint64_t CallAtStackOffset(const void* function, uint32_t offset,
                           std::initializer_list<uint32_t> words) {
  return QelCallAtStackOffset(function, offset, words.begin(), static_cast<uint32_t>(words.size()));
}

const void* StackOffsetProbe() { return reinterpret_cast<const void*>(&QelStackOffsetProbe); }

std::vector<std::filesystem::path> LongNamedFiles(const TemporaryFolder& folder) {
  std::string mixed = "mixed ";
  for (uint32_t piece : {0x00E9u, 0x0436u, 0x4E2Du, 0x1F600u, 0x0041u}) {
    for (int i = 0; i < 9; ++i) AppendUtf8(piece + static_cast<uint32_t>(i), mixed);
  }
  return {folder.Touch(std::string(160, 'a') + ".txt"),
          folder.Touch(std::filesystem::u8path(mixed + ".txt"))};
}

std::optional<std::string> KindAtStackOffset(sim::SimHost& host, const void* kind,
                                             const std::filesystem::path& path, uint32_t offset) {
  HostObject item = host.NewFolderItem(path.u8string(), kREALTextEncodingUTF8);
  const auto answer = reinterpret_cast<HostString>(  // NOLINT(performance-no-int-to-ptr)
      static_cast<uintptr_t>(CallAtStackOffset(kind, offset, {Word(item)})));
  return TakeKindAnswer(host, item, answer);
}

}  // namespace qel::testing
