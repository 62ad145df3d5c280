#include "support/nothing_held.h"

#include <gtest/gtest.h>

#include <string>

namespace qel::testing {

void ExpectNothingHeld(sim::SimHost& host) {
  host.ReleaseCallerReferences();
  std::string left;
  for (const std::string& line : host.LiveHandles()) left += "\n  " + line;
  if (!left.empty()) ADD_FAILURE() << "left behind when the test ended:" << left;
  std::string faults;
  for (const std::string& fault : host.faults()) faults += "\n  " + fault;
  if (!faults.empty()) ADD_FAILURE() << "host faults:" << faults;
}

}  // namespace qel::testing
