/*
 * Classifies control types for focus and editing, reads the shortcut letter an ampersand marks in
 * a control's text and that text without its marks, and keeps the control's alert keys in slots
 * from 1 up, slot 0 unused.
 */
#include "platform/window/control.h"

#include <algorithm>
#include <cctype>

namespace window {

bool isFocusableType(ControlType type) {
  switch (type) {
    case ControlType::Entry:
    case ControlType::Button:
    case ControlType::Check:
    case ControlType::Radio:
    case ControlType::List:
    case ControlType::Spin:
    case ControlType::Text:
    case ControlType::Drop:
    case ControlType::Combo: return true;
    default: return false;
  }
}

bool isEditableType(ControlType type) {
  return type == ControlType::Entry || type == ControlType::Spin || type == ControlType::Text ||
         type == ControlType::Combo;
}

char Control::accelerator() const {
  // A doubled ampersand is a literal one and is skipped; the first single one gives the next
  // character in upper case, so "Sa&ve" answers 'V'; a final ampersand marks nothing.
  for (std::size_t i = 0; i + 1 < text.size(); ++i) {
    if (text[i] != '&') continue;
    if (text[i + 1] == '&') {
      ++i;
      continue;
    }
    return static_cast<char>(std::toupper(static_cast<unsigned char>(text[i + 1])));
  }
  return 0;
}

std::string Control::plainText() const {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '&' && i + 1 < text.size()) ++i;
    out += text[i];
  }
  return out;
}

bool Control::isAlerted(int key) const {
  return key != 0 && std::find(alrt.begin() + 1, alrt.end(), key) != alrt.end();
}

int Control::addAlert(int key) {
  // Answers the slot already holding `key`, else fills the first empty (0) slot met; 0 when every
  // slot from 1 on holds another key.
  for (int slot = 1; slot < static_cast<int>(alrt.size()); ++slot) {
    if (alrt[slot] == key) return slot;
    if (alrt[slot] == 0) {
      alrt[slot] = key;
      return slot;
    }
  }
  return 0;
}

}  // namespace window
