// The dialect the statement builders write for a driver code, from the one map of the engine's
// server names (upkeep/server_kind.h).
#pragma once

#include <string_view>

#include "platform/files/sql_quoting.h"

namespace upkeep_sql {

// The dialect of driver code `code` ("MSS", "ORA", "ASA", "ODB") with the ODBCDB kind in use:
// the server's own for the native codes and for MySQL, Firebird and PostgreSQL behind "ODB";
// standard SQL (Generic) for the other ODBC kinds, which SetOwnerAndZone hands to their native
// code, and for a code of no SQL driver.
files::SqlBackend statementDialect(std::string_view code);

}  // namespace upkeep_sql
