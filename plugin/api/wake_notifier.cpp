/*
 * Describes one class to the host through static tables: nine properties, four events and the
 * class record that ties them together. Seven properties use the standard accessor and name their
 * field by its offset in WakeNotifierData; the two times go through the functions below, which
 * reach the same data by way of DataOf. Valid, SleepCount and WakeCount have a null setter, so a
 * program can read but not assign them. The tables must match the struct: its size goes into the
 * record, and a field whose type changes needs its row's type text changed too.
 */
#include "api/wake_notifier.h"

#include <cstddef>

#include "api/empty_member.h"
#include "registration/instance_data.h"

namespace qel {
namespace {

// The lookup goes through the class record because the host writes the data offset there, so it is
// not a constant this code could use. The accessors below dereference the result without a test:
// the instance must be a live one of this class.
WakeNotifierData* DataOf(HostObject instance) noexcept {
  return InstanceData<WakeNotifierData>(instance, WakeNotifierClass);
}

// The host passes the property's parameter after the instance; these ignore it.
double LastSleepTime(HostObject instance, HostWord) noexcept {
  // The double goes out as stored, with no conversion of unit or time base.
  return DataOf(instance)->last_sleep_time;
}
void SetLastSleepTime(HostObject instance, HostWord, double value) noexcept {
  // Only the number changes; had_slept and the counts stay as they were.
  DataOf(instance)->last_sleep_time = value;
}
double LastWakeTime(HostObject instance, HostWord) noexcept {
  return DataOf(instance)->last_wake_time;
}
void SetLastWakeTime(HostObject instance, HostWord, double value) noexcept {
  DataOf(instance)->last_wake_time = value;
}

// Shared by all nine rows, so a flag changed here changes every property. The class record takes
// kDesktopAndConsoleTargets alone, without the runtime-only flag.
constexpr MemberFlags kPropertyFlags = kDesktopAndConsoleTargets | kPropertyRuntimeOnly;

// clang-format off
// Columns: group, name, type, flags, getter, setter, parameter, host words,
// attribute count, attributes.
PropertyDefinition properties[] = {
    {nullptr, "Valid",           "boolean", kPropertyFlags, QEL_STANDARD_ACCESSOR,                   nullptr,                                    offsetof(WakeNotifierData, valid),             {}, 0, nullptr},
    {nullptr, "LastSleepTime",   "double",  kPropertyFlags, reinterpret_cast<void*>(&LastSleepTime), reinterpret_cast<void*>(&SetLastSleepTime), 0,                                             {}, 0, nullptr},
    {nullptr, "LastWakeTime",    "double",  kPropertyFlags, reinterpret_cast<void*>(&LastWakeTime),  reinterpret_cast<void*>(&SetLastWakeTime),  0,                                             {}, 0, nullptr},
    {nullptr, "SleepCount",      "integer", kPropertyFlags, QEL_STANDARD_ACCESSOR,                   nullptr,                                    offsetof(WakeNotifierData, sleep_count),       {}, 0, nullptr},
    {nullptr, "WakeCount",       "integer", kPropertyFlags, QEL_STANDARD_ACCESSOR,                   nullptr,                                    offsetof(WakeNotifierData, wake_count),        {}, 0, nullptr},
    {nullptr, "HadSleeped",      "boolean", kPropertyFlags, QEL_STANDARD_ACCESSOR,                   QEL_STANDARD_ACCESSOR,                      offsetof(WakeNotifierData, had_slept),         {}, 0, nullptr},
    {nullptr, "DisableSleep",    "boolean", kPropertyFlags, QEL_STANDARD_ACCESSOR,                   QEL_STANDARD_ACCESSOR,                      offsetof(WakeNotifierData, disable_sleep),     {}, 0, nullptr},
    {nullptr, "SleepEventCount", "integer", kPropertyFlags, QEL_STANDARD_ACCESSOR,                   QEL_STANDARD_ACCESSOR,                      offsetof(WakeNotifierData, sleep_event_count), {}, 0, nullptr},
    {nullptr, "CallEvents",      "boolean", kPropertyFlags, QEL_STANDARD_ACCESSOR,                   QEL_STANDARD_ACCESSOR,                      offsetof(WakeNotifierData, call_events),       {}, 0, nullptr},
};

// Declared so that programs written for systems that deliver them compile; never raised here.
EventDefinition events[] = {
    {"SleepRequest as boolean", {}},
    {"SleepDemand",             {}},
    {"WakeUp",                  {}},
    {"SleepRevoke",             {}},
};
// clang-format on

}  // namespace

// clang-format off
ClassDefinition WakeNotifierClass = {
    15,                                     // version
    "WakeNotifierKVX",                      // name
    nullptr,                                // super-class
    sizeof(WakeNotifierData),               // data size
    0,                                      // data offset, written by the host
    reinterpret_cast<void*>(&EmptyMember),  // constructor
    reinterpret_cast<void*>(&EmptyMember),  // destructor
    ListOf(properties),                     // properties
    {},                                     // methods
    ListOf(events),                         // events
    {},                                     // host lists
    kDesktopAndConsoleTargets,              // class flags
};
// clang-format on

}  // namespace qel
