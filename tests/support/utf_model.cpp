/*
 * Decodes UTF-8 one sequence at a time: ReadUtf8 takes a length from WellFormedSequenceAt, decodes
 * that many bytes with CodePointOf and passes the value to AppendUtf16, which also serves UTF-32.
 * A length of 0 ends the loop; any other length moves it forward.
 */
#include "support/utf_model.h"

namespace qel::testing {

const WellFormedUtf8Row* WellFormedRowOf(uint8_t lead) {
  for (const WellFormedUtf8Row& row : kWellFormedUtf8) {
    if (lead >= row.lead_low && lead <= row.lead_high) return &row;
  }
  return nullptr;
}

size_t WellFormedSequenceAt(const uint8_t* bytes, size_t available) {
  if (available == 0) return 0;
  const WellFormedUtf8Row* row = WellFormedRowOf(bytes[0]);
  // The lead is not counted in further, so equality already means one byte too few: E2 82 has
  // further 2 and available 2.
  if (row == nullptr || row->further >= available) return 0;
  for (size_t i = 0; i < row->further; ++i) {
    if (bytes[1 + i] < row->low[i] || bytes[1 + i] > row->high[i]) return 0;
  }
  return 1 + row->further;
}

uint32_t CodePointOf(const uint8_t* bytes, size_t length) {
  // Indexed by the length less one: the payload bits of the lead byte.
  constexpr uint8_t kLeadPayload[4] = {0x7F, 0x1F, 0x0F, 0x07};
  // The length must be 1 to 4, as WellFormedSequenceAt returns for a match; 0 would index before
  // the array.
  uint32_t value = bytes[0] & kLeadPayload[length - 1];
  for (size_t i = 1; i < length; ++i) value = (value << 6) | (bytes[i] & 0x3Fu);
  return value;
}

Utf8Reading ReadUtf8(const uint8_t* bytes, size_t length) {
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
    if (c != 0xFEFF && c != 0xFFFE) AppendUtf16(c, reading.units);
  }
  reading.well_formed = at;
  return reading;
}

Utf8Reading ReadUtf8(const std::string& bytes) {
  return ReadUtf8(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
}

void AppendUtf16(uint32_t v, std::vector<uint16_t>& units) {
  if (v >= 0xD800 && v <= 0xDFFF) return;
  if (v > 0x10FFFF) {
    units.push_back(0xFFFD);
  } else if (v >= 0x10000) {
    // For 0x1F600 the difference is 0xF600: 0x3D above gives 0xD83D, 0x200 below gives 0xDE00.
    units.push_back(static_cast<uint16_t>(0xD800 + ((v - 0x10000) >> 10)));
    units.push_back(static_cast<uint16_t>(0xDC00 + ((v - 0x10000) & 0x3FF)));
  } else {
    units.push_back(static_cast<uint16_t>(v));
  }
}

std::vector<uint16_t> Utf32AsUtf16(const uint32_t* values, size_t count) {
  std::vector<uint16_t> units;
  for (size_t i = 0; i < count; ++i) AppendUtf16(values[i], units);
  return units;
}

}  // namespace qel::testing
