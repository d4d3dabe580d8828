/*
 * Maps a driver code, and behind "ODB" an ODBC kind, to a ServerKind. Both texts are clipped and
 * upper-cased before exact comparison.
 */
#include "upkeep/server_kind.h"

#include "platform/runtime/text.h"

namespace upkeep {

ServerKind serverKind(std::string_view code, std::string_view odbcKind) {
  using files::SqlBackend;
  const std::string upper = runtime::UPPER(runtime::CLIP(code));
  if (upper == "MSS") return {SqlBackend::SqlServer};
  if (upper == "ORA") return {SqlBackend::Oracle};
  if (upper == "ASA") return {SqlBackend::SqlAnywhere};
  // Any code other than MSS, ORA, ASA and ODB yields the default ServerKind: Generic, with odbc
  // unset.
  if (upper != "ODB") return {};
  const std::string kind = runtime::UPPER(runtime::CLIP(odbcKind));
  // Only "MYODBC 2" sets mySqlDriver2. An unrecognised ODBC kind falls through to Generic with
  // odbc set.
  if (kind == "MYODBC 2") return {SqlBackend::MySql, true, true};
  if (kind == "MYODBC 3") return {SqlBackend::MySql, true};
  if (kind == "FIREBIRD") return {SqlBackend::Firebird, true};
  if (kind == "POSTGRES") return {SqlBackend::PostgreSQL, true};
  if (kind == "MSSQL") return {SqlBackend::SqlServer, true};
  if (kind == "ORACLE") return {SqlBackend::Oracle, true};
  if (kind == "ASA") return {SqlBackend::SqlAnywhere, true};
  return {SqlBackend::Generic, true};
}

ServerKind odbcServerKind(std::string_view odbcKind) { return serverKind("ODB", odbcKind); }

}  // namespace upkeep
