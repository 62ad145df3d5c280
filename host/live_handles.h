#ifndef QEL_HOST_LIVE_HANDLES_H_
#define QEL_HOST_LIVE_HANDLES_H_

// The strings and objects the simulated host keeps alive, as it keeps them behind each handle.

#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "abi/definitions.h"
#include "abi/text_encoding.h"
#include "sim_host.h"

namespace qel::sim {

struct SimHost::Object {
  std::string class_name;
  const ClassDefinition* cls = nullptr;  // a registered class, or null for a host class
  std::unique_ptr<uint64_t[]> memory;
  int refs = 1;
  std::map<std::string, PropertyValue> properties;  // a host class's own properties
};

struct SimHost::String {
  int refs = 1;
  TextEncoding encoding = kREALTextEncodingUnknown;
  std::string bytes;
  StringQuirks quirks;
  std::string stored;  // the bytes as StringGetCString hands them out, with what follows them
};

// What follows bytes the host hands out: zeros, or for an unterminated string non-zero
// bytes first (then zeros, so that reading one unit too far stays inside the buffer).
std::string WithTail(std::string bytes, bool unterminated);

// Inline: every service call looks its handle up.
inline SimHost::Object* SimHost::LiveObject(const void* handle, const char* service) {
  auto it = objects_.find(handle);
  if (it != objects_.end()) return it->second.get();
  Fault(std::string(service) + ": not a live object");
  return nullptr;
}

inline SimHost::String* SimHost::LiveString(const void* handle, const char* service) {
  auto it = strings_.find(handle);
  if (it != strings_.end()) return it->second.get();
  Fault(std::string(service) + ": not a live string");
  return nullptr;
}

}  // namespace qel::sim

#endif  // QEL_HOST_LIVE_HANDLES_H_
