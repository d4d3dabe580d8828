/*
 * Keeps one process-wide test hook and asks it before an upgrade step, saving the calling thread's
 * error state first and clearing it, so the hook starts from no error.
 */
#include "upkeep/upgrade_faults.h"

#include <string>

#include "platform/runtime/error_state.h"

namespace upkeep {
namespace {

UpgradeStepHook& installed() {
  static UpgradeStepHook hook;
  return hook;
}

}  // namespace

void setUpgradeStepHook(UpgradeStepHook hook) { installed() = std::move(hook); }

int upgradeStepFault(UpgradeStep step) {
  if (!installed()) return 0;
  const int code = runtime::ERRORCODE();
  const std::string driverCode = runtime::FILEERRORCODE();
  const std::string driverText = runtime::FILEERROR();
  runtime::clearError();
  const int error = installed()(step);
  if (error == 0) {
    // The hook let the step run: the saved error and driver text come back as they were.
    runtime::setFileError(code, driverCode, driverText);
  } else if (runtime::ERRORCODE() != error) {
    // Only when the hook did not set this code itself, so driver text it set is kept.
    runtime::setError(error);
  }
  return error;
}

}  // namespace upkeep
