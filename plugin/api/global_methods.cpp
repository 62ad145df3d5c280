#include "api/global_methods.h"

namespace qel {
namespace {

// There is no system country code here: the empty string.
HostString MacCountryCodeKVX() noexcept { return nullptr; }

}  // namespace

MethodDefinition GlobalMethodTable[1] = {
    {reinterpret_cast<void*>(&MacCountryCodeKVX), nullptr, "MacCountryCodeKVX as string", 0, 0, {}},
};

}  // namespace qel
