// Property: Utf8ToUtf16, with each transcoder kernel, and IsLegalUtf8 read any bytes as the rules
// say. The units, their count and where reading stops agree with the model of
// support/utf_model.h and, where ICU is at hand, with ICU's decoder; the writer keeps to the
// length + 1 units it is given.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "fuzz_check.h"
#include "support/sentinel_target.h"
#include "support/utf_model.h"
#include "text/utf_transcode.h"

#ifdef QEL_FUZZ_HAVE_ICU
#include <unicode/ustring.h>
#include <unicode/utypes.h>
#endif

namespace {

using qel::fuzz::Require;

// How many bytes a lead byte's bit pattern announces, or 0 for a continuation byte and for the
// patterns no sequence of one to four bytes starts with.
size_t AnnouncedLength(uint8_t lead) {
  if (lead < 0x80) return 1;
  if ((lead & 0xE0) == 0xC0) return 2;
  if ((lead & 0xF0) == 0xE0) return 3;
  if ((lead & 0xF8) == 0xF0) return 4;
  return 0;
}

// IsLegalUtf8 on a copy of the `length` bytes at `bytes` in a block of just that size.
bool LegalAlone(const uint8_t* bytes, size_t length) {
  auto copy = std::make_unique<uint8_t[]>(length);
  if (length > 0) std::memcpy(copy.get(), bytes, length);
  return qel::IsLegalUtf8(copy.get(), static_cast<uint32_t>(length));
}

void CheckLegalityTest(const uint8_t* data, size_t size) {
  // As Utf8ToUtf16 asks it: at every byte, with the length its lead announces.
  for (size_t at = 0; at < size; ++at) {
    const size_t n = AnnouncedLength(data[at]);
    if (n == 0 || at + n > size) continue;
    Require(LegalAlone(data + at, n) == (qel::testing::WellFormedSequenceAt(data + at, n) == n),
            "IsLegalUtf8 accepts exactly the well-formed sequences");
  }
  Require(!LegalAlone(data, 0), "IsLegalUtf8 refuses the length 0");
  if (size >= 5) Require(!LegalAlone(data, 5), "IsLegalUtf8 refuses the length 5");
  if (size > 0 && qel::testing::WellFormedRowOf(data[0]) == nullptr) {
    for (size_t n = 1; n <= std::min<size_t>(size, 4); ++n) {
      Require(!LegalAlone(data, n), "IsLegalUtf8 refuses a lead that begins no sequence");
    }
  }
}

#ifdef QEL_FUZZ_HAVE_ICU
// ICU's reading of the bytes as UTF-16, or false when it finds them ill-formed.
bool IcuReads(const uint8_t* bytes, size_t length, std::vector<uint16_t>* units) {
  std::vector<UChar> out(length + 1);
  int32_t written = 0;
  UErrorCode status = U_ZERO_ERROR;
  u_strFromUTF8(out.data(), static_cast<int32_t>(out.size()), &written,
                reinterpret_cast<const char*>(bytes), static_cast<int32_t>(length), &status);
  if (U_FAILURE(status)) return false;
  units->assign(out.begin(), out.begin() + written);
  return true;
}

void CheckAgainstIcu(const uint8_t* data, size_t size, const qel::testing::Utf8Reading& model,
                     const std::vector<uint16_t>& written) {
  std::vector<uint16_t> icu;
  Require(IcuReads(data, model.well_formed, &icu), "ICU reads the part read as well-formed");
  icu.erase(std::remove_if(icu.begin(), icu.end(),
                           [](uint16_t unit) { return unit == 0xFEFF || unit == 0xFFFE; }),
            icu.end());
  Require(icu == written, "the units are ICU's, less U+FEFF and U+FFFE");
  if (!model.stop) return;
  // Where reading stops no sequence ICU would take begins.
  const size_t rest = size - *model.stop;
  for (size_t n = 1; n <= std::min<size_t>(rest, 4); ++n) {
    Require(!IcuReads(data + *model.stop, n, &icu), "ICU finds no sequence where reading stops");
  }
}
#endif

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const qel::testing::Utf8Reading model = qel::testing::ReadUtf8(data, size);

  std::vector<uint16_t> written;
  qel::fuzz::ForEachKernel([&] {
    std::vector<uint16_t> target = qel::testing::SentinelTarget(size + 1);
    const uint32_t count = qel::Utf8ToUtf16(data, static_cast<uint32_t>(size), target.data());
    Require(count == model.units.size(), "the count is the model's");
    Require(std::equal(model.units.begin(), model.units.end(), target.begin()),
            "the units are the model's");
    Require(target[count] == 0, "one zero unit closes the text");
    Require(!qel::testing::FirstWrittenFrom(target, count + 1),
            "nothing is written past the zero unit");
    written.assign(target.begin(), target.begin() + count);
  });

  CheckLegalityTest(data, size);
#ifdef QEL_FUZZ_HAVE_ICU
  CheckAgainstIcu(data, size, model, written);
#endif
  return 0;
}
