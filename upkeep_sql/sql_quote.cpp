/*
 * Resolves the driver code to its dialect with statementDialect and passes the name or text to the
 * platform quoting helper for that dialect, returning its optional answer as it is.
 */
#include "upkeep_sql/sql_quote.h"

#include "upkeep_sql/statement_dialect.h"

namespace upkeep_sql {

std::optional<std::string> QuotedName(std::string_view code, std::string_view name) {
  return files::quoteIdentifier(statementDialect(code), name);
}

std::optional<std::string> QuotedText(std::string_view code, std::string_view text) {
  return files::quoteLiteral(statementDialect(code), text);
}

}  // namespace upkeep_sql
