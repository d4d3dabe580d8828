// Sessions on the live test servers: the number of a connection's own session, and the end of
// a session from another connection, as a kill or a restart on the server ends it.
#pragma once

#include <chrono>
#include <string>
#include <thread>

#include "platform/files/sql_connection.h"

namespace files::test {

// The first column of the first answer row of `query` on `connection`; empty when none.
inline std::string firstValue(SqlConnection& connection, const std::string& query) {
  SqlRow row;
  if (!connection.execute(query, {}) || !connection.fetch(row) || row.empty()) return {};
  std::string value = row[0].value.value_or("");
  while (connection.fetch(row)) {
  }
  return value;
}

// The number of the session of `connection` on its server; empty when it cannot be read.
inline std::string sessionNumber(SqlConnection& connection) {
  switch (connection.backend()) {
    case SqlBackend::PostgreSQL: return firstValue(connection, "SELECT pg_backend_pid()");
    case SqlBackend::MySql: return firstValue(connection, "SELECT CONNECTION_ID()");
    default: return firstValue(connection, "SELECT CURRENT_CONNECTION FROM RDB$DATABASE");
  }
}

// Ends the session `number` from the connection `other` and waits until the server lists it no
// more; false when it is still listed after ten seconds.
inline bool endSession(SqlConnection& other, const std::string& number) {
  std::string end;
  std::string listed;
  switch (other.backend()) {
    case SqlBackend::PostgreSQL:
      end = "SELECT pg_terminate_backend(" + number + ")";
      listed = "SELECT count(*) FROM pg_stat_activity WHERE pid = " + number;
      break;
    case SqlBackend::MySql:
      end = "KILL " + number;
      listed = "SELECT COUNT(*) FROM information_schema.PROCESSLIST WHERE ID = " + number;
      break;
    default:
      end = "DELETE FROM MON$ATTACHMENTS WHERE MON$ATTACHMENT_ID = " + number;
      listed = "SELECT COUNT(*) FROM MON$ATTACHMENTS WHERE MON$ATTACHMENT_ID = " + number;
  }
  if (!other.execute(end, {})) return false;
  for (int tries = 0; tries < 500; ++tries) {
    if (firstValue(other, listed) == "0") return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return false;
}

}  // namespace files::test
