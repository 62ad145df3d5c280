#ifndef QEL_FUZZ_FUZZ_CHECK_H_
#define QEL_FUZZ_FUZZ_CHECK_H_

#include <cstdio>
#include <cstdlib>

namespace qel::fuzz {

// A part of the property the fuzzer checks. When it does not hold, says which part and aborts:
// libFuzzer then keeps the input as a crash, and a replay fails.
inline void Require(bool holds, const char* what) {
  if (holds) return;
  std::fprintf(stderr, "property broken: %s\n", what);
  std::abort();
}

}  // namespace qel::fuzz

#endif  // QEL_FUZZ_FUZZ_CHECK_H_
