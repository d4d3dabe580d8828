#include "upkeep_sql/structure_queues.h"

#include <algorithm>

#include "platform/files/sql_column_name.h"
#include "platform/runtime/text.h"

namespace upkeep_sql {

DeclaredStructure& declaredStructure() {
  thread_local DeclaredStructure structure;
  return structure;
}

LiveStructure& liveStructure() {
  static LiveStructure structure;
  return structure;
}

namespace {

// The length of the quoted name that `text` begins with (a doubled quote inside it stands for
// one); 0 when it does not begin with a whole one.
std::size_t quotedLength(std::string_view text) {
  if (text.empty() || text.front() != '"') return 0;
  for (std::size_t at = 1; at < text.size(); ++at) {
    if (text[at] != '"') continue;
    if (at + 1 < text.size() && text[at + 1] == '"') {
      ++at;
      continue;
    }
    return at + 1 == text.size() || text[at + 1] == ' ' ? at + 1 : 0;
  }
  return 0;
}

// Whether `text` begins with the name `column`, letter case aside, followed by a blank or the end.
bool beginsWithColumn(std::string_view text, std::string_view column) {
  return !column.empty() && text.size() >= column.size() &&
         (text.size() == column.size() || text[column.size()] == ' ') &&
         runtime::UPPER(text.substr(0, column.size())) == runtime::UPPER(column);
}

}  // namespace

std::vector<std::string> KeyFieldNames(std::string_view fields,
                                       const std::vector<std::string>& columns) {
  std::vector<std::string> names;
  std::size_t start = fields.find_first_not_of(' ');
  while (start != std::string_view::npos) {
    const std::string_view rest = fields.substr(start);
    std::size_t length = std::min(rest.find(' '), rest.size());
    if (const std::size_t quoted = quotedLength(rest); quoted != 0) {
      length = quoted;
    } else if (std::none_of(columns.begin(), columns.end(), [&](const std::string& column) {
                 return column.size() == length && beginsWithColumn(rest, column);
               })) {
      // A word that names no column begins a longer name, if one stands here.
      for (const std::string& column : columns) {
        if (column.size() > length && beginsWithColumn(rest, column)) length = column.size();
      }
    }
    names.emplace_back(rest.substr(0, length));
    start = fields.find_first_not_of(' ', start + length);
  }
  return names;
}

std::vector<std::string> DeclaredColumnNames() {
  std::vector<std::string> names;
  for (const FdqEntry& field : declaredStructure().FDQ.entries)
    names.push_back(files::fieldColumnName(field.EXTERNAL, field.NAME).name);
  return names;
}

std::vector<std::string> LiveColumnNames() {
  std::vector<std::string> names;
  for (const SfdqEntry& column : liveStructure().SFDQ.entries) names.push_back(column.NAME);
  return names;
}

}  // namespace upkeep_sql
