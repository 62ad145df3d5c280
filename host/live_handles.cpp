/*
 * Keeps the simulated host's live objects and strings and counts their references, so that what is
 * still alive can be listed or totalled. objects_ and strings_ own the records under their
 * handles, while caller_references_ counts apart the references that the host's caller holds. The
 * New and Release methods move both counts; the Make and Drop methods below them leave the
 * caller's count to others and take no lock, so their callers must hold it.
 */
#include "live_handles.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <variant>

namespace qel::sim {
namespace {

// The host's own classes, which it makes without a registration.
const char* const kHostClasses[] = {
    "RuntimeException",   "OutOfMemoryException", "OutOfBoundsException", "IllegalCastException",
    "NilObjectException", "FolderItem",           "MemoryBlock",
};

}  // namespace

// Four zero bytes end text of 1, 2 or 4 byte units alike. An unterminated string has four 0x01
// bytes before them, so a reader that relies on a terminator runs past the text yet still meets
// zeros: "ab" is stored as 6 bytes, or as 10.
std::string WithTail(std::string bytes, bool unterminated) {
  if (unterminated) bytes.append(4, '\x01');
  bytes.append(4, '\0');
  return bytes;
}

void SimHost::Fault(const std::string& text) { faults_.push_back(text); }

std::unique_lock<std::recursive_mutex> SimHost::Exclusive() const {
  // Without thread safety the lock returned is empty and holds nothing, so callers need no second
  // path. The mutex is recursive because locked methods call each other, as NewFolderItem calls
  // NewInstance.
  return config_.thread_safe ? std::unique_lock<std::recursive_mutex>(lock_)
                             : std::unique_lock<std::recursive_mutex>();
}

void SimHost::DropObject(const void* handle) {
  Object* object = LiveObject(handle, "REALUnlockObject");
  // The count falls on each call; the rest runs when it reaches zero.
  if (object == nullptr || --object->refs > 0) return;
  CheckGoneFromCaller(handle, "REALUnlockObject");
  if (object->cls != nullptr && object->cls->destructor != nullptr) {
    using Destructor = void (*)(HostObject);
    // The object is still in objects_ here, so its destructor can reach its own data through the
    // handle.
    reinterpret_cast<Destructor>(object->cls->destructor)(
        static_cast<HostObject>(const_cast<void*>(handle)));
  }
  // Taken out of the map before its properties are dropped, since those drops can erase other
  // entries or run other destructors. `gone` keeps the memory alive until the end of the method.
  std::unique_ptr<Object> gone = std::move(objects_[handle]);
  objects_.erase(handle);
  for (auto& [name, value] : gone->properties) {
    // A property owns one reference to the string or object it holds, given back here; an object
    // can thus take a whole chain with it.
    if (auto s = std::get_if<HostString>(&value); s != nullptr && *s != nullptr) DropString(*s);
    if (auto o = std::get_if<HostObject>(&value); o != nullptr && *o != nullptr) DropObject(*o);
  }
}

void SimHost::DropString(const void* handle) {
  String* string = LiveString(handle, "REALUnlockString");
  if (string == nullptr || --string->refs > 0) return;
  CheckGoneFromCaller(handle, "REALUnlockString");
  strings_.erase(handle);
}

void SimHost::CheckGoneFromCaller(const void* handle, const char* service) {
  auto it = caller_references_.find(handle);
  if (it == caller_references_.end()) return;
  // The caller's count should have reached zero first, as Release and ReleaseString arrange.
  Fault(std::string(service) + ": the last reference went while the caller still holds " +
        std::to_string(it->second));
  caller_references_.erase(it);  // a later handle at this address starts afresh
}

void SimHost::DropCallerReference(const void* handle) {
  auto it = caller_references_.find(handle);
  // An entry is erased at zero, so an empty map means the caller holds nothing.
  // ReleaseCallerReferences relies on this to end its loop. An unknown handle is ignored.
  if (it != caller_references_.end() && --it->second == 0) caller_references_.erase(it);
}

int SimHost::CallerReferences(const void* handle) const {
  const auto lock = Exclusive();
  auto it = caller_references_.find(handle);
  return it != caller_references_.end() ? it->second : 0;
}

void SimHost::HandOver(const void* handle) {
  const auto lock = Exclusive();
  // The record's own count stays: the reference lives on, but the caller no longer answers for it.
  DropCallerReference(handle);
}

void SimHost::ReleaseCallerReferences() {
  const auto lock = Exclusive();
  // Starts again from the beginning each round, because a drop can run a destructor and change the
  // maps. A handle held three times takes three rounds.
  while (!caller_references_.empty()) {
    const void* handle = caller_references_.begin()->first;
    DropCallerReference(handle);
    if (objects_.count(handle) != 0) {
      DropObject(handle);
    } else {
      DropString(handle);
    }
  }
}

std::vector<std::string> SimHost::LiveHandles() const {
  const auto lock = Exclusive();
  std::vector<std::string> lines;
  auto references = [](int n) {
    return std::to_string(n) + (n == 1 ? " reference" : " references");
  };
  for (const auto& entry : objects_) {
    const Object& object = *entry.second;
    lines.push_back("object " + object.class_name + ", " + references(object.refs));
  }
  for (const auto& entry : strings_) {
    const String& string = *entry.second;
    std::string shown;
    for (unsigned char c : string.bytes) {
      // A line feed shows as \x0A. The backslash is escaped too, as \x5C, so text that spells out
      // \x0A cannot be mistaken for a line feed.
      if (c >= 0x20 && c < 0x7F && c != '\\') {
        shown += static_cast<char>(c);
      } else {
        char escaped[5];
        std::snprintf(escaped, sizeof escaped, "\\x%02X", c);
        shown += escaped;
      }
    }
    char encoding[24];
    std::snprintf(encoding, sizeof encoding, "0x%08X", static_cast<unsigned int>(string.encoding));
    lines.push_back("string \"" + shown + "\" (encoding " + encoding + "), " +
                    references(string.refs));
  }
  for (size_t i = 0; i < HeldStringData(); ++i) lines.push_back("string data record");
  return lines;
}

SimHost::LiveCounts SimHost::CountLive() const {
  const auto lock = Exclusive();
  LiveCounts counts;
  std::map<const void*, int> held;  // references that live objects' properties hold
  for (const auto& entry : objects_) {
    for (const auto& [name, value] : entry.second->properties) {
      if (auto s = std::get_if<HostString>(&value); s != nullptr && *s != nullptr) ++held[*s];
      if (auto o = std::get_if<HostObject>(&value); o != nullptr && *o != nullptr) ++held[*o];
    }
  }
  // Leaves the references that no property accounts for: an object with 3 references, one of them
  // held by a property, counts as 2, and a string held just by its property counts as 0.
  auto unheld = [&](const void* handle, int refs) {
    auto it = held.find(handle);
    return refs - (it != held.end() ? it->second : 0);
  };
  for (const auto& [handle, object] : objects_) {
    counts.object_references[object->class_name] += unheld(handle, object->refs);
  }
  for (const auto& [handle, string] : strings_) {
    counts.string_references += unheld(handle, string->refs);
  }
  counts.string_data_records = static_cast<int>(HeldStringData());
  return counts;
}

HostObject SimHost::NewInstance(const std::string& class_name) {
  const auto lock = Exclusive();
  HostObject object = MakeInstance(class_name);
  if (object != nullptr) ++caller_references_[object];
  return object;
}

HostObject SimHost::MakeInstance(const std::string& class_name) {
  auto object = std::make_unique<Object>();
  object->class_name = class_name;
  auto registered = classes_.find(class_name);
  uint64_t data_size = 0;
  // A registered class comes first, then the host's own names unless the configuration lists them
  // as missing; other names give null. The host's own classes have no definition, so their data
  // size stays 0.
  if (registered != classes_.end()) {
    object->cls = registered->second;
    data_size = object->cls->data_size;
  } else if (std::find_if(std::begin(kHostClasses), std::end(kHostClasses),
                          [&](const char* c) { return class_name == c; }) ==
                 std::end(kHostClasses) ||
             config_.missing_classes.count(class_name) != 0) {
    return nullptr;
  }
  // Rounds up to whole 8-byte words, which also aligns the instance: 41 bytes take 6 words.
  // make_unique clears them, so the data after the header starts as zeros.
  const size_t words = (kInstanceHeaderBytes + data_size + 7) / 8;
  object->memory = std::make_unique<uint64_t[]>(words);
  // The host's own header: noise that a member reading at the wrong offset would find.
  std::memset(object->memory.get(), 0xA5, kInstanceHeaderBytes);
  auto handle = reinterpret_cast<HostObject>(object->memory.get());
  // Read before the move below, which leaves `object` null.
  const ClassDefinition* cls = object->cls;
  // Entered before the constructor runs, so that the constructor can already use its handle with
  // the host.
  objects_[handle] = std::move(object);
  if (cls != nullptr && cls->constructor != nullptr) {
    using Constructor = void (*)(HostObject);
    reinterpret_cast<Constructor>(cls->constructor)(handle);
  }
  return handle;
}

void SimHost::Release(HostObject object) {
  const auto lock = Exclusive();
  // The caller's count falls first; otherwise dropping the last reference would be recorded as a
  // fault by CheckGoneFromCaller.
  DropCallerReference(object);
  DropObject(object);
}

void* SimHost::DataOf(HostObject object) const {
  const auto lock = Exclusive();
  auto it = objects_.find(object);
  // An instance of the host's own classes has no data of a plug-in, so it gives null as an unknown
  // handle does.
  if (it == objects_.end() || it->second->cls == nullptr) return nullptr;
  return reinterpret_cast<char*>(object) + it->second->cls->data_offset;
}

int SimHost::RefCount(const void* handle) const {
  const auto lock = Exclusive();
  if (auto it = objects_.find(handle); it != objects_.end()) return it->second->refs;
  if (auto it = strings_.find(handle); it != strings_.end()) return it->second->refs;
  return 0;
}

HostString SimHost::NewString(const std::string& bytes, TextEncoding encoding,
                              StringQuirks quirks) {
  const auto lock = Exclusive();
  HostString s = MakeString(bytes, encoding, quirks);
  ++caller_references_[s];
  return s;
}

HostString SimHost::MakeString(const std::string& bytes, TextEncoding encoding,
                               StringQuirks quirks) {
  auto string = std::make_unique<String>();
  string->encoding = encoding;
  string->bytes = bytes;
  string->quirks = quirks;
  // `bytes` keeps the exact text, which BytesOf returns; `stored` is the same text with its tail.
  string->stored = WithTail(bytes, quirks.unterminated);
  auto handle = reinterpret_cast<HostString>(string.get());
  strings_[handle] = std::move(string);
  return handle;
}

void SimHost::ReleaseString(HostString s) {
  const auto lock = Exclusive();
  DropCallerReference(s);
  DropString(s);
}

HostObject SimHost::NewFolderItem(const std::string& path, TextEncoding encoding,
                                  StringQuirks quirks) {
  const auto lock = Exclusive();
  HostObject item = NewInstance("FolderItem");
  // The string comes from MakeString, so its reference belongs to the property and goes with the
  // item; the caller has just the item to release.
  if (item != nullptr) objects_[item]->properties["Path"] = MakeString(path, encoding, quirks);
  return item;
}

std::string SimHost::BytesOf(HostString s) const {
  const auto lock = Exclusive();
  auto it = strings_.find(s);
  // An unknown handle reads as empty, just as an empty string does.
  return it != strings_.end() ? it->second->bytes : std::string();
}

TextEncoding SimHost::EncodingOf(HostString s) const {
  const auto lock = Exclusive();
  auto it = strings_.find(s);
  return it != strings_.end() ? it->second->encoding : kREALTextEncodingUnknown;
}

}  // namespace qel::sim
