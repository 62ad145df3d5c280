#ifndef QEL_BENCH_PEERS_H_
#define QEL_BENCH_PEERS_H_

// Other libraries' converters behind the signatures of ours, so one benchmark
// body times them all. Each writes UTF-16 into a target sized as for ours and
// returns the units written (terminator excluded); a failure shows as fewer.

#include <cstdint>

namespace qel::bench {

uint32_t LlvmUtf8ToUtf16(const uint8_t* source, uint32_t length, uint16_t* target) noexcept;
uint32_t IcuUtf8ToUtf16(const uint8_t* source, uint32_t length, uint16_t* target) noexcept;
// Only while an IconvSession is open.
uint32_t IconvUtf8ToUtf16(const uint8_t* source, uint32_t length, uint16_t* target) noexcept;

uint64_t LlvmUtf32ToUtf16(const uint32_t* source, uint64_t count, uint16_t* target) noexcept;

// Keeps glibc's UTF-8 to UTF-16LE converter open for IconvUtf8ToUtf16, so
// that no timed call opens one.
class IconvSession {
 public:
  IconvSession() noexcept;
  ~IconvSession();
  IconvSession(const IconvSession&) = delete;
  IconvSession& operator=(const IconvSession&) = delete;

  bool is_open() const noexcept;
};

}  // namespace qel::bench

#endif  // QEL_BENCH_PEERS_H_
