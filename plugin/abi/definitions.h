#ifndef QEL_ABI_DEFINITIONS_H_
#define QEL_ABI_DEFINITIONS_H_

// The definition records the host reads by their binary layout, for each data model.
// Words marked host_* belong to the host's format and stay zero in the plug-in's records.

#include <cstddef>
#include <cstdint>
#include <iterator>

#include "abi/data_model.h"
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
  HostWord count;
};

template <typename Entry, size_t kCount>
constexpr DefinitionList<Entry> ListOf(Entry (&items)[kCount]) noexcept {
  return {items, std::size(items)};
}

// Each record follows the C layout of its fields: a flag or version word before a pointer-sized
// field is followed by 4 bytes of padding on the 64-bit parts and by none on the 32-bit ones.
// Static records and zeroed blocks keep that padding zero.

struct AttributeEntry {
  const char* name;
  const char* value;
};
static_assert(sizeof(AttributeEntry) == ByWord(16, 8));
static_assert(offsetof(AttributeEntry, name) == 0);
static_assert(offsetof(AttributeEntry, value) == ByWord(8, 4));

struct MethodDefinition {
  void* function;           // the getter for a method with a setter
  void* setter;             // null unless the method is assignable
  const char* declaration;  // e.g. "Item(index as integer) as folderitem"
  MemberFlags flags;
  HostWord attributes[2];  // copied unchanged wherever the record is copied
};
static_assert(sizeof(MethodDefinition) == ByWord(48, 24));
static_assert(offsetof(MethodDefinition, function) == 0);
static_assert(offsetof(MethodDefinition, setter) == ByWord(8, 4));
static_assert(offsetof(MethodDefinition, declaration) == ByWord(16, 8));
static_assert(offsetof(MethodDefinition, flags) == ByWord(24, 12));
static_assert(offsetof(MethodDefinition, attributes) == ByWord(32, 16));

struct PropertyDefinition {
  const char* group;
  const char* name;
  const char* type;  // as the host language spells it: "Integer", "double", ...
  MemberFlags flags;
  void* getter;        // a function or QEL_STANDARD_ACCESSOR
  void* setter;        // a function, QEL_STANDARD_ACCESSOR, or null for read-only
  HostWord parameter;  // standard accessors: byte offset inside the instance data
  HostWord host_words[3];
  HostWord attribute_count;
  const AttributeEntry* attributes;
};
static_assert(sizeof(PropertyDefinition) == ByWord(96, 48));
static_assert(offsetof(PropertyDefinition, group) == 0);
static_assert(offsetof(PropertyDefinition, name) == ByWord(8, 4));
static_assert(offsetof(PropertyDefinition, type) == ByWord(16, 8));
static_assert(offsetof(PropertyDefinition, flags) == ByWord(24, 12));
static_assert(offsetof(PropertyDefinition, getter) == ByWord(32, 16));
static_assert(offsetof(PropertyDefinition, setter) == ByWord(40, 20));
static_assert(offsetof(PropertyDefinition, parameter) == ByWord(48, 24));
static_assert(offsetof(PropertyDefinition, host_words) == ByWord(56, 28));
static_assert(offsetof(PropertyDefinition, attribute_count) == ByWord(80, 40));
static_assert(offsetof(PropertyDefinition, attributes) == ByWord(88, 44));

struct EventDefinition {
  const char* declaration;
  HostWord host_words[3];
};
static_assert(sizeof(EventDefinition) == ByWord(32, 16));
static_assert(offsetof(EventDefinition, declaration) == 0);
static_assert(offsetof(EventDefinition, host_words) == ByWord(8, 4));

static_assert(sizeof(DefinitionList<MethodDefinition>) == ByWord(16, 8));
static_assert(offsetof(DefinitionList<MethodDefinition>, items) == 0);
static_assert(offsetof(DefinitionList<MethodDefinition>, count) == ByWord(8, 4));

// Used for classes and for class extensions (name is then the extended host class). A table
// gives the fields up to the last it sets; those after it stay zero.
struct ClassDefinition {
  uint32_t version = 0;  // PluginApiVersion at registration
  const char* name = nullptr;
  const char* super_name = nullptr;
  HostWord data_size = 0;    // plug-in data inside each instance, in bytes
  HostWord data_offset = 0;  // written by the host at registration
  void* constructor = nullptr;
  void* destructor = nullptr;
  DefinitionList<PropertyDefinition> properties = {};
  DefinitionList<MethodDefinition> methods = {};
  DefinitionList<EventDefinition> events = {};
  HostWord host_lists[7] = {};
  MemberFlags flags = 0;
  DefinitionList<PropertyDefinition> shared_properties = {};
  DefinitionList<MethodDefinition> shared_methods = {};
  HostWord host_tail[4] = {};
};
static_assert(sizeof(ClassDefinition) == ByWord(232, 116));
static_assert(offsetof(ClassDefinition, version) == 0);
static_assert(offsetof(ClassDefinition, name) == ByWord(8, 4));
static_assert(offsetof(ClassDefinition, super_name) == ByWord(16, 8));
static_assert(offsetof(ClassDefinition, data_size) == ByWord(24, 12));
static_assert(offsetof(ClassDefinition, data_offset) == ByWord(32, 16));
static_assert(offsetof(ClassDefinition, constructor) == ByWord(40, 20));
static_assert(offsetof(ClassDefinition, destructor) == ByWord(48, 24));
static_assert(offsetof(ClassDefinition, properties) == ByWord(56, 28));
static_assert(offsetof(ClassDefinition, methods) == ByWord(72, 36));
static_assert(offsetof(ClassDefinition, events) == ByWord(88, 44));
static_assert(offsetof(ClassDefinition, host_lists) == ByWord(104, 52));
static_assert(offsetof(ClassDefinition, flags) == ByWord(160, 80));
static_assert(offsetof(ClassDefinition, shared_properties) == ByWord(168, 84));
static_assert(offsetof(ClassDefinition, shared_methods) == ByWord(184, 92));
static_assert(offsetof(ClassDefinition, host_tail) == ByWord(200, 100));

// One enumeration of a module; only its flags word is touched here.
struct EnumerationDefinition {
  HostWord host_head[2];
  MemberFlags flags;
  HostWord host_tail[4];
};
static_assert(sizeof(EnumerationDefinition) == ByWord(56, 28));
static_assert(offsetof(EnumerationDefinition, flags) == ByWord(16, 8));
static_assert(offsetof(EnumerationDefinition, host_tail) == ByWord(24, 12));

// Generated at start as a zeroed block and handed to the host for good. On the 64-bit parts the
// 4 bytes after the flags word are padding, so the host's two tail words start at 200.
struct ModuleDefinition {
  uint32_t version;
  const char* name;
  DefinitionList<MethodDefinition> methods;
  HostWord host_list0[2];
  DefinitionList<PropertyDefinition> properties;
  HostWord host_list1[2];
  DefinitionList<EnumerationDefinition> enumerations;
  HostWord host_words[12];
  MemberFlags flags;
  HostWord host_tail[2];
};
static_assert(sizeof(ModuleDefinition) == ByWord(216, 108));
static_assert(offsetof(ModuleDefinition, version) == 0);
static_assert(offsetof(ModuleDefinition, name) == ByWord(8, 4));
static_assert(offsetof(ModuleDefinition, methods) == ByWord(16, 8));
static_assert(offsetof(ModuleDefinition, host_list0) == ByWord(32, 16));
static_assert(offsetof(ModuleDefinition, properties) == ByWord(48, 24));
static_assert(offsetof(ModuleDefinition, host_list1) == ByWord(64, 32));
static_assert(offsetof(ModuleDefinition, enumerations) == ByWord(80, 40));
static_assert(offsetof(ModuleDefinition, host_words) == ByWord(96, 48));
static_assert(offsetof(ModuleDefinition, flags) == ByWord(192, 96));
static_assert(offsetof(ModuleDefinition, host_tail) == ByWord(200, 100));

}  // namespace qel

#endif  // QEL_ABI_DEFINITIONS_H_
