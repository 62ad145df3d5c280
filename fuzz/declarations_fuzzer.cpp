// Property: MakeExtendsDeclaration and MakeAssignsDeclaration take declarations of any length
// and give either nothing or a declaration shorter than their 1000-byte buffer, never writing
// past it, and what they give is the rewrite a plain-string model makes of the declaration.
//
// Input: byte 0 holds the class name's length (modulo 64), the name follows, and the rest is the
// declaration. Both end at their first zero byte, as the C strings the rewrites take.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "fuzz_check.h"
#include "registration/extensions.h"

namespace {

using qel::fuzz::Require;

// The rewrites print a head copied from the declaration, then a tail bounded by 999 bytes less
// the head, terminator included: the whole is bounded by kSplitBound. A declaration with neither
// parenthesis nor blank is printed whole into the buffer, kWholeBound. A rewrite that would be
// cut short gives nothing.
constexpr size_t kSplitBound = qel::kDeclarationBytes - 1;
constexpr size_t kWholeBound = qel::kDeclarationBytes;

std::optional<std::string> Bounded(const std::string& rewrite, size_t bound) {
  if (rewrite.size() + 1 > bound) return std::nullopt;
  return rewrite;
}

std::optional<std::string> ExtendsModel(const std::string& declaration, const std::string& cls) {
  const size_t head = declaration.find_first_of("( ");
  if (head == std::string::npos) {
    return Bounded(declaration + "(extends ref as " + cls + ")", kWholeBound);
  }
  const std::string name = declaration.substr(0, head);
  if (declaration[head] == ' ') {
    return Bounded(name + "(extends ref as " + cls + ")" + declaration.substr(head), kSplitBound);
  }
  const std::string rest = declaration.substr(head + 1);
  // "Name() as X" gets the extends parameter alone, without a dangling comma.
  const std::string separator = !rest.empty() && rest[0] == ')' ? "" : ", ";
  return Bounded(name + "(extends ref as " + cls + separator + rest, kSplitBound);
}

std::optional<std::string> AssignsModel(const std::string& declaration) {
  const size_t close = declaration.find(')');
  if (close != std::string::npos) {
    return Bounded(
        declaration.substr(0, close) + ", assigns value" + declaration.substr(close + 1) + ")",
        kSplitBound);
  }
  const size_t blank = std::min(declaration.find(' '), declaration.size());
  return Bounded(declaration.substr(0, blank) + "(assigns value" + declaration.substr(blank) + ")",
                 kSplitBound);
}

// The `size` bytes at `bytes` up to the first zero byte.
std::string UpToZero(const char* bytes, size_t size) {
  return std::string(bytes, std::find(bytes, bytes + size, '\0'));
}

// A C string in a block of just its size.
std::unique_ptr<char[]> Exact(const std::string& text) {
  auto copy = std::make_unique<char[]>(text.size() + 1);
  std::memcpy(copy.get(), text.c_str(), text.size() + 1);
  return copy;
}

// The text before the first zero byte of a buffer, or nullopt when the buffer holds none.
std::optional<std::string> Terminated(const char* buffer, size_t size) {
  const void* zero = std::memchr(buffer, 0, size);
  if (zero == nullptr) return std::nullopt;
  return std::string(buffer, static_cast<const char*>(zero));
}

void CheckExtends(const std::string& declaration, const std::string& cls,
                  std::optional<std::string>* made) {
  char* result = qel::MakeExtendsDeclaration(Exact(declaration).get(), Exact(cls).get());
  const std::optional<std::string> model = ExtendsModel(declaration, cls);
  Require((result != nullptr) == model.has_value(), "extends: a result exactly when it fits");
  if (result == nullptr) return;
  const std::string text = result;
  std::free(result);
  Require(text.size() < qel::kDeclarationBytes, "extends: shorter than the buffer");
  Require(text == *model, "extends: the model's rewrite");
  *made = text;
}

void CheckAssigns(const std::string& declaration) {
  // A block of just the buffer's size on the heap: a write past it is seen.
  struct Form {
    char text[qel::kDeclarationBytes];
  };
  auto form = std::make_unique<Form>();
  const bool made = qel::MakeAssignsDeclaration(Exact(declaration).get(), form->text);
  const std::optional<std::string> model = AssignsModel(declaration);
  Require(made == model.has_value(), "assigns: a result exactly when it fits");
  if (!made) return;
  const std::optional<std::string> text = Terminated(form->text, sizeof form->text);
  Require(text.has_value(), "assigns: shorter than the buffer");
  Require(*text == *model, "assigns: the model's rewrite");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const char* bytes = reinterpret_cast<const char*>(data);
  const size_t name_length = size > 0 ? std::min<size_t>(data[0] % 64, size - 1) : 0;
  const size_t name_start = size > 0 ? 1 : 0;
  const std::string cls = UpToZero(bytes + name_start, name_length);
  const size_t rest = name_start + name_length;
  const std::string declaration = UpToZero(bytes + rest, size - rest);

  std::optional<std::string> extends_form;
  CheckExtends(declaration, cls, &extends_form);
  CheckAssigns(declaration);
  // As registration chains them: the setter form of the extends form.
  if (extends_form) CheckAssigns(*extends_form);
  return 0;
}
