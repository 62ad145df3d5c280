#ifndef QEL_API_WAKE_NOTIFIER_H_
#define QEL_API_WAKE_NOTIFIER_H_

#include <cstddef>
#include <cstdint>

#include "abi/definitions.h"

namespace qel {

// The plug-in's data inside a WakeNotifierKVX instance; a Boolean is the
// first byte of its 8-byte slot.
struct WakeNotifierData {
  uint8_t unused_head[80];
  double last_wake_time;   // LastWakeTime
  double last_sleep_time;  // LastSleepTime
  uint8_t had_slept;       // HadSleeped
  uint8_t slot96[7];
  int64_t sleep_count;    // SleepCount
  uint8_t disable_sleep;  // DisableSleep
  uint8_t slot112[7];
  int64_t wake_count;  // WakeCount
  uint8_t valid;       // Valid
  uint8_t slot128[7];
  int64_t sleep_event_count;  // SleepEventCount
  uint8_t call_events;        // CallEvents
  uint8_t slot144[7];
  uint8_t unused_tail[8];
};
static_assert(sizeof(WakeNotifierData) == 160);
static_assert(offsetof(WakeNotifierData, last_wake_time) == 80);
static_assert(offsetof(WakeNotifierData, last_sleep_time) == 88);
static_assert(offsetof(WakeNotifierData, had_slept) == 96);
static_assert(offsetof(WakeNotifierData, sleep_count) == 104);
static_assert(offsetof(WakeNotifierData, disable_sleep) == 112);
static_assert(offsetof(WakeNotifierData, wake_count) == 120);
static_assert(offsetof(WakeNotifierData, valid) == 128);
static_assert(offsetof(WakeNotifierData, sleep_event_count) == 136);
static_assert(offsetof(WakeNotifierData, call_events) == 144);

extern ClassDefinition WakeNotifierClass;

}  // namespace qel

#endif  // QEL_API_WAKE_NOTIFIER_H_
