/*
 * Keeps four process-wide values in plain globals, each behind a getter and a setter that neither
 * lock nor check. The setters are independent: storing a host version leaves the interface version
 * as it was, so a caller must store both. The identity is kept as a bare pointer, so its text must
 * outlive every reader.
 */
#include "services/plugin_state.h"

#include "abi/host_versions.h"

namespace qel {
namespace {

constexpr uint32_t kApiVersionAtLoad = 15;

Resolver g_host_resolver = nullptr;
double g_host_version = 0.0;
uint32_t g_plugin_api_version = kApiVersionAtLoad;
const char* g_plugin_identity = nullptr;

}  // namespace

Resolver HostResolver() noexcept { return g_host_resolver; }
double HostVersion() noexcept { return g_host_version; }
uint32_t PluginApiVersion() noexcept { return g_plugin_api_version; }
const char* PluginIdentity() noexcept { return g_plugin_identity; }

// The first step at or below the version wins, so kApiVersionSteps must run from the newest host
// to the oldest.
uint32_t ApiVersionForHost(double version) noexcept {
  for (const ApiVersionStep& step : kApiVersionSteps) {
    if (version >= step.first_host) return step.api_version;
  }
  return kApiVersionOfOldestHosts;
}

void StoreHostResolver(Resolver resolver) noexcept { g_host_resolver = resolver; }
void StoreHostVersion(double version) noexcept { g_host_version = version; }
void StorePluginApiVersion(uint32_t version) noexcept { g_plugin_api_version = version; }
void StorePluginIdentity(const char* short_name) noexcept { g_plugin_identity = short_name; }

void ResetPluginStateForTesting(Resolver resolver, double version) noexcept {
  g_host_resolver = resolver;
  g_host_version = version;
  g_plugin_api_version = ApiVersionForHost(version);
  g_plugin_identity = nullptr;
}

}  // namespace qel
