// Calls into what the plug-in registered: finding a member by its declaration, and reading or
// writing a property through the accessors its record names.

#include <cstring>
#include <variant>

#include "live_handles.h"
#include "sim_host.h"
#include "text_helpers.h"

namespace qel::sim {
namespace {

// The first entry of a registered list that `matches`; null when none does or there is no list.
template <typename Entry, typename Matches>
Entry* FindEntry(DefinitionList<Entry> list, const Matches& matches) {
  // The test for a null list comes before the count is trusted, so a record with null items is
  // never indexed. The entry answered lies in the registered list itself, not in a copy.
  for (uint64_t i = 0; list.items != nullptr && i < list.count; ++i) {
    if (matches(list.items[i])) return &list.items[i];
  }
  return nullptr;
}

}  // namespace

const ClassDefinition* SimHost::FindClass(const std::string& name) const {
  auto it = classes_.find(name);
  return it != classes_.end() ? it->second : nullptr;
}

// Compares the whole text of the declaration, so overloads that share a name stay apart. It
// searches the class's own list and no superclass. Null can mean an unknown class, an unknown
// declaration or a record that names no function; a caller cannot tell these apart.
void* SimHost::MethodFunction(const std::string& class_name, const std::string& declaration) const {
  const ClassDefinition* cls = FindClass(class_name);
  if (cls == nullptr) return nullptr;
  const MethodDefinition* method = FindEntry(
      cls->methods, [&](const MethodDefinition& m) { return Text(m.declaration) == declaration; });
  return method != nullptr ? method->function : nullptr;
}

// Walks the registrations in order and answers the first match, so of two modules declaring the
// same text the earlier one wins. Methods of classes are not searched here; MethodFunction finds
// those by class name.
std::optional<SimHost::Member> SimHost::FindMember(const std::string& declaration) const {
  auto matches = [&](const MethodDefinition& m) { return Text(m.declaration) == declaration; };
  for (const Registration& r : registrations_) {
    if (const auto* method = std::get_if<MethodRegistration>(&r)) {
      if (matches(*method->record)) return Member{method->record->function, false};
    } else if (const auto* module = std::get_if<ModuleRegistration>(&r)) {
      if (const MethodDefinition* m = FindEntry(module->record->methods, matches)) {
        // A module may hold both plain and extension methods, and only the declaration tells them
        // apart: "Twice(extends s As String)" gives true, "Twice(s As String)" gives false. A
        // method of a class extension gives true without this test.
        return Member{m->function, declaration.find("(extends ") != std::string::npos};
      }
    } else if (const auto* extension = std::get_if<ClassExtensionRegistration>(&r)) {
      if (const MethodDefinition* m = FindEntry(extension->record->methods, matches)) {
        return Member{m->function, true};
      }
    }
  }
  return std::nullopt;
}

const PropertyDefinition* SimHost::FindModuleProperty(const std::string& module,
                                                      const std::string& name) const {
  for (const Registration& r : registrations_) {
    const auto* registered = std::get_if<ModuleRegistration>(&r);
    // A module of the right name that lacks the property does not end the search, so several
    // registrations under one name are all tried.
    if (registered == nullptr || registered->module.name != module) continue;
    const PropertyDefinition* property =
        FindEntry(registered->record->properties,
                  [&](const PropertyDefinition& p) { return Text(p.name) == name; });
    if (property != nullptr) return property;
  }
  return nullptr;
}

std::optional<PropertyValue> SimHost::GetModuleProperty(const std::string& module,
                                                        const std::string& name) {
  const auto lock = Exclusive();
  const PropertyDefinition* p = FindModuleProperty(module, name);
  // The standard accessor is a marker to compare with, not a function to call. It stands for a
  // field in an object's data, and a module property has no object here, so there is nothing to
  // read.
  if (p == nullptr || p->getter == nullptr || p->getter == QEL_STANDARD_ACCESSOR) {
    return std::nullopt;
  }
  const std::string type = Lower(Text(p->type));
  if (type == "boolean") return reinterpret_cast<bool (*)()>(p->getter)();
  // Widened because PropertyValue carries integers as int64_t, whatever the width of HostInteger.
  if (type == "integer") return int64_t{reinterpret_cast<HostInteger (*)()>(p->getter)()};
  // A property of another type answers nullopt without its getter having been called.
  return std::nullopt;
}

bool SimHost::SetModuleProperty(const std::string& module, const std::string& name,
                                const PropertyValue& value) {
  const auto lock = Exclusive();
  const PropertyDefinition* p = FindModuleProperty(module, name);
  if (p == nullptr || p->setter == nullptr || p->setter == QEL_STANDARD_ACCESSOR) return false;
  const std::string type = Lower(Text(p->type));
  // The kind of value passed and the declared type must agree before the setter is called. A bool
  // given for an Integer property falls through both tests and answers false.
  if (auto v = std::get_if<bool>(&value); v != nullptr && type == "boolean") {
    // The host hands a Boolean over as one byte.
    reinterpret_cast<void (*)(uint8_t)>(p->setter)(*v ? 1 : 0);
    return true;
  }
  if (auto v = std::get_if<int64_t>(&value); v != nullptr && type == "integer") {
    // The cast does not check the range: the caller must pass a value that HostInteger can hold.
    reinterpret_cast<void (*)(HostInteger)>(p->setter)(static_cast<HostInteger>(*v));
    return true;
  }
  return false;
}

const PropertyDefinition* SimHost::FindProperty(const std::string& class_name,
                                                const std::string& name) const {
  const ClassDefinition* cls = FindClass(class_name);
  if (cls == nullptr) return nullptr;
  return FindEntry(cls->properties,
                   [&](const PropertyDefinition& p) { return Text(p.name) == name; });
}

std::optional<PropertyValue> SimHost::GetProperty(HostObject object, const std::string& name) {
  const auto lock = Exclusive();
  auto it = objects_.find(object);
  // The handle is looked up before anything is read through it, so an unknown object answers
  // nullopt, as does one with no class definition.
  if (it == objects_.end() || it->second->cls == nullptr) return std::nullopt;
  const PropertyDefinition* p = FindProperty(Text(it->second->cls->name), name);
  if (p == nullptr || p->getter == nullptr) return std::nullopt;
  const std::string type = Lower(Text(p->type));
  // The parameter has two uses: a function accessor gets it back as its second argument, while the
  // standard accessor takes it as a byte offset into the object's data. With parameter 8, an
  // Integer is read from the bytes starting at data + 8.
  const HostWord parameter = p->parameter;
  if (p->getter == QEL_STANDARD_ACCESSOR) {
    const char* at = static_cast<const char*>(DataOf(object)) + p->parameter;
    if (type == "integer") {
      HostInteger value;
      // Copied rather than read through a cast pointer, since nothing here ensures that the offset
      // is aligned for the type.
      std::memcpy(&value, at, sizeof value);
      return int64_t{value};
    }
    if (type == "int64") {
      int64_t value;
      std::memcpy(&value, at, sizeof value);
      return value;
    }
    if (type == "boolean") return *at != 0;
    if (type == "double") {
      double value;
      std::memcpy(&value, at, sizeof value);
      return value;
    }
    // What remains is a handle, one pointer wide. A type that none of the tests names, such as a
    // class name, is taken as an object.
    void* handle;
    std::memcpy(&handle, at, sizeof handle);
    if (type == "string") return static_cast<HostString>(handle);
    return static_cast<HostObject>(handle);
  }
  // Each cast must match the signature the plug-in compiled for that type. A double, for instance,
  // comes back in a floating-point register on common 64-bit platforms, so reading it through an
  // integer signature would give garbage.
  if (type == "integer") {
    return int64_t{
        reinterpret_cast<HostInteger (*)(HostObject, HostWord)>(p->getter)(object, parameter)};
  }
  if (type == "int64") {
    return reinterpret_cast<int64_t (*)(HostObject, HostWord)>(p->getter)(object, parameter);
  }
  if (type == "boolean") {
    return reinterpret_cast<bool (*)(HostObject, HostWord)>(p->getter)(object, parameter);
  }
  if (type == "double") {
    return reinterpret_cast<double (*)(HostObject, HostWord)>(p->getter)(object, parameter);
  }
  if (type == "string") {
    return reinterpret_cast<HostString (*)(HostObject, HostWord)>(p->getter)(object, parameter);
  }
  return reinterpret_cast<HostObject (*)(HostObject, HostWord)>(p->getter)(object, parameter);
}

bool SimHost::SetProperty(HostObject object, const std::string& name, const PropertyValue& value) {
  const auto lock = Exclusive();
  auto it = objects_.find(object);
  if (it == objects_.end() || it->second->cls == nullptr) return false;
  const PropertyDefinition* p = FindProperty(Text(it->second->cls->name), name);
  // A null setter marks a property that cannot be written, which is a plain false and no fault.
  if (p == nullptr || p->setter == nullptr) return false;
  const std::string type = Lower(Text(p->type));
  const HostWord parameter = p->parameter;
  if (p->setter == QEL_STANDARD_ACCESSOR) {
    char* at = static_cast<char*>(DataOf(object)) + p->parameter;
    if (auto v = std::get_if<int64_t>(&value); v != nullptr && type == "integer") {
      // Narrowed to the width of the field first: copying all eight bytes of the int64_t would
      // overwrite the next field wherever HostInteger is smaller.
      const auto word = static_cast<HostInteger>(*v);
      std::memcpy(at, &word, sizeof word);
    } else if (v != nullptr) {
      std::memcpy(at, v, sizeof *v);
    }
    if (auto v = std::get_if<bool>(&value)) *at = *v ? 1 : 0;
    if (auto v = std::get_if<double>(&value)) std::memcpy(at, v, sizeof *v);
    if (auto v = std::get_if<HostString>(&value)) std::memcpy(at, v, sizeof *v);
    if (auto v = std::get_if<HostObject>(&value)) std::memcpy(at, v, sizeof *v);
    return true;
  }
  if (auto v = std::get_if<int64_t>(&value); v != nullptr && type == "integer") {
    reinterpret_cast<void (*)(HostObject, HostWord, HostInteger)>(p->setter)(
        object, parameter, static_cast<HostInteger>(*v));
    return true;
  }
  if (auto v = std::get_if<int64_t>(&value); v != nullptr && type == "int64") {
    reinterpret_cast<void (*)(HostObject, HostWord, int64_t)>(p->setter)(object, parameter, *v);
    return true;
  }
  if (auto v = std::get_if<bool>(&value); v != nullptr && type == "boolean") {
    reinterpret_cast<void (*)(HostObject, HostWord, bool)>(p->setter)(object, parameter, *v);
    return true;
  }
  if (auto v = std::get_if<double>(&value); v != nullptr && type == "double") {
    reinterpret_cast<void (*)(HostObject, HostWord, double)>(p->setter)(object, parameter, *v);
    return true;
  }
  // Strings and objects end up here when the setter is a function, as does a value that does not
  // fit the declared type, such as a double for an Integer.
  Fault("SetProperty: no simulated setter call for " + name);
  return false;
}

}  // namespace qel::sim
