#ifndef QEL_PLATFORM_SCOPED_GENERIC_H_
#define QEL_PLATFORM_SCOPED_GENERIC_H_

#include <cassert>

namespace qel {

// Owns one T for the span of a scope and frees it once, however the scope is left, unless
// Release hands it on. Traits gives `static T InvalidValue()`, the value that holds nothing and
// is never freed, and `Free(T)`; a Traits that needs state to free comes with the value.
// Lives in one scope: neither copyable nor movable.
template <typename T, typename Traits>
class ScopedGeneric {
 public:
  ScopedGeneric() noexcept : value_(Traits::InvalidValue()) {}
  explicit ScopedGeneric(T value, Traits traits = Traits()) noexcept
      : value_(value), traits_(traits) {}
  ~ScopedGeneric() { Reset(); }
  ScopedGeneric(const ScopedGeneric&) = delete;
  ScopedGeneric& operator=(const ScopedGeneric&) = delete;
  ScopedGeneric(ScopedGeneric&&) = delete;
  ScopedGeneric& operator=(ScopedGeneric&&) = delete;

  T get() const noexcept { return value_; }
  explicit operator bool() const noexcept { return value_ != Traits::InvalidValue(); }

  // Frees what is held, then holds `value`. Resetting to the value held would free it and keep
  // it: a wrong call, on which debug builds abort.
  void Reset(T value = Traits::InvalidValue()) noexcept {
    assert(value == Traits::InvalidValue() || value != value_);
    if (value_ != Traits::InvalidValue()) traits_.Free(value_);
    value_ = value;
  }

  // Hands the value on; the holder then holds nothing.
  [[nodiscard]] T Release() noexcept {
    T value = value_;
    value_ = Traits::InvalidValue();
    return value;
  }

 private:
  T value_;
  Traits traits_{};
};

// Traits for a handle or pointer: null holds nothing, `FreeFn` gives anything else back.
template <typename T, void (*FreeFn)(T)>
struct HandleTraits {
  static T InvalidValue() noexcept { return nullptr; }
  static void Free(T value) noexcept { FreeFn(value); }
};

}  // namespace qel

#endif  // QEL_PLATFORM_SCOPED_GENERIC_H_
