#include "support/nothing_held.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace qel::testing {

void ExpectNothingHeld(sim::SimHost& host) {
  host.ReleaseCallerReferences();
  std::map<std::string, int> alike;  // the same line once, with how many there are
  for (const std::string& line : host.LiveHandles()) ++alike[line];
  std::string left;
  for (const auto& [line, count] : alike) {
    left += "\n  " + (count > 1 ? std::to_string(count) + " x " : "") + line;
  }
  if (!left.empty()) ADD_FAILURE() << "left behind when the test ended:" << left;
  std::string faults;
  for (const std::string& fault : host.faults()) faults += "\n  " + fault;
  if (!faults.empty()) ADD_FAILURE() << "host faults:" << faults;
}

}  // namespace qel::testing
