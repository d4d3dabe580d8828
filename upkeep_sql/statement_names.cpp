/*
 * Turns the quoting helpers' optional answers into plain statement text, using fixed empty
 * fallbacks when the helper gives nothing: "" for names and '' for text. bareName decides by
 * dialect whether a name is written bare or quoted.
 */
#include "upkeep_sql/statement_names.h"

#include "upkeep_sql/sql_quote.h"
#include "upkeep_sql/statement_dialect.h"

namespace upkeep_sql {

std::string quotedName(std::string_view code, std::string_view name) {
  if (auto quoted = QuotedName(code, name)) return *quoted;
  return "\"\"";
}

std::string bareName(std::string_view code, std::string_view name) {
  const files::SqlBackend backend = statementDialect(code);
  // Generic, Oracle, Firebird and PostgreSQL leave a plain identifier unquoted. For example,
  // CUSTNO stays bare while "Cust No" is quoted.
  const bool quotingKeepsMeaning = backend == files::SqlBackend::SqlServer ||
                                   backend == files::SqlBackend::SqlAnywhere ||
                                   backend == files::SqlBackend::MySql;
  return !quotingKeepsMeaning && files::isPlainIdentifier(name) ? std::string(name)
                                                                : quotedName(code, name);
}

std::string quotedLiteral(std::string_view code, std::string_view text) {
  if (auto quoted = QuotedText(code, text)) return *quoted;
  return "''";
}

}  // namespace upkeep_sql
