/*
 * Turns a connection's owner string into the zone its tables are recorded under, and for MySQL
 * splits the owner into its comma-separated parts. ownerZone picks the rule by the server kind of
 * `code` and `kind`. ODBC owners are read from DATABASE= (DBNAME= for Firebird), native owners by
 * comma position. The driver code is rewritten for ODBC SQL Server, Oracle and SQL Anywhere.
 * SplitMySQLOwner writes into the shared mySqlOwnerParts record.
 */
#include "upkeep_sql/owner_and_zone.h"

#include "platform/runtime/text.h"
#include "upkeep/server_kind.h"
#include "upkeep_sql/mysql_structure.h"

namespace upkeep_sql {
namespace {

// The text after `keyword` up to the next semicolon, or nothing when `keyword` is absent.
bool valueAfter(const std::string& owner, std::string_view keyword, std::string& value) {
  // For "DATABASE=sales;UID=x" the value is "sales"; with no semicolon after it, find yields npos
  // and substr takes the rest of the text.
  const std::size_t at = owner.find(keyword);
  if (at == std::string::npos) return false;
  const std::size_t start = at + keyword.size();
  value = owner.substr(start, owner.find(';', start) - start);
  return true;
}

// With no comma the whole owner is returned.
std::string beforeFirstComma(const std::string& owner) { return owner.substr(0, owner.find(',')); }

// DATABASE= up to the next semicolon; else the text before the first comma; else "NULL": a
// connection that names no database is in every zone, as the system table's zone reads it.
std::string databaseZone(const std::string& owner) {
  std::string zone;
  if (valueAfter(owner, "DATABASE=", zone)) return zone;
  return owner.find(',') == std::string::npos ? "NULL" : beforeFirstComma(owner);
}

}  // namespace

OwnerZone ownerZone(std::string_view code, std::string_view kind, std::string_view owner) {
  using files::SqlBackend;
  const std::string text = runtime::CLIP(owner);
  const upkeep::ServerKind server = upkeep::serverKind(code, kind);
  OwnerZone zone{.code = runtime::UPPER(runtime::CLIP(code))};
  switch (server.server) {
    case SqlBackend::SqlServer:
      if (server.odbc) {
        zone.TableZone = databaseZone(text);
        zone.code = "MSS";
        break;
      }
      // A native owner reads as server, then database: "srv,db,dbo" gives linked server "srv" and
      // zone "db", and with no comma both are the whole text.
      zone.LinkedServerName = beforeFirstComma(text);
      if (const std::size_t first = text.find(','); first == std::string::npos) {
        zone.TableZone = text;
      } else {
        const std::size_t second = text.find(',', first + 1);
        zone.TableZone =
            text.substr(first + 1, second == std::string::npos ? second : second - first - 1);
      }
      break;
    case SqlBackend::Oracle:
      zone.TableZone = "NULL";
      if (server.odbc) zone.code = "ORA";
      break;
    case SqlBackend::SqlAnywhere:
      if (!server.odbc) {
        zone.TableZone = beforeFirstComma(text);
        break;
      }
      zone.changesServer = false;
      zone.TableZone = databaseZone(text);
      zone.code = "ASA";
      break;
    case SqlBackend::MySql:
      zone.changesServer = false;
      zone.TableZone = "NULL";
      break;
    case SqlBackend::Firebird:
      // Same fallbacks as databaseZone (text before the first comma, then "NULL"), keyed on
      // DBNAME= instead of DATABASE=.
      if (!valueAfter(text, "DBNAME=", zone.TableZone))
        zone.TableZone = text.find(',') != std::string::npos ? beforeFirstComma(text) : "NULL";
      break;
    case SqlBackend::PostgreSQL:
      zone.changesServer = false;
      zone.TableZone = databaseZone(text);
      break;
    // Any other server kind changes neither server nor zone.
    default:
      zone.changesServer = false;
      zone.changesZone = false;
      break;
  }
  return zone;
}

void SplitMySQLOwner(std::string_view owner) {
  const std::string text(owner);
  MySqlOwnerParts& parts = mySqlOwnerParts();
  const std::size_t first = text.find(',');
  // No comma: the whole owner is part 1 and parts 2 and 3 are cleared.
  if (first == std::string::npos) {
    parts = {text, {}, {}};
    return;
  }
  // A leading comma leaves all three parts as they were; "a,,c" sets only part 1.
  if (first == 0) return;
  parts.MySQLOwnerPart1 = text.substr(0, first);
  const std::size_t second = text.find(',', first + 1);
  if (second == first + 1) return;
  if (second == std::string::npos) {
    parts.MySQLOwnerPart3.clear();
    parts.MySQLOwnerPart2 = runtime::CLIP(text.substr(first + 1));
    return;
  }
  parts.MySQLOwnerPart2 = text.substr(first + 1, second - first - 1);
  // For "host,db,user" the parts are host, db and user; the last part, and part 2 when it runs to
  // the end, pass through CLIP.
  parts.MySQLOwnerPart3 = runtime::CLIP(text.substr(second + 1));
}

}  // namespace upkeep_sql
