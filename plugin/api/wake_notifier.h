#ifndef QEL_API_WAKE_NOTIFIER_H_
#define QEL_API_WAKE_NOTIFIER_H_

#include <cstddef>
#include <cstdint>

#include "abi/definitions.h"

namespace qel {

// The plug-in's data inside a WakeNotifierKVX instance. A double takes 8 bytes; every other field
// takes a slot of the host's word: an Integer, or a Boolean in its first byte.
struct WakeNotifierData {
  HostWord unused_head[10];
  double last_wake_time;   // LastWakeTime
  double last_sleep_time;  // LastSleepTime
  uint8_t had_slept;       // HadSleeped
  uint8_t had_slept_slot[sizeof(HostWord) - 1];
  HostInteger sleep_count;  // SleepCount
  uint8_t disable_sleep;    // DisableSleep
  uint8_t disable_sleep_slot[sizeof(HostWord) - 1];
  HostInteger wake_count;  // WakeCount
  uint8_t valid;           // Valid
  uint8_t valid_slot[sizeof(HostWord) - 1];
  HostInteger sleep_event_count;  // SleepEventCount
  uint8_t call_events;            // CallEvents
  uint8_t call_events_slot[sizeof(HostWord) - 1];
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
