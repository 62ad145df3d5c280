#include "text/rb_text.h"

#include <cstring>

#include "diagnostics/debug_log.h"
#include "platform/platform.h"
#include "platform/zeroed_block.h"
#include "text/host_string_build.h"
#include "text/string_bytes.h"
#include "text/utf_transcode.h"

namespace qel {
namespace {

// 'KVXT' as four bytes, most significant first; a damaged view shows it at destruction.
constexpr uint64_t kGuard = 0x4B565854;

const char kEmptyBytes[1] = {0};
const uint16_t kEmptyUtf16[1] = {0};
const uint32_t kEmptyWide[1] = {0};

// UTF-32 and the further Unicode encodings the host numbers like it.
constexpr bool IsUnicodeFamily(TextEncoding encoding) noexcept {
  return encoding >= 0x0C000100 && encoding <= 0x1C000100 && (encoding & 0x3FFFFFF) == 0x100;
}

void Log(const char* text) noexcept {
  if (IsDebugging()) LogMessage(text);
}

}  // namespace

rbText::rbText(HostString s) noexcept : first_guard_(kGuard), second_guard_(kGuard) {
  Reset();
  if (s == nullptr) return;
  if (REALLockString(s)) string_hold_.Reset(s);
  string_ = s;
  encoding_ = REALGetStringEncoding(s);
  for (int64_t& length : form_lengths_) length = -1;
  kind_ = kNeedsHost;

  switch (encoding_) {
    case kREALTextEncodingMacRoman:
    case kREALTextEncodingISOLatin1:
    case kREALTextEncodingWindowsLatin1:
      kind_ = kCheckPending;
      break;
    case kREALTextEncodingASCII:
    case kREALTextEncodingUTF8: {
      kind_ = kCheckPending;
      uint64_t length = 0;
      if (const char* bytes = CStringOfHostString(s, &length)) {
        // ASCII text is its own single-byte form; both alias the stored bytes.
        const int first = encoding_ == kREALTextEncodingASCII ? kSingleByteForm : kUtf8Form;
        for (int form = first; form <= kUtf8Form; ++form) {
          form_data_[form] = bytes;
          form_lengths_[form] = static_cast<int64_t>(length);
        }
      }
      break;
    }
    case kREALTextEncodingUnknown:
      kind_ = kCheckPending;
      CheckSingleByte();
      if (kind_ == kNeedsConversion) RebuildAsWindowsLatin1();
      break;
    default:  // kEncodingNotGiven among them: the host reads the bytes
      if (encoding_ == kREALTextEncodingUTF16 || IsUnicodeFamily(encoding_)) {
        kind_ = kNeedsConversion;
      }
      break;
  }
}

rbText::~rbText() {
  if (IsDebugging()) {
    if (first_guard_ != kGuard) LogMessageCount("Check1 in rbText invalid", first_guard_);
    if (second_guard_ != kGuard) LogMessageCount("Check2 in rbText invalid", second_guard_);
  }
  // The host gets the string back before any form's record, and the forms in turn from the
  // first: not the reverse of declaration. The blocks release themselves, unseen by the host.
  string_hold_.Reset();
  for (ScopedHostString& s : form_strings_) s.Reset();
  for (ScopedStringData& record : held_records_) record.Reset();
}

const uint16_t* rbText::DataUTF16() noexcept {
  if (form_lengths_[kUtf16Form] < 0) MakeUTF16();
  return static_cast<const uint16_t*>(form_data_[kUtf16Form]);
}

int64_t rbText::LengthUTF16() noexcept {
  if (form_lengths_[kUtf16Form] < 0) MakeUTF16();
  return form_lengths_[kUtf16Form];
}

bool rbText::StoppedShortUTF16() noexcept {
  if (form_lengths_[kUtf16Form] < 0) MakeUTF16();
  return stopped_short_;
}

// Only construction resets, while the holders still hold nothing.
void rbText::Reset() noexcept {
  string_ = nullptr;
  for (int form = 0; form < kForms; ++form) MakeEmpty(form);
  std::memset(form_records_, 0, sizeof form_records_);
  kind_ = kSingleByteClean;
  encoding_ = kREALTextEncodingASCII;
  stopped_short_ = false;
}

void rbText::MakeEmpty(int form) noexcept {
  form_lengths_[form] = 0;
  if (form == kUtf16Form) {
    form_data_[form] = kEmptyUtf16;
  } else if (form == kWideForm) {
    form_data_[form] = kEmptyWide;
  } else {
    form_data_[form] = kEmptyBytes;
  }
}

void rbText::CheckSingleByte() noexcept {
  if (kind_ != kCheckPending) return;
  {
    StringBytes stored(string_);
    for (int64_t i = 0; i < stored.length(); ++i) {
      if (stored.bytes()[i] > 0x7F) {
        kind_ = kNeedsConversion;
        return;
      }
    }
  }
  kind_ = kSingleByteClean;
  uint64_t length = 0;
  const char* bytes = CStringOfHostString(string_, &length);
  for (int form = kFirstByteForm; form <= kLastByteForm; ++form) {
    form_data_[form] = bytes != nullptr ? bytes : kEmptyBytes;
    form_lengths_[form] = bytes != nullptr ? static_cast<int64_t>(length) : 0;
  }
}

// Text of no known encoding with high bytes is read as Windows Latin 1.
void rbText::RebuildAsWindowsLatin1() noexcept {
  StringBytes stored(string_);
  if (!ZeroedBlock(stored.length() + 4)) {
    Log("Out of Memory.");
    return;
  }
  // The same string again gives its reference back as the scope ends: the view's own hold is
  // enough.
  ScopedHostString rebuilt(
      REALBuildUnicodeString(stored.bytes(), stored.length(), kREALTextEncodingWindowsLatin1));
  if (rebuilt.get() != string_) {
    // The view keeps the reference the build gave; null leaves it without a string, its text empty.
    string_ = rebuilt.get();
    string_hold_.Reset(rebuilt.Release());
    encoding_ = REALGetStringEncoding(string_);
  }
  kind_ = kNeedsConversion;
  if (string_ == nullptr) Log("REALBuildUnicodeString failed");
}

// Writes a repaired UTF-16 form into a new block, which then replaces the old one; with no
// block to be had, the form is left empty.
template <typename Fill>
void rbText::RepairUtf16(Fill fill) noexcept {
  void* block = AllocZeroed(form_lengths_[kUtf16Form] * 2 + 4);
  if (block == nullptr) {
    Log("Out of memory");
    form_blocks_[kUtf16Form].Reset();
    MakeEmpty(kUtf16Form);
    return;
  }
  fill(static_cast<uint16_t*>(block));  // may read the block it replaces
  form_blocks_[kUtf16Form].Reset(block);
  form_data_[kUtf16Form] = block;
}

void rbText::MakeUTF16() noexcept {
  MakeEmpty(kUtf16Form);
  if (string_ == nullptr) return;
  CheckSingleByte();

  if (kind_ == kSingleByteClean) {
    const int64_t n = form_lengths_[kSingleByteForm];
    if (n > 0) {
      if (void* block = AllocZeroed(n * 2 + 4)) {
        const auto* bytes = static_cast<const uint8_t*>(form_data_[kSingleByteForm]);
        WidenAscii(bytes, static_cast<uint64_t>(n), static_cast<uint16_t*>(block));
        form_blocks_[kUtf16Form].Reset(block);
        form_data_[kUtf16Form] = block;
        form_lengths_[kUtf16Form] = n;
      }
    }
  } else if (encoding_ == kREALTextEncodingASCII || encoding_ == kREALTextEncodingUTF8) {
    Log("Try UTF8 to UTF16 conversion...");
    if (form_lengths_[kUtf8Form] < 0) MakeUTF8();
    const int64_t m = form_lengths_[kUtf8Form];
    if (m > 0) {
      if (void* block = AllocZeroed(m * 2 + 16)) {
        bool read_whole = true;
        const uint32_t units = Utf8ToUtf16WithStop(
            static_cast<const uint8_t*>(form_data_[kUtf8Form]), static_cast<uint32_t>(m),
            static_cast<uint16_t*>(block), &read_whole);
        stopped_short_ = !read_whole;
        form_blocks_[kUtf16Form].Reset(block);
        form_data_[kUtf16Form] = block;
        form_lengths_[kUtf16Form] = units;
      }
    }
  } else {
    StringData& record = form_records_[kUtf16Form];
    if (PluginGetStringData(string_, kREALTextEncodingUTF16, &record)) {
      held_records_[kUtf16Form].Reset(&record);
      if (record.data != nullptr) {
        form_data_[kUtf16Form] = record.data;
        form_lengths_[kUtf16Form] = static_cast<int64_t>(record.length / 2);
      }
    } else {
      Log("REALGetStringData failed.");
    }
  }

  // Repairs of what the host may hand over: no terminator, swapped bytes, byte-order marks.
  int64_t& length = form_lengths_[kUtf16Form];
  auto units = static_cast<const uint16_t*>(form_data_[kUtf16Form]);
  if (units[length] != 0) {
    Log("String is not zero terminated. Fixed.");
    RepairUtf16([&](uint16_t* copy) { std::memcpy(copy, units, static_cast<size_t>(length) * 2); });
    units = static_cast<const uint16_t*>(form_data_[kUtf16Form]);
  }
  if (length > 0 && units[0] == kSwappedByteOrderMark) {
    Log("String is Little Endian. Swap.");
    RepairUtf16([&](uint16_t* swapped) {
      for (int64_t i = 0; i < length; ++i) {
        swapped[i] = static_cast<uint16_t>((units[i] << 8) | (units[i] >> 8));
      }
    });
    units = static_cast<const uint16_t*>(form_data_[kUtf16Form]);
  }
  const int64_t before_marks = length;
  if (length > 0 && units[0] == kByteOrderMark) {
    form_data_[kUtf16Form] = ++units;
    --length;
  }
  if (before_marks > 0 && units[0] == kSwappedByteOrderMark) {
    form_data_[kUtf16Form] = ++units;
    --length;
  }
}

void rbText::MakeUTF8() noexcept {
  MakeEmpty(kUtf8Form);
  if (string_ == nullptr) return;
  CheckSingleByte();
  if (kind_ == kSingleByteClean) return;

  StringData& record = form_records_[kUtf8Form];
  if (PluginGetStringData(string_, kREALTextEncodingUTF8, &record)) {
    held_records_[kUtf8Form].Reset(&record);
    if (record.data != nullptr) {
      form_data_[kUtf8Form] = record.data;
      form_lengths_[kUtf8Form] = static_cast<int64_t>(record.length);
    }
  } else {
    Log("REALGetStringData failed.");
  }

  const int64_t length = form_lengths_[kUtf8Form];
  const auto* bytes = static_cast<const char*>(form_data_[kUtf8Form]);
  if (length > 0 && bytes[length] != 0) {
    Log("String is not zero terminated. Fixed.");
    if (void* block = AllocZeroed(length + 4)) {
      std::memcpy(block, bytes, static_cast<size_t>(length));
      form_blocks_[kUtf8Form].Reset(block);
      form_data_[kUtf8Form] = block;
    } else {
      Log("Out of memory");
      MakeEmpty(kUtf8Form);
    }
  }
}

}  // namespace qel
