// The one map from the engine's names for a SQL server to the server.
#include "upkeep/server_kind.h"

#include <gtest/gtest.h>

namespace upkeep {
namespace {

using files::SqlBackend;

// Each row pairs an engine code and a kind text with the server, ODBC flag, MySQL 2 driver flag
// and dialect flag that serverKind should give. The rows expect the kind text to count only under
// "ODB": an "MSS" with kind "POSTGRES" is still SQL Server. Case and a trailing blank do not
// matter ("ora", "myodbc 3", "Postgres "), and an unknown code or kind gives Generic.
TEST(ServerKindTest, EachCodeAndOdbcKindNamesItsServer) {
  const struct {
    const char* code;
    const char* kind;
    SqlBackend server;
    bool odbc;
    bool mySqlDriver2;
    bool odbcDialect;
  } cases[] = {
      {"MSS", "POSTGRES", SqlBackend::SqlServer, false, false, false},
      {"ora", "", SqlBackend::Oracle, false, false, false},
      {"ASA", "", SqlBackend::SqlAnywhere, false, false, false},
      {"ODB", "Postgres ", SqlBackend::PostgreSQL, true, false, true},
      {"ODB", "MYODBC 2", SqlBackend::MySql, true, true, true},
      {"ODB", "myodbc 3", SqlBackend::MySql, true, false, true},
      {"ODB", "FIREBIRD", SqlBackend::Firebird, true, false, true},
      {"ODB", "MSSQL", SqlBackend::SqlServer, true, false, false},
      {"ODB", "ORACLE", SqlBackend::Oracle, true, false, false},
      {"ODB", "ASA", SqlBackend::SqlAnywhere, true, false, false},
      {"ODB", "DB2", SqlBackend::Generic, true, false, false},
      {"VKF", "POSTGRES", SqlBackend::Generic, false, false, false},
  };
  for (const auto& c : cases) {
    // Tags any failure with the row's code and kind, since the loop's expectations alone would not
    // say which row failed.
    SCOPED_TRACE(std::string(c.code) + " " + c.kind);
    const ServerKind kind = serverKind(c.code, c.kind);
    EXPECT_EQ(kind.server, c.server);
    EXPECT_EQ(kind.odbc, c.odbc);
    EXPECT_EQ(kind.mySqlDriver2, c.mySqlDriver2);
    // Only the ODBC PostgreSQL, MySQL and Firebird rows expect the ODBC dialect; ODBC SQL Server,
    // Oracle, SQL Anywhere and DB2 do not.
    EXPECT_EQ(kind.isOdbcDialect(), c.odbcDialect);
  }
}

}  // namespace
}  // namespace upkeep
