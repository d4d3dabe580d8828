// While a conversion runs on a thread, the SQL connection of a file that closed (or whose open
// failed) is kept and handed to the next open of the same driver and owner on that thread,
// instead of a new connection for each of the conversion's opens. Only a connection whose
// session is still as it was connected is kept: in autocommit, no transaction open, and with
// no statement of the program's own run on it. A kept connection belongs to no file, so a
// statement never runs inside another file's transaction.
#pragma once

#include <memory>
#include <string_view>

#include "platform/files/file_declaration.h"
#include "platform/files/sql_connection.h"

namespace files {

// Connections are kept while one of these lives on the thread; the last one to end closes
// the connection still kept. The engine makes one for the time it works on the thread (its
// open of a file, the SQL part of a registration), so that a statement sent meanwhile is the
// engine's own.
class SqlConnectionHandOff {
 public:
  SqlConnectionHandOff();
  ~SqlConnectionHandOff();
  SqlConnectionHandOff(const SqlConnectionHandOff&) = delete;
  SqlConnectionHandOff& operator=(const SqlConnectionHandOff&) = delete;
};

// Whether a statement sent on this thread now is the engine's own: a hand-off runs here. One
// sent while none runs is the program's.
bool engineAtWork();

// Whether a failure with the SQLSTATE `state` says the connection is lost: the server or the
// network dropped it (class 08), so that nothing more can be sent over it.
bool connectionLost(std::string_view state);

// Keeps `connection` for the next open of `driver` and `owner` on this thread when a hand-off
// is running and the connection was never lost (no SQLSTATE of class 08); else it is closed.
void keepSqlConnection(Driver driver, std::string_view owner,
                       std::unique_ptr<SqlConnection> connection);

// The kept connection of `driver` and `owner`, taken from the keeping; null when there is none,
// or when the server no longer answers on it (it is then closed).
std::unique_ptr<SqlConnection> takeKeptSqlConnection(Driver driver, std::string_view owner);

}  // namespace files
