#ifndef QEL_TESTS_SUPPORT_UTF8_EDGE_CASES_H_
#define QEL_TESTS_SUPPORT_UTF8_EDGE_CASES_H_

// UTF-8 inputs at the edges of the rules, each with the UTF-16 that reading it gives and where
// reading stops, written out by hand: the tests of the transcoder take them as a table, and the
// kernel equality test against the model, alone and inside runs of text.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <ostream>
#include <vector>

namespace qel::testing {

struct Utf8EdgeCase {
  const char* name;
  std::vector<uint8_t> bytes;
  std::vector<uint16_t> units;
  std::optional<size_t> stop;  // offset of the lead byte where reading stops
};
void PrintTo(const Utf8EdgeCase& row, std::ostream* out);

const std::vector<Utf8EdgeCase>& Utf8EdgeCases();

}  // namespace qel::testing

#endif  // QEL_TESTS_SUPPORT_UTF8_EDGE_CASES_H_
