#ifndef QEL_ABI_HOST_VERSIONS_H_
#define QEL_ABI_HOST_VERSIONS_H_

// The host versions at which the host's interface changes, compared with the version the host
// reports (REALGetRBVersion) as a double: a host at exactly a version takes the newer way, and a
// host that has not answered (0.0) the oldest. The service list marks the services each concerns.
//
//   if (HostVersion() >= kFirstHostBuildingWithEncoding) return REALBuildStringWithEncoding(...);
//
// Oldest first; a release that changes something more gets a name here, never a bare number.

#include <cstdint>

namespace qel {

// Member flags: console-safe (kConsoleSafe) is known; before, the plug-in's own bit asking for it
// wherever it is known gives nothing.
constexpr double kFirstHostWithConsoleSafe = 2010.029;
// Strings are built with their encoding in one call (REALBuildStringWithEncoding); before, built
// plain (REALBuildString), then tagged (REALSetStringEncoding).
constexpr double kFirstHostBuildingWithEncoding = 2012.0;
// UTF-32 bytes are handed to the host; before, the plug-in stages them as UTF-16.
constexpr double kFirstHostTakingUtf32 = 2013.0;
// Global methods and class extensions go to the host inside generated modules
// (PluginRegisterModule) from the first of these up to, not including, the second; other hosts
// take them one by one (PluginRegisterMethod) and as extensions (PluginRegisterClassExtension).
constexpr double kFirstHostWithModules = 2013.0;
constexpr double kFirstHostWithoutModules = 3000.0;
// Member flags: the target bits (kTargetsGiven and the kTarget... bits) are known; before, a word
// naming desktop and console only is spelled console-safe.
constexpr double kFirstHostWithTargets = 2020.02;

// The plug-in interface version a host speaks, reported with RegisterPluginVersion and written
// into every record registered: that of the first row the host's version reaches, newest first.
struct ApiVersionStep {
  double first_host;
  uint32_t api_version;
};
constexpr ApiVersionStep kApiVersionSteps[] = {
    {2013.04, 13},
    {2013.03, 12},
    {2013.0, 11},
    {2012.0, 10},
};
// Spoken by a host older than every step.
constexpr uint32_t kApiVersionOfOldestHosts = 9;

}  // namespace qel

#endif  // QEL_ABI_HOST_VERSIONS_H_
