/*
 * Checks at the end of a test what its host still holds.
 */
#include "support/in_process_plugin.h"

namespace qel::testing {

InProcessPlugin::~InProcessPlugin() { ExpectNothingHeld(host(), allowed_); }

}  // namespace qel::testing
