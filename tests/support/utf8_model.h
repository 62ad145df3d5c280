#ifndef QEL_TESTS_SUPPORT_UTF8_MODEL_H_
#define QEL_TESTS_SUPPORT_UTF8_MODEL_H_

// How our UTF-8 reading must go, written from the rules alone and sharing nothing with the
// plug-in: a sequence is well-formed when it is a row of the Unicode standard's table of
// well-formed UTF-8 byte sequences; reading stops at the first sequence that is ill-formed or cut
// short by the end, and U+FEFF and U+FFFE leave no unit. For the fuzzers and the tests alike.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace qel::testing {

// The shortest UTF-8 form of a scalar value, appended to `out`.
inline void AppendUtf8(uint32_t v, std::vector<uint8_t>& out) {
  auto byte = [](uint32_t bits) { return static_cast<uint8_t>(bits); };
  if (v < 0x80) {
    out.push_back(byte(v));
  } else if (v < 0x800) {
    out.insert(out.end(), {byte(0xC0 | (v >> 6)), byte(0x80 | (v & 0x3F))});
  } else if (v < 0x10000) {
    out.insert(out.end(),
               {byte(0xE0 | (v >> 12)), byte(0x80 | ((v >> 6) & 0x3F)), byte(0x80 | (v & 0x3F))});
  } else {
    out.insert(out.end(), {byte(0xF0 | (v >> 18)), byte(0x80 | ((v >> 12) & 0x3F)),
                           byte(0x80 | ((v >> 6) & 0x3F)), byte(0x80 | (v & 0x3F))});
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
inline const WellFormedUtf8Row* WellFormedRowOf(uint8_t lead) {
  for (const WellFormedUtf8Row& row : kWellFormedUtf8) {
    if (lead >= row.lead_low && lead <= row.lead_high) return &row;
  }
  return nullptr;
}

// The length of the well-formed sequence that opens the `available` bytes at `bytes`, or 0 when
// they open with none (an ill-formed sequence, or one that would need bytes beyond them).
inline size_t WellFormedSequenceAt(const uint8_t* bytes, size_t available) {
  if (available == 0) return 0;
  const WellFormedUtf8Row* row = WellFormedRowOf(bytes[0]);
  if (row == nullptr || row->further >= available) return 0;
  for (size_t i = 0; i < row->further; ++i) {
    if (bytes[1 + i] < row->low[i] || bytes[1 + i] > row->high[i]) return 0;
  }
  return 1 + row->further;
}

// The code point of the well-formed sequence of `length` bytes at `bytes`.
inline uint32_t CodePointOf(const uint8_t* bytes, size_t length) {
  // Indexed by the length less one: the payload bits of the lead byte.
  constexpr uint8_t kLeadPayload[4] = {0x7F, 0x1F, 0x0F, 0x07};
  uint32_t value = bytes[0] & kLeadPayload[length - 1];
  for (size_t i = 1; i < length; ++i) value = (value << 6) | (bytes[i] & 0x3Fu);
  return value;
}

struct Utf8Reading {
  std::vector<uint16_t> units;  // the text read, as UTF-16
  size_t well_formed = 0;       // the bytes read before the stop: all of them when none
  std::optional<size_t> stop;   // where the first ill-formed or truncated sequence begins
};

inline Utf8Reading ReadUtf8(const uint8_t* bytes, size_t length) {
  Utf8Reading reading;
  size_t at = 0;
  while (at < length) {
    const size_t n = WellFormedSequenceAt(bytes + at, length - at);
    if (n == 0) {
      reading.stop = at;
      break;
    }
    const uint32_t c = CodePointOf(bytes + at, n);
    at += n;
    if (c == 0xFEFF || c == 0xFFFE) continue;
    if (c < 0x10000) {
      reading.units.push_back(static_cast<uint16_t>(c));
    } else {
      reading.units.push_back(static_cast<uint16_t>(0xD800 + ((c - 0x10000) >> 10)));
      reading.units.push_back(static_cast<uint16_t>(0xDC00 + ((c - 0x10000) & 0x3FF)));
    }
  }
  reading.well_formed = at;
  return reading;
}

inline Utf8Reading ReadUtf8(const std::string& bytes) {
  return ReadUtf8(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
}

}  // namespace qel::testing

#endif  // QEL_TESTS_SUPPORT_UTF8_MODEL_H_
