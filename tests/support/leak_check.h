#ifndef QEL_TESTS_SUPPORT_LEAK_CHECK_H_
#define QEL_TESTS_SUPPORT_LEAK_CHECK_H_

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

namespace qel::testing {

// What is allocated while this lives is not reported as leaked: for memory the plug-in
// allocates for good and a broken host never takes.
class IgnoreLeaksInScope {
 public:
  IgnoreLeaksInScope() {
#if defined(__SANITIZE_ADDRESS__)
    __lsan_disable();
#endif
  }
  ~IgnoreLeaksInScope() {
#if defined(__SANITIZE_ADDRESS__)
    __lsan_enable();
#endif
  }
  IgnoreLeaksInScope(const IgnoreLeaksInScope&) = delete;
  IgnoreLeaksInScope& operator=(const IgnoreLeaksInScope&) = delete;
};

}  // namespace qel::testing

#endif  // QEL_TESTS_SUPPORT_LEAK_CHECK_H_
