#ifndef QEL_ABI_DEFINITIONS_H_
#define QEL_ABI_DEFINITIONS_H_

// The definition records the host reads by their binary layout (64-bit form).
// Words marked host_* belong to the host's format and stay zero in the plug-in's records.

#include <cstddef>
#include <cstdint>
#include <iterator>

#include "abi/handles.h"
#include "abi/member_flags.h"

namespace qel {

// The all-ones word in an accessor field asks for the host's standard accessor. A macro:
// only a cast written in place lands in static data, so the tables run no code at load.
#define QEL_STANDARD_ACCESSOR \
  (reinterpret_cast<void*>(~uintptr_t{0}))  // NOLINT(performance-no-int-to-ptr)

// A list the host reads as its first entry and the number of entries. ListOf takes both from
// one array, so that a row added to a table is the whole change:
//   MethodDefinition methods[] = {...};
//   ClassDefinition Example = {..., ListOf(methods), ...};
// `{}` is the empty list. A constant expression: a record that uses it stays static data.
template <typename Entry>
struct DefinitionList {
  Entry* items;
  uint64_t count;
};

template <typename Entry, size_t kCount>
constexpr DefinitionList<Entry> ListOf(Entry (&items)[kCount]) noexcept {
  return {items, std::size(items)};
}

struct AttributeEntry {
  const char* name;
  const char* value;
};
static_assert(sizeof(AttributeEntry) == 16);
static_assert(offsetof(AttributeEntry, name) == 0);
static_assert(offsetof(AttributeEntry, value) == 8);

struct MethodDefinition {
  void* function;           // the getter for a method with a setter
  void* setter;             // null unless the method is assignable
  const char* declaration;  // e.g. "Item(index as integer) as folderitem"
  MemberFlags flags;
  uint32_t alignment;
  uint64_t attributes[2];  // copied unchanged wherever the record is copied
};
static_assert(sizeof(MethodDefinition) == 48);
static_assert(offsetof(MethodDefinition, function) == 0);
static_assert(offsetof(MethodDefinition, setter) == 8);
static_assert(offsetof(MethodDefinition, declaration) == 16);
static_assert(offsetof(MethodDefinition, flags) == 24);
static_assert(offsetof(MethodDefinition, attributes) == 32);

struct PropertyDefinition {
  const char* group;
  const char* name;
  const char* type;  // as the host language spells it: "Integer", "double", ...
  MemberFlags flags;
  uint32_t alignment;
  void* getter;        // a function or QEL_STANDARD_ACCESSOR
  void* setter;        // a function, QEL_STANDARD_ACCESSOR, or null for read-only
  uint64_t parameter;  // standard accessors: byte offset inside the instance data
  uint64_t host_words[3];
  uint64_t attribute_count;
  const AttributeEntry* attributes;
};
static_assert(sizeof(PropertyDefinition) == 96);
static_assert(offsetof(PropertyDefinition, group) == 0);
static_assert(offsetof(PropertyDefinition, name) == 8);
static_assert(offsetof(PropertyDefinition, type) == 16);
static_assert(offsetof(PropertyDefinition, flags) == 24);
static_assert(offsetof(PropertyDefinition, getter) == 32);
static_assert(offsetof(PropertyDefinition, setter) == 40);
static_assert(offsetof(PropertyDefinition, parameter) == 48);
static_assert(offsetof(PropertyDefinition, host_words) == 56);
static_assert(offsetof(PropertyDefinition, attribute_count) == 80);
static_assert(offsetof(PropertyDefinition, attributes) == 88);

struct EventDefinition {
  const char* declaration;
  uint64_t host_words[3];
};
static_assert(sizeof(EventDefinition) == 32);
static_assert(offsetof(EventDefinition, declaration) == 0);
static_assert(offsetof(EventDefinition, host_words) == 8);

static_assert(sizeof(DefinitionList<MethodDefinition>) == 16);
static_assert(offsetof(DefinitionList<MethodDefinition>, items) == 0);
static_assert(offsetof(DefinitionList<MethodDefinition>, count) == 8);

// Used for classes and for class extensions (name is then the extended host class). A table
// gives the fields up to the last it sets; those after it stay zero.
struct ClassDefinition {
  uint32_t version = 0;  // PluginApiVersion at registration
  uint32_t alignment0 = 0;
  const char* name = nullptr;
  const char* super_name = nullptr;
  uint64_t data_size = 0;    // plug-in data inside each instance, in bytes
  uint64_t data_offset = 0;  // written by the host at registration
  void* constructor = nullptr;
  void* destructor = nullptr;
  DefinitionList<PropertyDefinition> properties = {};
  DefinitionList<MethodDefinition> methods = {};
  DefinitionList<EventDefinition> events = {};
  uint64_t host_lists[7] = {};
  MemberFlags flags = 0;
  uint32_t alignment1 = 0;
  DefinitionList<PropertyDefinition> shared_properties = {};
  DefinitionList<MethodDefinition> shared_methods = {};
  uint64_t host_tail[4] = {};
};
static_assert(sizeof(ClassDefinition) == 232);
static_assert(offsetof(ClassDefinition, version) == 0);
static_assert(offsetof(ClassDefinition, name) == 8);
static_assert(offsetof(ClassDefinition, super_name) == 16);
static_assert(offsetof(ClassDefinition, data_size) == 24);
static_assert(offsetof(ClassDefinition, data_offset) == 32);
static_assert(offsetof(ClassDefinition, constructor) == 40);
static_assert(offsetof(ClassDefinition, destructor) == 48);
static_assert(offsetof(ClassDefinition, properties) == 56);
static_assert(offsetof(ClassDefinition, methods) == 72);
static_assert(offsetof(ClassDefinition, events) == 88);
static_assert(offsetof(ClassDefinition, host_lists) == 104);
static_assert(offsetof(ClassDefinition, flags) == 160);
static_assert(offsetof(ClassDefinition, shared_properties) == 168);
static_assert(offsetof(ClassDefinition, shared_methods) == 184);
static_assert(offsetof(ClassDefinition, host_tail) == 200);

// One enumeration of a module; only its flags word is touched here.
struct EnumerationDefinition {
  uint64_t host_head[2];
  MemberFlags flags;
  uint32_t alignment;
  uint64_t host_tail[4];
};
static_assert(sizeof(EnumerationDefinition) == 56);
static_assert(offsetof(EnumerationDefinition, flags) == 16);

// Generated at start as a zeroed block and handed to the host for good.
struct ModuleDefinition {
  uint32_t version;
  uint32_t alignment;
  const char* name;
  DefinitionList<MethodDefinition> methods;
  uint64_t host_list0[2];
  DefinitionList<PropertyDefinition> properties;
  uint64_t host_list1[2];
  DefinitionList<EnumerationDefinition> enumerations;
  uint64_t host_words[12];
  MemberFlags flags;
  uint8_t host_tail[20];
};
static_assert(sizeof(ModuleDefinition) == 216);
static_assert(offsetof(ModuleDefinition, version) == 0);
static_assert(offsetof(ModuleDefinition, name) == 8);
static_assert(offsetof(ModuleDefinition, methods) == 16);
static_assert(offsetof(ModuleDefinition, host_list0) == 32);
static_assert(offsetof(ModuleDefinition, properties) == 48);
static_assert(offsetof(ModuleDefinition, host_list1) == 64);
static_assert(offsetof(ModuleDefinition, enumerations) == 80);
static_assert(offsetof(ModuleDefinition, host_words) == 96);
static_assert(offsetof(ModuleDefinition, flags) == 192);
static_assert(offsetof(ModuleDefinition, host_tail) == 196);

}  // namespace qel

#endif  // QEL_ABI_DEFINITIONS_H_
