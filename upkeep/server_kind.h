// The one map from the engine's names for a SQL server to the server: the driver code of a SQL
// FILE ("MSS", "ORA", "ASA", "ODB") and, behind "ODB", the ODBC backend kind the program
// registered ("POSTGRES", "MYODBC 2", "MYODBC 3", "FIREBIRD", "MSSQL", "ORACLE", "ASA"), each in
// any case with trailing blanks ignored. Every rule of the engine and its SQL backends that
// depends on the server asks it rather than comparing those texts.
#pragma once

#include <string_view>

#include "platform/files/sql_quoting.h"

namespace upkeep {

struct ServerKind {
  // The server; Generic for an ODBC kind the engine does not know, or a code of no SQL driver.
  files::SqlBackend server = files::SqlBackend::Generic;
  bool odbc = false;          // reached through the ODBC driver code "ODB"
  bool mySqlDriver2 = false;  // the kind "MYODBC 2": the MySQL ODBC driver before version 3

  bool is(files::SqlBackend backend) const { return server == backend; }
  // Whether the server is one of the ODBC kinds MySQL, Firebird and PostgreSQL, whose statements
  // the backends write in their own dialect when reached through "ODB".
  bool isOdbcDialect() const {
    return odbc && (server == files::SqlBackend::MySql || server == files::SqlBackend::Firebird ||
                    server == files::SqlBackend::PostgreSQL);
  }
};

// The server of driver code `code` (`odbcKind` read only for "ODB").
ServerKind serverKind(std::string_view code, std::string_view odbcKind);

// The server behind the ODBC driver code "ODB" registered with kind `odbcKind`.
ServerKind odbcServerKind(std::string_view odbcKind);

}  // namespace upkeep
