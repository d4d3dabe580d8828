/*
 * Gathers the INSERTs of a conversion into multi-row statements, or hands each one to the
 * SendAlone callback, and sends them as the SQL statement property of the backend FILE. add()
 * decides for each record whether the gathered rows must go first, and flush() sends them as one
 * multi-row INSERT or falls back to sendAlone_ for each row. The lost-connection state that
 * noteLoss() records is shared by add(), flush() and send(), and it stops all further sending.
 */
#include "upkeep/sql_insert_batch.h"

#include <utility>

#include "platform/files/file_property.h"
#include "platform/files/sql_connection_handoff.h"
#include "platform/files/sql_driver.h"
#include "platform/runtime/error_state.h"

namespace upkeep {

SqlInsertBatch::SqlInsertBatch(files::FileDeclaration& backend, std::string quotedTable,
                               bool manyRows, SendAlone sendAlone)
    : backend_(backend),
      table_(std::move(quotedTable)),
      manyRows_(manyRows),
      sendAlone_(std::move(sendAlone)) {}

std::string SqlInsertBatch::statement(std::string_view names, std::string_view values) const {
  std::string text;
  text.reserve(table_.size() + names.size() + values.size() + 24);
  return text.append("INSERT INTO ")
      .append(table_)
      .append(" (")
      .append(names)
      .append(") VALUES (")
      .append(values)
      .append(")");
}

void SqlInsertBatch::add(std::string_view names, std::string_view values) {
  // Returning the void result of sendAlone_ ends add() here, so nothing is gathered.
  if (!manyRows_) return sendAlone_(statement(names, values));
  // The gathered rows are sent first when the column list changes, when 500 rows are already held,
  // or when the new values would pass kMostBytes. bytes_ counts each row with its two parentheses.
  if (!rows_.empty() &&
      (names != names_ || rows_.size() >= kMostRows || bytes_ + values.size() > kMostBytes))
    written_ += flush();
  if (rows_.empty()) names_ = names;
  rows_.push_back("(" + std::string(values) + ")");
  bytes_ += rows_.back().size();
}

std::int64_t SqlInsertBatch::flush() {
  std::int64_t written = std::exchange(written_, 0);
  if (!rows_.empty() && !ended()) {
    const std::string head = "INSERT INTO " + table_ + " (" + names_ + ")";
    // A single row takes the per-row path. noteLoss answers the send's error, so zero means the
    // multi-row INSERT was taken.
    if (rows_.size() > 1 && noteLoss(files::sendSqlRows(backend_, head, rows_)) == 0) {
      written += static_cast<std::int64_t>(rows_.size());
    } else {
      // One record alone, or a refused INSERT: each record as its own INSERT, as it is
      // reported; none once the connection is lost.
      for (const std::string& row : rows_) {
        if (ended()) break;
        sendAlone_(head + " VALUES " + row);
      }
    }
  }
  // Rows are dropped even when nothing was sent because the connection was lost.
  rows_.clear();
  bytes_ = 0;
  return written;
}

int SqlInsertBatch::send(const std::string& statement) {
  if (ended()) {
    runtime::setFileError(runtime::FileSystemErr, lostState_, lostText_);
    return runtime::FileSystemErr;
  }
  files::setProperty(backend_, files::PropSqlStatement, statement);
  return noteLoss(runtime::ERRORCODE());
}

int SqlInsertBatch::noteLoss(int error) {
  // Only a failure whose file error code says the connection is lost ends the sending. Other
  // errors pass through unrecorded.
  if (error != 0 && files::connectionLost(runtime::FILEERRORCODE())) {
    lostState_ = runtime::FILEERRORCODE();
    lostText_ = runtime::FILEERROR();
  }
  return error;
}

}  // namespace upkeep
