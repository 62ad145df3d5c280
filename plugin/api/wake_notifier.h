#ifndef QEL_API_WAKE_NOTIFIER_H_
#define QEL_API_WAKE_NOTIFIER_H_

#include <cstddef>
#include <cstdint>

#include "abi/definitions.h"

namespace qel {

// The plug-in's data inside a WakeNotifierKVX instance. A double takes 8 bytes; every other field
// takes a slot of the host's word: an Integer or a Boolean.
struct WakeNotifierData {
  HostWord unused_head[10];
  double last_wake_time;          // LastWakeTime
  double last_sleep_time;         // LastSleepTime
  BooleanSlot had_slept;          // HadSleeped
  HostInteger sleep_count;        // SleepCount
  BooleanSlot disable_sleep;      // DisableSleep
  HostInteger wake_count;         // WakeCount
  BooleanSlot valid;              // Valid
  HostInteger sleep_event_count;  // SleepEventCount
  BooleanSlot call_events;        // CallEvents
  HostWord unused_tail;
};
// The doubles fall at multiples of 8, so both 32-bit models agree.
static_assert(sizeof(WakeNotifierData) == ByWord(160, 88));
static_assert(offsetof(WakeNotifierData, last_wake_time) == ByWord(80, 40));
static_assert(offsetof(WakeNotifierData, last_sleep_time) == ByWord(88, 48));
static_assert(offsetof(WakeNotifierData, had_slept) == ByWord(96, 56));
static_assert(offsetof(WakeNotifierData, sleep_count) == ByWord(104, 60));
static_assert(offsetof(WakeNotifierData, disable_sleep) == ByWord(112, 64));
static_assert(offsetof(WakeNotifierData, wake_count) == ByWord(120, 68));
static_assert(offsetof(WakeNotifierData, valid) == ByWord(128, 72));
static_assert(offsetof(WakeNotifierData, sleep_event_count) == ByWord(136, 76));
static_assert(offsetof(WakeNotifierData, call_events) == ByWord(144, 80));

extern ClassDefinition WakeNotifierClass;

}  // namespace qel

#endif  // QEL_API_WAKE_NOTIFIER_H_
