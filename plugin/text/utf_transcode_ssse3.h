#ifndef QEL_TEXT_UTF_TRANSCODE_SSSE3_H_
#define QEL_TEXT_UTF_TRANSCODE_SSSE3_H_

// The SSSE3 kernel's table for gathering units with a byte shuffle, which the
// AVX2 kernel shares.

#include <cstddef>
#include <cstdint>

namespace qel::ssse3 {

// Indexed by a mask of 8 unit lanes: the byte shuffle that gathers the marked
// lanes, in order, at the front, zeroing the rest; and how many there are.
struct CompactTable {
  uint8_t shuffle[256][16];
  uint8_t count[256];
};

constexpr CompactTable MakeCompactTable() {
  CompactTable table{};
  for (size_t mask = 0; mask < 256; ++mask) {
    size_t kept = 0;
    for (size_t lane = 0; lane < 8; ++lane) {
      if ((mask & (size_t{1} << lane)) == 0) continue;
      table.shuffle[mask][2 * kept] = static_cast<uint8_t>(2 * lane);
      table.shuffle[mask][2 * kept + 1] = static_cast<uint8_t>(2 * lane + 1);
      ++kept;
    }
    for (size_t i = 2 * kept; i < 16; ++i) table.shuffle[mask][i] = 0x80;
    table.count[mask] = static_cast<uint8_t>(kept);
  }
  return table;
}

alignas(16) inline constexpr CompactTable kCompact = MakeCompactTable();

}  // namespace qel::ssse3

#endif  // QEL_TEXT_UTF_TRANSCODE_SSSE3_H_
