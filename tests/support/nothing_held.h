#ifndef QEL_TESTS_SUPPORT_NOTHING_HELD_H_
#define QEL_TESTS_SUPPORT_NOTHING_HELD_H_

#include <string>

#include "sim_host.h"

namespace qel::testing {

// What a host that lacks a release service cannot take back from the plug-in, and so still
// holds when a test ends. Every count is exact: more or fewer is a failure.
struct Leftovers {
  int exception_objects = 0;    // without REALUnlockObject: each raise's, with what it holds
  int string_references = 0;    // without REALUnlockString: each the plug-in made or was handed
  int string_data_records = 0;  // without PluginDisposeStringData: one per conversion
};
bool operator==(const Leftovers& a, const Leftovers& b);
// "4 exception objects, 1 string reference"; empty for none.
std::string Describe(const Leftovers& leftovers);

// What this host cannot take back, by the release services it lacks: the exception object of
// every raise; every string it handed over less the member results the caller took; every
// string data record it filled.
Leftovers CannotTakeBack(const sim::SimHost& host, int results_taken);

// The end of every test that called the plug-in: the references the test still holds go back
// to the host, as at the end of the user's program; then a failure is added for everything
// still alive beyond `allowed` (or for less than it) and for every fault the host saw, such as
// a release of a handle that was no longer alive.
void ExpectNothingHeld(sim::SimHost& host, const Leftovers& allowed = {});

}  // namespace qel::testing

#endif  // QEL_TESTS_SUPPORT_NOTHING_HELD_H_
