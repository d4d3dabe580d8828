#include "platform/files/sql_connection_handoff.h"

#include <string>

namespace files {
namespace {

struct KeptConnection {
  int handOffs = 0;
  Driver driver = Driver::Odbc;
  std::string owner;
  std::unique_ptr<SqlConnection> connection;
};

KeptConnection& kept() {
  thread_local KeptConnection slot;
  return slot;
}

}  // namespace

SqlConnectionHandOff::SqlConnectionHandOff() { ++kept().handOffs; }

SqlConnectionHandOff::~SqlConnectionHandOff() {
  if (--kept().handOffs == 0) kept().connection.reset();
}

bool engineAtWork() { return kept().handOffs > 0; }

bool connectionLost(std::string_view state) { return state.starts_with("08"); }

void keepSqlConnection(Driver driver, std::string_view owner,
                       std::unique_ptr<SqlConnection> connection) {
  KeptConnection& slot = kept();
  if (slot.handOffs == 0 || connection == nullptr) return;
  // A connection the server or the network dropped (SQLSTATE class 08) would fail the next
  // open, where a new one may well succeed.
  if (connectionLost(connection->lastError().state)) return;
  slot.driver = driver;
  slot.owner = owner;
  slot.connection = std::move(connection);
}

std::unique_ptr<SqlConnection> takeKeptSqlConnection(Driver driver, std::string_view owner) {
  KeptConnection& slot = kept();
  if (slot.connection == nullptr || slot.driver != driver || slot.owner != owner) return nullptr;
  std::unique_ptr<SqlConnection> connection = std::move(slot.connection);
  // The server may have ended the session while it was kept (a restart, a kill, a time limit
  // on idle sessions): asked first, so that a new connection serves the open this one would
  // fail, and no statement is ever sent twice.
  if (!connection->alive()) return nullptr;
  return connection;
}

}  // namespace files
