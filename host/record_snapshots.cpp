/*
 * Turns the definitions a plug-in registers into values that own their text and lists, so a copy
 * needs nothing from plug-in memory. The Snapshot overloads build on each other: a class or module
 * copies its lists through SnapshotList, which picks the overload for each item. Functions shrink
 * to whether they are set, or for accessors to which kind, and the host's own words to a flag or
 * to the offsets of those that are not zero.
 */
#include "record_snapshots.h"

#include <algorithm>
#include <cstddef>
#include <iterator>

#include "text_helpers.h"

namespace qel::sim {
namespace {

Accessor AccessorOf(const void* field) {
  if (field == nullptr) return Accessor::kNone;
  // The standard accessor is a marker compared by address; any other pointer that is not null
  // counts as a function.
  return field == QEL_STANDARD_ACCESSOR ? Accessor::kStandard : Accessor::kFunction;
}

template <size_t N>
bool AllZero(const HostWord (&words)[N]) {
  return std::all_of(std::begin(words), std::end(words), [](HostWord w) { return w == 0; });
}

// Adds the offset inside `record` of each `unit` bytes from `from` up to `to` that are not all
// zero.
template <typename Definition>
void AddSetBytes(const Definition& record, size_t from, size_t to, size_t unit,
                 std::vector<uint32_t>* offsets) {
  const auto* base = reinterpret_cast<const unsigned char*>(&record);
  // The last step is cut at `to`, so a length that is no multiple of `unit` is not overrun: 40 to
  // 46 by 4 looks at bytes 40-43, then 44-45.
  for (size_t at = from; at < to; at += unit) {
    const unsigned char* end = base + std::min(to, at + unit);
    if (std::any_of(base + at, end, [](unsigned char b) { return b != 0; })) {
      offsets->push_back(static_cast<uint32_t>(at));
    }
  }
}

// The same for the bytes of `field`, a member of `record`.
template <typename Definition, typename Field>
void AddSetWords(const Definition& record, const Field& field, size_t unit,
                 std::vector<uint32_t>* offsets) {
  // Measured from the start of the record, not of the field, so offsets from several fields can
  // share one list.
  const size_t from = static_cast<size_t>(reinterpret_cast<const unsigned char*>(&field) -
                                          reinterpret_cast<const unsigned char*>(&record));
  AddSetBytes(record, from, from + sizeof field, unit, offsets);
}

template <typename Record, typename Definition>
std::vector<Record> SnapshotList(DefinitionList<Definition> list) {
  std::vector<Record> records;
  // A null list gives an empty vector whatever its count says.
  for (uint64_t i = 0; list.items != nullptr && i < list.count; ++i) {
    records.push_back(Snapshot(list.items[i]));
  }
  return records;
}

}  // namespace

PropertyRecord Snapshot(const PropertyDefinition& p) {
  PropertyRecord r;
  r.has_group = p.group != nullptr;
  r.name = Text(p.name);
  r.type = Text(p.type);
  r.flags = p.flags;
  r.getter = AccessorOf(p.getter);
  r.setter = AccessorOf(p.setter);
  r.parameter = p.parameter;
  for (uint64_t i = 0; p.attributes != nullptr && i < p.attribute_count; ++i) {
    // Null and empty text stay apart: null becomes nullopt, "" an empty string.
    const char* value = p.attributes[i].value;
    r.attributes.emplace_back(Text(p.attributes[i].name),
                              value != nullptr ? std::optional<std::string>(value) : std::nullopt);
  }
  r.host_words_zero = AllZero(p.host_words);
  return r;
}

MethodRecord Snapshot(const MethodDefinition& m) {
  MethodRecord r;
  r.declaration = Text(m.declaration);
  r.flags = m.flags;
  r.has_function = m.function != nullptr;
  r.has_setter = m.setter != nullptr;
  r.attributes[0] = m.attributes[0];
  r.attributes[1] = m.attributes[1];
  return r;
}

ClassRecord Snapshot(const ClassDefinition& c) {
  ClassRecord r;
  r.version = c.version;
  r.name = Text(c.name);
  // Left at nullopt when null, so a class without a super name differs from one whose super name
  // is empty.
  if (c.super_name != nullptr) r.super_name = c.super_name;
  r.data_size = c.data_size;
  r.flags = c.flags;
  r.has_constructor = c.constructor != nullptr;
  r.has_destructor = c.destructor != nullptr;
  r.properties = SnapshotList<PropertyRecord>(c.properties);
  r.methods = SnapshotList<MethodRecord>(c.methods);
  for (uint64_t i = 0; c.events.items != nullptr && i < c.events.count; ++i) {
    const EventDefinition& e = c.events.items[i];
    r.events.push_back({Text(e.declaration), AllZero(e.host_words)});
  }
  r.shared_properties = SnapshotList<PropertyRecord>(c.shared_properties);
  r.shared_methods = SnapshotList<MethodRecord>(c.shared_methods);
  AddSetWords(c, c.host_lists, sizeof(HostWord), &r.host_words_set);
  AddSetWords(c, c.host_tail, sizeof(HostWord), &r.host_words_set);
  return r;
}

ModuleRecord Snapshot(const ModuleDefinition& m) {
  ModuleRecord r;
  r.version = m.version;
  r.name = Text(m.name);
  r.methods = SnapshotList<MethodRecord>(m.methods);
  r.properties = SnapshotList<PropertyRecord>(m.properties);
  // Only the count is kept; the enumerations themselves are not read.
  r.enumeration_count = m.enumerations.count;
  r.flags = m.flags;
  AddSetWords(m, m.host_list0, sizeof(HostWord), &r.host_words_set);
  AddSetWords(m, m.host_list1, sizeof(HostWord), &r.host_words_set);
  AddSetWords(m, m.host_words, sizeof(HostWord), &r.host_words_set);
  // Everything after the 4-byte flags word, the padding before the tail words included.
  AddSetBytes(m, offsetof(ModuleDefinition, flags) + sizeof m.flags, sizeof m, 4,
              &r.host_words_set);
  return r;
}

}  // namespace qel::sim
