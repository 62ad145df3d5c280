#ifndef QEL_HOST_REGISTRATION_RECORDS_H_
#define QEL_HOST_REGISTRATION_RECORDS_H_

// What the simulated host keeps of each registration: a copy of the plug-in's record as it
// stood when the plug-in registered it.

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "abi/definitions.h"

namespace qel::sim {

enum class Accessor { kNone, kStandard, kFunction };

struct PropertyRecord {
  bool has_group = false;
  std::string name;
  std::string type;
  uint32_t flags = 0;
  Accessor getter = Accessor::kNone;
  Accessor setter = Accessor::kNone;
  uint64_t parameter = 0;
  std::vector<std::pair<std::string, std::optional<std::string>>> attributes;  // nullopt: null text
  bool host_words_zero = true;
};

struct MethodRecord {
  std::string declaration;
  uint32_t flags = 0;
  bool has_function = false;
  bool has_setter = false;
  uint64_t attributes[2] = {0, 0};
};

struct EventRecord {
  std::string declaration;
  bool host_words_zero = true;
};

struct ClassRecord {
  uint32_t version = 0;
  std::string name;
  std::optional<std::string> super_name;
  uint64_t data_size = 0;
  uint32_t flags = 0;
  bool has_constructor = false;
  bool has_destructor = false;
  std::vector<PropertyRecord> properties;
  std::vector<MethodRecord> methods;
  std::vector<EventRecord> events;
  std::vector<PropertyRecord> shared_properties;
  std::vector<MethodRecord> shared_methods;
  std::vector<uint32_t> host_words_set;  // offsets in the record of host words that are not zero
};

struct ModuleRecord {
  uint32_t version = 0;
  std::string name;
  std::vector<MethodRecord> methods;
  std::vector<PropertyRecord> properties;
  uint64_t enumeration_count = 0;
  uint32_t flags = 0;
  std::vector<uint32_t> host_words_set;  // offsets in the record of host words that are not zero
};

// One registration call of each kind: a copy of what the record held at that moment, and the
// plug-in's own record, kept as a real host keeps it.
struct ClassRegistration {
  ClassRecord cls;
  const ClassDefinition* record = nullptr;
};
struct ClassExtensionRegistration {
  ClassRecord cls;
  const ClassDefinition* record = nullptr;
};
struct MethodRegistration {
  MethodRecord method;
  const MethodDefinition* record = nullptr;
};
struct ModuleRegistration {
  ModuleRecord module;
  const ModuleDefinition* record = nullptr;
};
using Registration = std::variant<ClassRegistration, ClassExtensionRegistration, MethodRegistration,
                                  ModuleRegistration>;

// A visitor of one lambda for each kind: std::visit(Overloaded{[](const ClassRegistration&)...}).
template <typename... Lambdas>
struct Overloaded : Lambdas... {
  using Lambdas::operator()...;
};
template <typename... Lambdas>
Overloaded(Lambdas...) -> Overloaded<Lambdas...>;

}  // namespace qel::sim

#endif  // QEL_HOST_REGISTRATION_RECORDS_H_
