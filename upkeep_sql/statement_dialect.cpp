/*
 * Reduces a driver code and the ODBCDB kind to one dialect. A native code keeps its server. An
 * ODBC kind keeps its server only when isOdbcDialect holds, and otherwise becomes Generic.
 */
#include "upkeep_sql/statement_dialect.h"

#include "upkeep/server_kind.h"
#include "upkeep_sql/dialect_rules.h"

namespace upkeep_sql {

files::SqlBackend statementDialect(std::string_view code) {
  const upkeep::ServerKind kind = upkeep::serverKind(code, ODBCDB());
  return !kind.odbc || kind.isOdbcDialect() ? kind.server : files::SqlBackend::Generic;
}

}  // namespace upkeep_sql
