/*
 * Builds the error text shown to a user from the runtime's error text, adding the folder-in-place
 * text, and the path when given, only when the file error is that text.
 */
#include "classlib/error_text.h"

#include "platform/files/driver_error.h"
#include "platform/runtime/error_state.h"

namespace classlib {

std::string errorTextToShow(std::string_view path) {
  std::string text = runtime::ERROR();
  if (runtime::FILEERROR() == files::kFolderInPlaceText) {
    text += ": ";
    text += files::kFolderInPlaceText;
    if (!path.empty()) {
      text += ' ';
      text += path;
    }
  }
  return text;
}

}  // namespace classlib
