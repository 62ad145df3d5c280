#include "services/plugin_state.h"

#include "abi/host_versions.h"

namespace qel {
namespace {

constexpr uint32_t kApiVersionAtLoad = 15;

Resolver host_resolver = nullptr;
double host_version = 0.0;
uint32_t plugin_api_version = kApiVersionAtLoad;
const char* plugin_identity = nullptr;

}  // namespace

Resolver HostResolver() noexcept { return host_resolver; }
double HostVersion() noexcept { return host_version; }
uint32_t PluginApiVersion() noexcept { return plugin_api_version; }
const char* PluginIdentity() noexcept { return plugin_identity; }

uint32_t ApiVersionForHost(double version) noexcept {
  for (const ApiVersionStep& step : kApiVersionSteps) {
    if (version >= step.first_host) return step.api_version;
  }
  return kApiVersionOfOldestHosts;
}

void StoreHostResolver(Resolver resolver) noexcept { host_resolver = resolver; }
void StoreHostVersion(double version) noexcept { host_version = version; }
void StorePluginApiVersion(uint32_t version) noexcept { plugin_api_version = version; }
void StorePluginIdentity(const char* short_name) noexcept { plugin_identity = short_name; }

void ResetPluginStateForTesting(Resolver resolver, double version) noexcept {
  host_resolver = resolver;
  host_version = version;
  plugin_api_version = ApiVersionForHost(version);
  plugin_identity = nullptr;
}

}  // namespace qel
