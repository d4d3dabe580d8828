#include "platform/files/sql_column_name.h"

#include "platform/runtime/case_fold.h"

namespace files {
namespace {

bool isNameCharacter(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
}

// The place of the separator in front of the first option of `name`, searched in the order
// READONLY, BINARY, CHECKFORNULL; npos when it has none. The separator is the character before
// the word, blanks aside; a word that starts the name or follows a letter, digit or "_" is part
// of the name.
std::size_t optionSeparator(std::string_view name, bool& binary) {
  const std::string upper = runtime::foldCase(name);
  for (const std::string_view option : {"READONLY", "BINARY", "CHECKFORNULL"}) {
    for (std::size_t at = upper.find(option); at != std::string::npos;
         at = upper.find(option, at + 1)) {
      std::size_t before = at;
      while (before > 0 && upper[before - 1] == ' ') --before;
      if (before == 0 || isNameCharacter(upper[before - 1])) continue;
      binary = option == "BINARY";
      return before - 1;
    }
  }
  return std::string_view::npos;
}

// The column external name `name` (blanks already dealt with) or, when it is empty, `label`
// gives.
SqlColumnName columnNamed(const std::string& name, std::string_view label) {
  if (name.empty()) {
    const std::size_t colon = label.find(':');
    std::string_view bare = colon == std::string_view::npos ? label : label.substr(colon + 1);
    while (!bare.empty() && bare.back() == ' ') bare.remove_suffix(1);
    return {std::string(bare)};
  }
  SqlColumnName column;
  if (name.front() == '"') {
    const std::size_t last = name.rfind('"');
    column.name = last > 0 ? name.substr(1, last - 1) : name.substr(1);
    optionSeparator(std::string_view(name).substr(last == 0 ? name.size() : last), column.binary);
    return column;
  }
  column.name = name.substr(0, optionSeparator(name, column.binary));
  while (!column.name.empty() && column.name.back() == ' ') column.name.pop_back();
  return column;
}

}  // namespace

std::string externalNameWithoutBlanks(std::string_view declared) {
  std::string name;
  bool quoted = false;
  for (const char c : declared) {
    if (c == '"') quoted = !quoted;
    if (c != ' ' || quoted) name += c;
  }
  return name;
}

SqlColumnName fieldColumnName(std::string_view external, std::string_view label) {
  return columnNamed(externalNameWithoutBlanks(external), label);
}

SqlColumnName memoColumnName(std::string_view external, std::string_view label) {
  while (!external.empty() && external.front() == ' ') external.remove_prefix(1);
  while (!external.empty() && external.back() == ' ') external.remove_suffix(1);
  return columnNamed(std::string(external), label);
}

}  // namespace files
