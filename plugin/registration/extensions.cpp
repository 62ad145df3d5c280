#include "registration/extensions.h"

#include <cstdio>
#include <cstring>

#include "diagnostics/debug_log.h"
#include "platform/platform.h"
#include "platform/scoped_generic.h"
#include "platform/scoped_text_copy.h"
#include "platform/zeroed_block.h"
#include "registration/class_registration.h"
#include "registration/modules.h"
#include "services/host_services.h"
#include "services/plugin_state.h"

namespace qel {
namespace {

// Length of the text before the first of `stops`, or the whole length.
size_t SpanBefore(const char* text, const char* stops) noexcept {
  return std::strcspn(text, stops);
}

// Writes `head` bytes of `text`, then the formatted tail, into the cleared buffer.
// False when the result would not fit in the room that the buffer leaves.
template <typename... Values>
bool Compose(char (&buffer)[kDeclarationBytes], const char* text, size_t head, size_t room,
             const char* format, Values... values) noexcept {
  std::memset(buffer, 0, sizeof buffer);
  if (head >= room) return false;
  std::memcpy(buffer, text, head);
  const int tail = std::snprintf(buffer + head, room - head, format, values...);
  return tail >= 0 && static_cast<size_t>(tail) < room - head;
}

// Frees a module's method array from AllocZeroed and the declarations its entries own; the
// entries not yet written own none.
struct MethodEntriesTraits {
  HostWord capacity;
  static MethodDefinition* InvalidValue() noexcept { return nullptr; }
  void Free(MethodDefinition* entries) const noexcept {
    for (HostWord i = 0; i < capacity; ++i) FreeText(const_cast<char*>(entries[i].declaration));
    FreeZeroed(entries);
  }
};
using ScopedMethodEntries = ScopedGeneric<MethodDefinition*, MethodEntriesTraits>;

// The setter's module declaration, "Size(extends ref as C, assigns value as T)", in a copy the
// caller frees; null when it cannot be made.
char* MakeSetterDeclaration(const char* declaration, const char* class_name) noexcept {
  char setter_form[kDeclarationBytes];
  {
    ScopedTextCopy extends_form(MakeExtendsDeclaration(declaration, class_name));
    if (!extends_form || !MakeAssignsDeclaration(extends_form.get(), setter_form)) return nullptr;
  }
  return DuplicateText(setter_form);
}

}  // namespace

char* MakeExtendsDeclaration(const char* declaration, const char* class_name) noexcept {
  char buffer[kDeclarationBytes];
  const size_t head = SpanBefore(declaration, "( ");
  // The tail may use what the copied head leaves of 999 bytes, as the host's own tools do.
  const size_t room = kDeclarationBytes - 1;
  bool fits = false;
  if (declaration[head] == '(') {
    // An empty parameter list takes the extends parameter alone, with no dangling comma.
    const char* rest = declaration + head + 1;
    fits =
        *rest == ')'
            ? Compose(buffer, declaration, head, room, "(extends ref as %s%s", class_name, rest)
            : Compose(buffer, declaration, head, room, "(extends ref as %s, %s", class_name, rest);
  } else if (declaration[head] == ' ') {
    fits = Compose(buffer, declaration, head, room, "(extends ref as %s)%s", class_name,
                   declaration + head);
  } else {
    fits = Compose(buffer, declaration, 0, kDeclarationBytes, "%s(extends ref as %s)", declaration,
                   class_name);
  }
  return fits ? DuplicateText(buffer) : nullptr;
}

bool MakeAssignsDeclaration(const char* extends_declaration,
                            char (&setter_form)[kDeclarationBytes]) noexcept {
  const size_t room = kDeclarationBytes - 1;
  const size_t close = SpanBefore(extends_declaration, ")");
  if (extends_declaration[close] == ')') {
    return Compose(setter_form, extends_declaration, close, room, ", assigns value%s)",
                   extends_declaration + close + 1);
  }
  const size_t blank = SpanBefore(extends_declaration, " ");
  return Compose(setter_form, extends_declaration, blank, room, "(assigns value%s)",
                 extends_declaration + blank);
}

void RegisterClassExtension(ClassDefinition* record) noexcept {
  AdaptClassFlags(*record);
  if (!HostVersionUsesModules()) {
    record->version = PluginApiVersion();
    PluginRegisterClassExtension(record);
    return;
  }
  if (record->methods.count == 0) return;

  char name[kModuleNameBytes];
  std::memset(name, 0, sizeof name);
  std::snprintf(name, sizeof name, "%s%s%s", record->name, PluginIdentity(), "ExtensionKVX");

  ScopedModuleRecord module(NewModuleRecord());
  if (!module) return;
  HostWord capacity = 0;
  for (HostWord i = 0; i < record->methods.count; ++i) {
    capacity += (record->methods.items[i].setter != nullptr ? 1 : 0) +
                (record->methods.items[i].function != nullptr ? 1 : 0);
  }
  ScopedMethodEntries array(AllocZeroedAs<MethodDefinition>(
                                static_cast<int64_t>(capacity * sizeof(MethodDefinition) + 16)),
                            MethodEntriesTraits{capacity});
  if (!array) {
    LogMessage(kMethodAllocationWarning);
    return;
  }

  MethodDefinition* entries = array.get();
  HostWord count = 0;
  // Appends one module entry, which owns `declaration` from then on; a method with a setter
  // yields the setter's entry first.
  auto append = [&](const MethodDefinition& method, void* function, char* declaration) {
    MethodDefinition& entry = entries[count++];
    entry.function = function;
    entry.declaration = declaration;
    entry.flags = method.flags | kGeneratedMethodScope;
    entry.attributes[0] = method.attributes[0];
    entry.attributes[1] = method.attributes[1];
  };
  for (HostWord i = 0; i < record->methods.count; ++i) {
    const MethodDefinition& method = record->methods.items[i];
    if (method.setter != nullptr) {
      char* declaration = MakeSetterDeclaration(method.declaration, record->name);
      if (declaration == nullptr) return;
      append(method, method.setter, declaration);
    }
    if (method.function != nullptr) {
      char* declaration = MakeExtendsDeclaration(method.declaration, record->name);
      if (declaration == nullptr) return;
      append(method, method.function, declaration);
    }
  }
  if (FillAndRegisterModule(module, name, entries, count)) (void)array.Release();
}

}  // namespace qel
