#include "support/in_process_plugin.h"

#include "support/nothing_held.h"

namespace qel::testing {

InProcessPlugin::~InProcessPlugin() { ExpectNothingHeld(host()); }

}  // namespace qel::testing
