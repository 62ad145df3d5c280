#!/usr/bin/env bash
# Usage: check_kernel_instructions.sh PLUGIN OBJDUMP
# A 32-bit x86 processor may lack SSE: only the transcoder kernels, which run where the processor
# has what they use, may touch a vector register. Any other function that does would run on
# every processor, as would an inline function shared with the portable code and kept by the
# linker from a kernel's file.
set -euo pipefail
plugin=$1
objdump=$2

# Each function that touches an XMM, YMM or ZMM register, once, by its demangled name.
users=$("$objdump" -d --no-show-raw-insn -C "$plugin" | awk '
  /^[0-9a-f]+ <.*>:$/ { name = substr($0, index($0, "<") + 1); sub(/>:$/, "", name); next }
  /%[xyz]mm[0-9]/ && !(name in seen) { seen[name] = 1; print name }')
kernels=$(grep -E 'qel::(sse2|ssse3|avx2)::' <<<"$users" || true)
outside=$(grep -vE 'qel::(sse2|ssse3|avx2)::' <<<"$users" || true)

if [ -z "$kernels" ]; then
  echo "no function of the SSE2, SSSE3 or AVX2 kernel found in $plugin: built without them, or"
  echo "  without the symbols this check reads (objdump -d -C names each function)"
  exit 1
fi
if [ -n "$outside" ]; then
  echo "functions outside the kernels use vector registers, which a 32-bit x86 processor may lack:"
  sed 's/^/  /' <<<"$outside"
  echo "  build them for the processor family's baseline, or put SSE2 code between QEL_SSE2_BEGIN"
  echo "  and QEL_SSE2_END (plugin/text/utf_transcode_sse2_target.h) in a kernel's namespace"
  exit 1
fi
echo "vector registers in kernel functions alone: $(wc -l <<<"$kernels") of them"
