#include "api/global_methods.h"

namespace qel {
namespace {

// There is no system country code here: the empty string.
HostString MacCountryCodeKVX() noexcept { return nullptr; }

MethodDefinition methods[] = {
    {reinterpret_cast<void*>(&MacCountryCodeKVX), nullptr, "MacCountryCodeKVX as string", 0, {}},
};

}  // namespace

const DefinitionList<MethodDefinition> GlobalMethodTable = ListOf(methods);

}  // namespace qel
