/*
 * Decides whether a host holds more or less than it should after a test, and words the failure.
 * ExpectNothingHeld sorts the live references into a Leftovers and compares it with the allowed
 * one; CannotTakeBack works out such an allowance from the services the configuration lacks and
 * the host's counts of what it handed over.
 */
#include "support/nothing_held.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace qel::testing {
namespace {

bool EndsWith(const std::string& text, const std::string& end) {
  // The size is tested first because the subtraction would wrap round for a text shorter than
  // `end`.
  return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

std::string Counted(int n, const char* what) {
  return std::to_string(n) + " " + what + (n == 1 ? "" : "s");
}

}  // namespace

bool operator==(const Leftovers& a, const Leftovers& b) {
  return a.exception_objects == b.exception_objects && a.string_references == b.string_references &&
         a.string_data_records == b.string_data_records;
}

std::string Describe(const Leftovers& leftovers) {
  std::string text;
  auto add = [&](int n, const char* what) {
    if (n != 0) text += (text.empty() ? "" : ", ") + Counted(n, what);
  };
  add(leftovers.exception_objects, "exception object");
  add(leftovers.string_references, "string reference");
  add(leftovers.string_data_records, "string data record");
  return text;
}

Leftovers CannotTakeBack(const sim::SimHost& host, int results_taken) {
  auto lacks = [&](const char* service) { return host.config().missing.count(service) != 0; };
  Leftovers kept;
  if (lacks("REALUnlockObject")) kept.exception_objects = static_cast<int>(host.raised().size());
  if (lacks("REALUnlockString")) {
    for (const char* service : {"REALBuildString", "REALBuildStringWithEncoding",
                                "REALConvertString", "REALpathFromFolderItem"}) {
      kept.string_references += host.HandedOver(service);
    }
    // Results the caller took are not left over: 4 strings handed over and 1 taken leave 3.
    kept.string_references -= results_taken;
  }
  if (lacks("PluginDisposeStringData")) {
    kept.string_data_records = host.HandedOver("PluginGetStringData");
  }
  return kept;
}

void ExpectNothingHeld(sim::SimHost& host, const Leftovers& allowed) {
  // This has to come before the count, or the references the test itself still holds would be
  // taken for leftovers.
  host.ReleaseCallerReferences();
  const sim::SimHost::LiveCounts live = host.CountLive();
  Leftovers found;
  found.string_references = live.string_references;
  found.string_data_records = live.string_data_records;
  int other_objects = 0;
  // Classes are told apart by the end of their name. References to other classes have no place in
  // Leftovers, so a single one fails the test whatever is allowed.
  for (const auto& [class_name, references] : live.object_references) {
    (EndsWith(class_name, "Exception") ? found.exception_objects : other_objects) += references;
  }
  if (!(found == allowed) || other_objects != 0) {
    std::map<std::string, int> alike;  // the same line once, with how many there are
    for (const std::string& line : host.LiveHandles()) ++alike[line];
    std::string left;
    for (const auto& [line, count] : alike) {
      left += "\n  " + (count > 1 ? std::to_string(count) + " x " : "") + line;
    }
    const std::string expected = Describe(allowed);
    ADD_FAILURE() << "left behind when the test ended, where "
                  << (expected.empty() ? "nothing" : expected) << " should be:" << left;
  }
  // Faults are reported on their own, even when the counts match.
  std::string faults;
  for (const std::string& fault : host.faults()) faults += "\n  " + fault;
  if (!faults.empty()) ADD_FAILURE() << "host faults:" << faults;
}

}  // namespace qel::testing
