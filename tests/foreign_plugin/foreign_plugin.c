/* A plug-in written apart from Qel, in C with records of its own, so that the simulated host
   and the package checker are tried on a plug-in that is not ours. It asks for a service no
   host of ours offers, using it only when there, and registers one class and one global method.

   Variants, chosen when built:
     FOREIGN_OTHER_DECLARATION  Reset takes a parameter: the definitions differ from the plain build
     FOREIGN_TRUSTS_SERVICE     calls the service without asking whether the host offers it
     FOREIGN_ENTRY_NAME=NAME    exports its entry under another name
     FOREIGN_SHORT_MODULE       also registers a module whose record is shorter than the host's,
                                and a database engine where the host offers a way to; the
                                class's flags hold a bit that the host gives no meaning */

#include <stddef.h>
#include <stdint.h>

#if defined(_WIN32)
#define FOREIGN_EXPORT __declspec(dllexport)
#else
#define FOREIGN_EXPORT __attribute__((visibility("default")))
#endif

#ifndef FOREIGN_ENTRY_NAME
#define FOREIGN_ENTRY_NAME REALPluginMain
#endif

typedef void* (*ServiceResolver)(const char* name);
/* Any function the host calls, typed at the call by what the declaration says. */
typedef void (*ForeignFunction)(void);

/* The host's records: C layouts of pointers and pointer-sized words, with 32-bit flag and version
   words, padded after those on 64-bit targets only. */
typedef struct {
  ForeignFunction function;
  ForeignFunction setter;
  const char* declaration;
  uint32_t flags;
  uintptr_t attributes[2];
} ForeignMethod;
_Static_assert(sizeof(ForeignMethod) == (sizeof(void*) == 8 ? 48 : 24), "method record");

typedef struct {
  const char* group;
  const char* name;
  const char* type;
  uint32_t flags;
  ForeignFunction getter;
  ForeignFunction setter;
  uintptr_t offset;
  uintptr_t reserved[3];
  uintptr_t attribute_count;
  const void* attributes;
} ForeignProperty;
_Static_assert(sizeof(ForeignProperty) == (sizeof(void*) == 8 ? 96 : 48), "property record");
_Static_assert(offsetof(ForeignProperty, getter) == (sizeof(void*) == 8 ? 32 : 16),
               "property getter");

typedef struct {
  uint32_t version;
  const char* name;
  const char* super_name;
  uintptr_t data_size;
  uintptr_t data_offset;
  ForeignFunction constructor;
  ForeignFunction destructor;
  ForeignProperty* properties;
  uintptr_t property_count;
  ForeignMethod* methods;
  uintptr_t method_count;
  void* events;
  uintptr_t event_count;
  uintptr_t reserved[7];
  uint32_t flags;
  ForeignProperty* shared_properties;
  uintptr_t shared_property_count;
  ForeignMethod* shared_methods;
  uintptr_t shared_method_count;
  uintptr_t reserved_tail[4];
} ForeignClass;
_Static_assert(sizeof(ForeignClass) == (sizeof(void*) == 8 ? 232 : 116), "class record");
_Static_assert(offsetof(ForeignClass, flags) == (sizeof(void*) == 8 ? 160 : 80), "class flags");

#ifdef FOREIGN_SHORT_MODULE
/* A module record that ends where the host's has its own words and the flags. */
typedef struct {
  uint32_t version;
  const char* name;
  ForeignMethod* methods;
  uintptr_t method_count;
  void* constants;
  uintptr_t constant_count;
  ForeignProperty* properties;
  uintptr_t property_count;
  void* structures;
  uintptr_t structure_count;
  void* enumerations;
  uintptr_t enumeration_count;
} ForeignShortModule;
_Static_assert(sizeof(ForeignShortModule) == (sizeof(void*) == 8 ? 96 : 48), "short module record");
#endif

#define FOREIGN_INTERFACE_VERSION 13

#ifdef FOREIGN_SHORT_MODULE
#define FOREIGN_CLASS_FLAGS 0x10000
#else
#define FOREIGN_CLASS_FLAGS 0
#endif
#define FOREIGN_STANDARD_ACCESSOR ((ForeignFunction) ~(uintptr_t)0)

/* A long is 4 bytes on Windows and 8 on Linux: the data's size and the offset of Level differ
   between the two builds while the definitions stay the same. */
typedef struct {
  long ticks;
  int32_t level;
} GaugeData;

static void GaugeReset(void* instance) { (void)instance; }

static int32_t ForeignAnswer(void) { return 42; }

static ForeignProperty gauge_properties[] = {
    {NULL,
     "Level",
     "Int32",
     0,
     FOREIGN_STANDARD_ACCESSOR,
     FOREIGN_STANDARD_ACCESSOR,
     offsetof(GaugeData, level),
     {0, 0, 0},
     0,
     NULL},
};

static ForeignMethod gauge_methods[] = {
#ifdef FOREIGN_OTHER_DECLARATION
    {(ForeignFunction)GaugeReset, NULL, "Reset(toLevel as Int32)", 0, {0, 0}},
#else
    {(ForeignFunction)GaugeReset, NULL, "Reset()", 0, {0, 0}},
#endif
};

static ForeignClass gauge_class = {
    FOREIGN_INTERFACE_VERSION,
    "ForeignGauge",
    NULL,
    sizeof(GaugeData),
    0,
    NULL,
    NULL,
    gauge_properties,
    1,
    gauge_methods,
    1,
    NULL,
    0,
    {0},
    FOREIGN_CLASS_FLAGS,
    NULL,
    0,
    NULL,
    0,
    {0},
};

static ForeignMethod answer_method = {
    (ForeignFunction)ForeignAnswer, NULL, "ForeignAnswer() as Int32", 0, {0, 0}};

#ifdef FOREIGN_SHORT_MODULE
static int32_t ToolsTwice(int32_t value) { return 2 * value; }
static int32_t ToolsLimit(void) { return 7; }

static ForeignMethod tools_methods[] = {
    {(ForeignFunction)ToolsTwice, NULL, "Twice(value as Int32) as Int32", 0, {0, 0}},
};

static ForeignProperty tools_properties[] = {
    {NULL, "Limit", "Int32", 0, (ForeignFunction)ToolsLimit, NULL, 0, {0, 0, 0}, 0, NULL},
};

/* What follows a record in memory is whatever the plug-in defines next; here a table of names
   up to the end of the host's longer record, so that every word the host reads there is set. */
static struct {
  ForeignShortModule module;
  const char* notes[15];
} tools_module = {
    {FOREIGN_INTERFACE_VERSION, "ForeignTools", tools_methods, 1, NULL, 0, tools_properties, 1,
     NULL, 0, NULL, 0},
    {"a", "b", "c", "d", "e", "f", "g", "h", "i", "j", "k", "l", "m", "n", "o"},
};
_Static_assert(sizeof(tools_module) == (sizeof(void*) == 8 ? 216 : 108),
               "the host's module record");

/* Handed over only where a host offers database engines, which none of ours does. */
typedef struct {
  const char* name;
} ForeignEngine;
static ForeignEngine database_engine = {"ForeignDatabase"};
#endif

FOREIGN_EXPORT void FOREIGN_ENTRY_NAME(ServiceResolver resolve) {
  void (*optional_service)(void);
  void (*register_version)(uint32_t);
  void (*register_class)(ForeignClass*);
  void (*register_method)(ForeignMethod*);
  if (resolve == NULL) return;
  *(void**)&optional_service = resolve("REALExampleMissingService");
#ifdef FOREIGN_TRUSTS_SERVICE
  optional_service();
#else
  if (optional_service != NULL) optional_service();
#endif
  *(void**)&register_version = resolve("RegisterPluginVersion");
  *(void**)&register_class = resolve("PluginRegisterClass");
  *(void**)&register_method = resolve("PluginRegisterMethod");
  if (register_version != NULL) register_version(FOREIGN_INTERFACE_VERSION);
  if (register_class != NULL) register_class(&gauge_class);
  if (register_method != NULL) register_method(&answer_method);
#ifdef FOREIGN_SHORT_MODULE
  {
    void (*register_module)(void*);
    void (*register_engine)(ForeignEngine*);
    *(void**)&register_module = resolve("PluginRegisterModule");
    *(void**)&register_engine = resolve("PluginRegisterDBEngine");
    if (register_module != NULL) register_module(&tools_module);
    if (register_engine != NULL) register_engine(&database_engine);
  }
#endif
}
