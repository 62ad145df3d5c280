#ifndef QEL_TEXT_RB_TEXT_H_
#define QEL_TEXT_RB_TEXT_H_

#include <cstdint>

#include "abi/handles.h"
#include "abi/text_encoding.h"
#include "platform/zeroed_block.h"
#include "services/host_services.h"
#include "services/scoped_host_string.h"
#include "services/scoped_string_data.h"

namespace qel {

// A view of one host string's text, in the form a caller asks for. Each form
// is computed once, on first need, and every address handed out stays valid
// until the view is destroyed. Locks the string where the host can lock it;
// otherwise the caller's reference keeps it. Lives in one scope.
class rbText {
 public:
  explicit rbText(HostString s) noexcept;
  ~rbText();
  rbText(const rbText&) = delete;
  rbText& operator=(const rbText&) = delete;

  // Native-order units followed by a zero unit; never null.
  const uint16_t* DataUTF16() noexcept;
  // Units before the zero unit.
  int64_t LengthUTF16() noexcept;
  // True when the UTF-16 ends where decoding stopped at an ill-formed or truncated UTF-8
  // sequence, short of the text's end: it holds only the text before that sequence.
  bool StoppedShortUTF16() noexcept;

  // What the view knows about the stored bytes.
  enum TextKind : uint32_t {
    kNeedsHost = 0,        // an encoding the view does not read itself
    kSingleByteClean = 1,  // no stored byte above 0x7F; the byte forms alias the stored bytes
    kCheckPending = 2,     // may be pure ASCII, not scanned yet
    kNeedsConversion = 3,  // a byte above 0x7F, or a Unicode encoding
  };

 private:
  // The forms of the view's model, one slot each in the arrays below. Callers here ask for UTF-16
  // only, so some slots are never read or stay empty; they are kept for a further form to use.
  // Forms 0 to 4 hold bytes; 0, 1 and 4 only alias the stored bytes of clean text, with 2 and 3.
  static constexpr int kFirstByteForm = 0;   // never read, as forms 1 and 4
  static constexpr int kSingleByteForm = 2;  // read by MakeUTF16, which widens clean text from it
  static constexpr int kUtf8Form = 3;        // read by MakeUTF16, which decodes UTF-8 from it
  static constexpr int kLastByteForm = 4;
  static constexpr int kUtf16Form = 5;  // what DataUTF16 and LengthUTF16 answer
  static constexpr int kWideForm = 6;   // 32-bit units; stays empty
  static constexpr int kForms = 7;

  void Reset() noexcept;
  void CheckSingleByte() noexcept;
  void RebuildAsWindowsLatin1() noexcept;
  void MakeUTF16() noexcept;
  void MakeUTF8() noexcept;
  void MakeEmpty(int form) noexcept;
  template <typename Fill>
  void RepairUtf16(Fill fill) noexcept;

  uint64_t first_guard_;
  HostString string_;
  ScopedHostString string_hold_;  // the view's own reference to string_, where it has one
  // Stay empty: every form here is text the view reads or makes, never a host string of its own.
  ScopedHostString form_strings_[kForms];
  int64_t form_lengths_[kForms];  // in the form's own units; -1 until computed
  const void* form_data_[kForms];
  ScopedZeroed<void> form_blocks_[kForms];  // filled for the UTF-8 and UTF-16 forms only
  StringData form_records_[kForms];         // filled by the host for those two only
  ScopedStringData held_records_[kForms];   // a form's record while it holds host data
  TextEncoding encoding_;
  uint32_t kind_;
  bool stopped_short_;  // decoding the UTF-8 form stopped before its end
  uint64_t second_guard_;
};

}  // namespace qel

#endif  // QEL_TEXT_RB_TEXT_H_
