#include "api/finder_selection.h"

#include <cstddef>

#include "api/empty_member.h"
#include "registration/instance_data.h"

namespace qel {
namespace {

// The desktop file manager's selection does not exist here: every request fails.
void SelectionRequest(HostObject instance) noexcept {
  InstanceData<FinderSelectionData>(instance, FinderSelectionClass)->last_error = -1;
}

// CountItems and Item share it; Item's index arrives after the instance and is
// ignored. The 0 reads as a count of none and as a nil folder item.
HostInteger SelectionRequestWithResult(HostObject instance) noexcept {
  SelectionRequest(instance);
  return 0;
}

// clang-format off
PropertyDefinition properties[] = {
    {nullptr, "LastError", "Integer", 0, QEL_STANDARD_ACCESSOR, QEL_STANDARD_ACCESSOR, offsetof(FinderSelectionData, last_error), {}, 0, nullptr},
};

// Columns: function, setter, declaration, flags, attributes.
MethodDefinition methods[] = {
    {reinterpret_cast<void*>(&SelectionRequest),           nullptr, "GetSelection",                         0, {}},
    {reinterpret_cast<void*>(&SelectionRequestWithResult), nullptr, "CountItems as integer",                0, {}},
    {reinterpret_cast<void*>(&SelectionRequestWithResult), nullptr, "Item(index as integer) as folderitem", 0, {}},
};
// clang-format on

}  // namespace

// clang-format off
ClassDefinition FinderSelectionClass = {
    15,                                     // version
    "FinderSelectionKVX",                   // name
    nullptr,                                // super-class
    sizeof(FinderSelectionData),            // data size
    0,                                      // data offset, written by the host
    reinterpret_cast<void*>(&EmptyMember),  // constructor
    reinterpret_cast<void*>(&EmptyMember),  // destructor
    ListOf(properties),                     // properties
    ListOf(methods),                        // methods
};
// clang-format on

}  // namespace qel
