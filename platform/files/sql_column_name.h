// The name of the SQL column that keeps a field or a memo: the one rule shared by the table
// driver (its CREATE and its statements), the engine's table manager and its conversion into a
// SQL table, so that each finds the column the others made.
#pragma once

#include <string>
#include <string_view>

namespace files {

// A declared external name as the engine keeps it: the blanks outside double quotes dropped
// (" Full Name |READONLY" becomes "FullName|READONLY", "\"Full Name\"" stays).
std::string externalNameWithoutBlanks(std::string_view declared);

// The column of a field or memo, in the case it is written in.
struct SqlColumnName {
  std::string name;
  bool binary = false;  // the external name asks for a binary column (the option BINARY)
};

// The column of the field with the declared external name `external` and the label `label`
// ("PRE:Name"). The external name first loses its blanks outside double quotes; then
// - one that begins with a double quote names the text up to its last double quote;
// - one that carries an option after a separator character ("Name|READONLY", "Name|BINARY",
//   "Name|CHECKFORNULL", any case) names the text before the separator;
// - any other names itself.
// Without an external name the column is the label without its prefix.
SqlColumnName fieldColumnName(std::string_view external, std::string_view label);

// The column of a memo or blob: as for a field, but an external name keeps its blanks inside
// (those around the name and before an option go), as memo columns always have.
SqlColumnName memoColumnName(std::string_view external, std::string_view label);

}  // namespace files
