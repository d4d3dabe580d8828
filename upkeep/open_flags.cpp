/*
 * Keeps the one process-wide OpenFlags value, hands it out by reference, and restores its defaults
 * on reset.
 */
#include "upkeep/open_flags.h"

#include <algorithm>

#include "platform/runtime/text.h"

namespace upkeep {
namespace {

OpenFlags flags;

}  // namespace

OpenFlags& openFlags() { return flags; }

void resetOpenFlags() { flags = OpenFlags{}; }

std::string managedTableKey(std::string_view name) {
  return runtime::CLIP(runtime::SUB(name, 1, 50));
}

void forgetManagedTable(std::string_view name) {
  std::vector<std::string>& managed = flags.MFQ;
  // Erase-remove drops every entry equal to the key, duplicates included; when the key is absent,
  // MFQ is left unchanged.
  managed.erase(std::remove(managed.begin(), managed.end(), managedTableKey(name)), managed.end());
}

}  // namespace upkeep
