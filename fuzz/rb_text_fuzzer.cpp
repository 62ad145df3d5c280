// Property: an rbText view of any host string, whatever its encoding tag and the host's quirks,
// yields the UTF-16 that a model of the view's rules says, and gives back all it took: no string
// is left locked, no string data held, and the host sees no fault.
//
// Input: byte 0 picks the encoding tag from kTags, or, picking past them, takes the 32-bit
// little-endian value of bytes 3 to 6; bytes 1 and 2 are the host's quirks (Parse); the bytes
// after those are the string's stored bytes.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "abi/text_encoding.h"
#include "diagnostics/debug_log.h"
#include "fuzz_check.h"
#include "sim_host.h"
#include "support/in_process_host.h"
#include "support/text_bytes.h"
#include "support/utf_model.h"
#include "text/rb_text.h"
#include "text_conversion.h"

namespace {

using qel::HostString;
using qel::TextEncoding;
using qel::fuzz::Require;
using qel::sim::StringQuirks;
using Units = std::vector<uint16_t>;

const TextEncoding kTags[] = {
    qel::kREALTextEncodingMacRoman,
    qel::kREALTextEncodingUTF16,
    qel::kREALTextEncodingISOLatin1,
    qel::kREALTextEncodingWindowsLatin1,
    qel::kREALTextEncodingASCII,
    qel::kREALTextEncodingUTF8,
    qel::kREALTextEncodingUTF32,
    qel::kREALTextEncodingUnknown,
    0x0202,      // a further single-byte encoding, left to the host
    0x10000100,  // a further member of the Unicode family, left to the host
    0x1C000100,  // the family's last member
    0x0C000101,  // beside UTF-32, outside the family
};

enum class CString { kPresent, kMissing, kBackAfterConstruction };

struct Case {
  TextEncoding encoding = qel::kREALTextEncodingMacRoman;
  StringQuirks quirks;
  bool no_lenb = false;
  CString cstring = CString::kPresent;
  bool no_build_service = false;  // neither REALBuildStringWithEncoding nor REALBuildString
  bool old_host = false;          // before 2012.0: REALBuildString, then REALSetStringEncoding
  bool debugging = false;
  bool length_first = false;  // LengthUTF16 asked before DataUTF16
  std::string bytes;
};

Case Parse(const uint8_t* data, size_t size) {
  auto byte = [&](size_t i) -> uint32_t { return i < size ? data[i] : 0; };
  Case c;
  const uint32_t pick = byte(0) % (std::size(kTags) + 1);
  size_t start = 3;
  if (pick < std::size(kTags)) {
    c.encoding = kTags[pick];
  } else {
    c.encoding = byte(3) | byte(4) << 8 | byte(5) << 16 | byte(6) << 24;
    start = 7;
  }
  const uint32_t host = byte(1);
  c.quirks.unterminated = (host & 0x01) != 0;
  c.quirks.string_data_fails = (host & 0x02) != 0;
  const uint32_t bom = (host >> 2) & 3;
  c.quirks.utf16_bom = bom == 1   ? StringQuirks::Bom::kLittleEndian
                       : bom == 2 ? StringQuirks::Bom::kBigEndian
                                  : StringQuirks::Bom::kNone;
  c.no_lenb = (host & 0x10) != 0;
  const uint32_t cstring = (host >> 5) & 3;
  c.cstring = cstring == 1   ? CString::kMissing
              : cstring == 2 ? CString::kBackAfterConstruction
                             : CString::kPresent;
  c.debugging = (host & 0x80) != 0;
  const uint32_t more = byte(2);
  c.no_build_service = (more & 0x01) != 0;
  c.old_host = (more & 0x02) != 0;
  c.length_first = (more & 0x04) != 0;
  if (start < size) c.bytes.assign(reinterpret_cast<const char*>(data) + start, size - start);
  return c;
}

bool HasHighByte(const std::string& bytes) {
  return std::any_of(bytes.begin(), bytes.end(),
                     [](char b) { return static_cast<uint8_t>(b) > 0x7F; });
}

Units Widened(const std::string& bytes) {
  Units units;
  for (char b : bytes) units.push_back(static_cast<uint8_t>(b));
  return units;
}

// UTF-16 string data as the host's quirk has it: opening with a mark, or all of it big-endian.
std::string Marked(std::string utf16, StringQuirks::Bom bom) {
  if (bom == StringQuirks::Bom::kLittleEndian) return "\xFF\xFE" + utf16;
  if (bom == StringQuirks::Bom::kBigEndian) {
    for (size_t i = 0; i + 1 < utf16.size(); i += 2) std::swap(utf16[i], utf16[i + 1]);
    return "\xFE\xFF" + utf16;
  }
  return utf16;
}

// What PluginGetStringData hands over: the text converted by the host (the stored bytes alone
// when the string is in that encoding already); nullopt when it answers false.
std::optional<std::string> HostStringData(const std::string& bytes, TextEncoding from,
                                          TextEncoding to, const StringQuirks& quirks) {
  if (quirks.string_data_fails) return std::nullopt;
  std::string text = bytes;
  if (from != to && !qel::sim::ConvertText(bytes, from, to, &text)) return std::nullopt;
  if (to == qel::kREALTextEncodingUTF16) text = Marked(std::move(text), quirks.utf16_bom);
  return text;
}

Units FromHost(const std::string& bytes, TextEncoding encoding, const StringQuirks& quirks) {
  const std::optional<std::string> data =
      HostStringData(bytes, encoding, qel::kREALTextEncodingUTF16, quirks);
  return data ? qel::testing::Utf16Units(*data) : Units{};
}

// The units the view obtains, before its repairs, by the way it takes for the encoding and the
// stored bytes.
Units Obtained(const Case& c) {
  // The stored bytes as the view finds them: none without StringGetCString, none counted
  // without LenB.
  auto stored = [&c](bool cstring) { return cstring && !c.no_lenb ? c.bytes : std::string(); };
  const bool cstring_at_construction = c.cstring == CString::kPresent;
  const bool cstring_later = c.cstring != CString::kMissing;
  switch (c.encoding) {
    case qel::kREALTextEncodingUnknown: {
      // Scanned at construction; high bytes make a Windows Latin 1 copy, without the quirks.
      const std::string seen = stored(cstring_at_construction);
      if (!HasHighByte(seen)) return Widened(seen);
      if (c.no_build_service) return {};
      return FromHost(seen, qel::kREALTextEncodingWindowsLatin1, StringQuirks{});
    }
    case qel::kREALTextEncodingMacRoman:
    case qel::kREALTextEncodingISOLatin1:
    case qel::kREALTextEncodingWindowsLatin1:
      return HasHighByte(stored(cstring_later)) ? FromHost(c.bytes, c.encoding, c.quirks)
                                                : Widened(stored(cstring_later));
    case qel::kREALTextEncodingASCII:
    case qel::kREALTextEncodingUTF8: {
      const std::string seen = stored(cstring_later);
      if (!HasHighByte(seen)) return Widened(seen);
      // Decoded as UTF-8: the stored bytes if the view had them from the start, else the host's.
      const std::optional<std::string> utf8 =
          cstring_at_construction
              ? std::optional<std::string>(c.bytes)
              : HostStringData(c.bytes, c.encoding, qel::kREALTextEncodingUTF8, c.quirks);
      return utf8 ? qel::testing::ReadUtf8(*utf8).units : Units{};
    }
    default:
      return FromHost(c.bytes, c.encoding, c.quirks);
  }
}

// Text opening with U+FFFE is swapped unit by unit; then a leading U+FEFF goes, and a U+FFFE
// right after it.
Units Repaired(Units units) {
  if (!units.empty() && units[0] == 0xFFFE) {
    for (uint16_t& unit : units) unit = static_cast<uint16_t>(unit << 8 | unit >> 8);
  }
  const bool had_text = !units.empty();
  if (!units.empty() && units[0] == 0xFEFF) units.erase(units.begin());
  if (had_text && !units.empty() && units[0] == 0xFFFE) units.erase(units.begin());
  return units;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const Case c = Parse(data, size);
  const Units expected = Repaired(Obtained(c));

  qel::sim::HostConfig config = qel::sim::HostOfVersion(c.old_host ? 2011.0 : 2021.0);
  if (c.no_lenb) config.missing.insert("LenB");
  if (c.cstring != CString::kPresent) config.missing.insert("StringGetCString");
  if (c.no_build_service) config.missing.insert({"REALBuildStringWithEncoding", "REALBuildString"});
  qel::testing::InProcessHost plugin(config);
  qel::sim::SimHost& host = plugin.host();
  qel::SetDebugging(c.debugging ? 1 : 0);

  HostString s = host.NewString(c.bytes, c.encoding, c.quirks);
  {
    qel::rbText view(s);
    if (c.cstring == CString::kBackAfterConstruction) host.SetMissing("StringGetCString", false);
    int64_t length = 0;
    const uint16_t* units = nullptr;
    if (c.length_first) {
      length = view.LengthUTF16();
      units = view.DataUTF16();
    } else {
      units = view.DataUTF16();
      length = view.LengthUTF16();
    }
    Require(units != nullptr && length >= 0, "the view yields a text");
    Require(static_cast<size_t>(length) == expected.size() &&
                std::equal(expected.begin(), expected.end(), units),
            "the UTF-16 is the model's");
    Require(units[length] == 0, "a zero unit follows the text");
  }
  Require(host.LiveStrings() == 1 && host.RefCount(s) == 1, "no string is left locked");
  Require(host.HeldStringData() == 0, "all string data is handed back");
  Require(host.faults().empty(), "the host sees no fault");
  host.ReleaseString(s);
  return 0;
}
