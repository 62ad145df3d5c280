#ifndef QEL_REGISTRATION_EXTENSIONS_H_
#define QEL_REGISTRATION_EXTENSIONS_H_

#include <cstdint>

#include "abi/definitions.h"

namespace qel {

// Adds the record's methods to the host class it names: as a generated module of "extends"
// methods on hosts from kFirstHostWithModules up to kFirstHostWithoutModules, as a class
// extension on the others.
void RegisterClassExtension(ClassDefinition* record) noexcept;

constexpr uint64_t kDeclarationBytes = 1000;

// "Name(a as T) as R" becomes "Name(extends ref as Class, a as T) as R". Returns a
// copy the caller frees, or null when it cannot be duplicated or would not fit.
[[nodiscard]] char* MakeExtendsDeclaration(const char* declaration,
                                           const char* class_name) noexcept;

// "Size(extends ref as C) as T" becomes "Size(extends ref as C, assigns value as T)",
// written to `setter_form`; false when it would not fit.
bool MakeAssignsDeclaration(const char* extends_declaration,
                            char (&setter_form)[kDeclarationBytes]) noexcept;

}  // namespace qel

#endif  // QEL_REGISTRATION_EXTENSIONS_H_
