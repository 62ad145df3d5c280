#ifndef QEL_TESTS_SUPPORT_UTF_MODEL_H_
#define QEL_TESTS_SUPPORT_UTF_MODEL_H_

// How our transcoders must read and write, written from the rules alone and sharing nothing with
// the plug-in. UTF-8: a sequence is well-formed when it is a row of the Unicode standard's table
// of well-formed UTF-8 byte sequences; reading stops at the first sequence that is ill-formed or
// cut short by the end, and U+FEFF and U+FFFE leave no unit. UTF-32: a surrogate code value
// leaves nothing, a value above U+10FFFF leaves U+FFFD. For the fuzzers and the tests alike.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace qel::testing {

// The shortest UTF-8 form of a scalar value, appended to `out` (bytes or a std::string).
template <typename Bytes>
void AppendUtf8(uint32_t v, Bytes& out) {
  auto byte = [&out](uint32_t bits) {
    out.push_back(static_cast<typename Bytes::value_type>(static_cast<uint8_t>(bits)));
  };
  if (v < 0x80) {
    byte(v);
  } else if (v < 0x800) {
    byte(0xC0 | (v >> 6));
    byte(0x80 | (v & 0x3F));
  } else if (v < 0x10000) {
    byte(0xE0 | (v >> 12));
    byte(0x80 | ((v >> 6) & 0x3F));
    byte(0x80 | (v & 0x3F));
  } else {
    byte(0xF0 | (v >> 18));
    byte(0x80 | ((v >> 12) & 0x3F));
    byte(0x80 | ((v >> 6) & 0x3F));
    byte(0x80 | (v & 0x3F));
  }
}

// One row of the table: a range of lead bytes, then the range of each byte after the lead.
struct WellFormedUtf8Row {
  uint8_t lead_low, lead_high;
  size_t further;  // bytes after the lead
  uint8_t low[3], high[3];
};

// clang-format off
inline constexpr WellFormedUtf8Row kWellFormedUtf8[] = {
    {0x00, 0x7F, 0, {},                 {}},
    {0xC2, 0xDF, 1, {0x80},             {0xBF}},
    {0xE0, 0xE0, 2, {0xA0, 0x80},       {0xBF, 0xBF}},
    {0xE1, 0xEC, 2, {0x80, 0x80},       {0xBF, 0xBF}},
    {0xED, 0xED, 2, {0x80, 0x80},       {0x9F, 0xBF}},
    {0xEE, 0xEF, 2, {0x80, 0x80},       {0xBF, 0xBF}},
    {0xF0, 0xF0, 3, {0x90, 0x80, 0x80}, {0xBF, 0xBF, 0xBF}},
    {0xF1, 0xF3, 3, {0x80, 0x80, 0x80}, {0xBF, 0xBF, 0xBF}},
    {0xF4, 0xF4, 3, {0x80, 0x80, 0x80}, {0x8F, 0xBF, 0xBF}},
};
// clang-format on

// The row whose lead bytes hold `lead`, or null when no well-formed sequence begins with it.
const WellFormedUtf8Row* WellFormedRowOf(uint8_t lead);

// The length of the well-formed sequence that opens the `available` bytes at `bytes`, or 0 when
// they open with none (an ill-formed sequence, or one that would need bytes beyond them).
size_t WellFormedSequenceAt(const uint8_t* bytes, size_t available);

// The code point of the well-formed sequence of `length` bytes at `bytes`.
uint32_t CodePointOf(const uint8_t* bytes, size_t length);

struct Utf8Reading {
  std::vector<uint16_t> units;  // the text read, as UTF-16
  size_t well_formed = 0;       // the bytes read before the stop: all of them when none
  std::optional<size_t> stop;   // where the first ill-formed or truncated sequence begins
};

Utf8Reading ReadUtf8(const uint8_t* bytes, size_t length);
Utf8Reading ReadUtf8(const std::string& bytes);

// A UTF-32 value as UTF-16, appended to `units`.
void AppendUtf16(uint32_t v, std::vector<uint16_t>& units);

// The `count` values at `values` as UTF-16, without a terminator.
std::vector<uint16_t> Utf32AsUtf16(const uint32_t* values, size_t count);

}  // namespace qel::testing

#endif  // QEL_TESTS_SUPPORT_UTF_MODEL_H_
