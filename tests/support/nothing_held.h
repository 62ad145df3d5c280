#ifndef QEL_TESTS_SUPPORT_NOTHING_HELD_H_
#define QEL_TESTS_SUPPORT_NOTHING_HELD_H_

#include "sim_host.h"

namespace qel::testing {

// The end of every test that called the plug-in: the references the test still holds go back
// to the host, as at the end of the user's program; then a failure is added for every string,
// object or string-data record still alive and for every fault the host saw, such as a release
// of a handle that was no longer alive.
void ExpectNothingHeld(sim::SimHost& host);

}  // namespace qel::testing

#endif  // QEL_TESTS_SUPPORT_NOTHING_HELD_H_
