/*
 * Ties the plug-in's process-wide state to a newly built simulated host, clearing what an earlier
 * host left in it.
 */
#include "support/in_process_host.h"

#include "diagnostics/debug_log.h"
#include "services/host_services.h"
#include "services/plugin_state.h"
#include "text/utf_transcode.h"

namespace qel::testing {

// `host_` is built first because the resets read its configuration and resolver.
InProcessHost::InProcessHost(sim::HostConfig config) : host_(std::move(config)) {
  ResetPluginStateForTesting(host_.config().null_resolver ? nullptr : host_.HostResolver(),
                             host_.config().version.value_or(0.0));
  ResetHostServicesForTesting();
  SetDebugging(0);
  SetTranscodeKernelForTesting(TranscodeKernel::kDetect);
  StorePluginIdentity("Qel");  // as the start sequence records it
}

}  // namespace qel::testing
