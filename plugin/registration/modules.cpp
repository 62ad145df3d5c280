#include "registration/modules.h"

#include <cstdio>
#include <cstring>

#include "abi/host_versions.h"
#include "diagnostics/debug_log.h"
#include "platform/platform.h"
#include "platform/scoped_text_copy.h"
#include "platform/zeroed_block.h"
#include "registration/class_registration.h"
#include "services/host_services.h"
#include "services/plugin_state.h"

namespace qel {
namespace {

// A module member given no scope is protected: it is reached through the module's name.
constexpr MemberFlags kDefaultMemberScope = kScopeProtected;
constexpr MemberFlags kDefaultModuleFlags = kConsoleSafe;

ModuleDefinition* current_module = nullptr;

// Gives a scope to every entry that has none; a count without a list is reported and skipped.
template <typename Record>
void DefaultMemberScopes(DefinitionList<Record> records, const char* error) noexcept {
  if (records.count != 0 && records.items == nullptr) {
    LogMessage(error);
    return;
  }
  for (HostWord i = 0; i < records.count; ++i) {
    if ((records.items[i].flags & kScopeMask) == 0) records.items[i].flags |= kDefaultMemberScope;
  }
}

// Flag defaults and the version, as the host must find them.
void CompleteModule(ModuleDefinition& record) noexcept {
  DefaultMemberScopes(record.methods, "Error: method array is nil while count is not zero!");
  DefaultMemberScopes(record.properties, "Error: property array is nil while count is not zero!");
  DefaultMemberScopes(record.enumerations, "Error: enum array is nil while count is not zero!");
  AdaptEachMemberFlags(record.methods.items, record.methods.count);
  AdaptEachMemberFlags(record.properties.items, record.properties.count);
  if (record.flags == 0) record.flags = kDefaultModuleFlags;
  record.version = PluginApiVersion();
}

}  // namespace

bool HostVersionUsesModules() noexcept {
  const double version = HostVersion();
  return version >= kFirstHostWithModules && version < kFirstHostWithoutModules;
}

ModuleDefinition* CurrentModule() noexcept { return current_module; }

ModuleDefinition* NewModuleRecord() noexcept {
  current_module = nullptr;
  if (!HostOffersPluginRegisterModule()) return nullptr;
  auto* record = AllocZeroedAs<ModuleDefinition>(sizeof(ModuleDefinition));
  if (record == nullptr) LogMessage(kModuleAllocationWarning);
  return record;
}

bool FillAndRegisterModule(ScopedModuleRecord& module, const char* name, MethodDefinition* methods,
                           HostWord count) noexcept {
  // A module without a name would be handed to the host; treat it as the allocation failure it is.
  ScopedTextCopy own_name(DuplicateText(name));
  if (!own_name) {
    LogMessage(kModuleAllocationWarning);
    return false;
  }
  ModuleDefinition& record = *module.get();
  record.name = own_name.Release();
  record.methods = {methods, count};
  record.properties = {&DebuggingProperty, 1};
  record.flags = kDefaultModuleFlags;
  CompleteModule(record);
  current_module = module.Release();
  PluginRegisterModule(current_module);
  return true;
}

void FinalizeAndRegisterModule(ModuleDefinition* record) noexcept {
  CompleteModule(*record);
  PluginRegisterModule(record);
}

void RegisterGlobalMethods(MethodDefinition* methods, HostWord count) noexcept {
  AdaptEachMemberFlags(methods, count);
  if (!HostVersionUsesModules()) {
    for (HostWord i = 0; methods != nullptr && i < count; ++i) PluginRegisterMethod(&methods[i]);
    return;
  }

  char name[kModuleNameBytes];
  std::memset(name, 0, sizeof name);
  std::snprintf(name, sizeof name, "%s%s", PluginIdentity(), "GlobalsKVX");

  ScopedModuleRecord module(NewModuleRecord());
  if (!module) return;
  ScopedZeroed<MethodDefinition> array(
      AllocZeroedAs<MethodDefinition>(static_cast<int64_t>(count * sizeof(MethodDefinition))));
  if (!array) {
    LogMessage(kMethodAllocationWarning);
    return;
  }
  MethodDefinition* entries = array.get();
  for (HostWord i = 0; i < count; ++i) {
    entries[i] = methods[i];  // the declaration text is shared, not duplicated
    entries[i].flags |= kGeneratedMethodScope;
  }
  if (FillAndRegisterModule(module, name, entries, count)) (void)array.Release();
}

}  // namespace qel
