// The INSERTs of a conversion into a SQL table, sent through the backend FILE inside the
// conversion's transaction, each naming the table as the table's own statements do (quoted).
//
// Where the server takes several rows in one INSERT, the records are gathered and sent as
// multi-row INSERTs, so that the conversion does not wait for the server once per record.
// Records go together while their column lists are the same, up to kMostRows records or
// kMostBytes of values. When the server refuses a multi-row INSERT (none of its rows is then in
// the table), each of its records is sent again on its own, so that every refused record is
// reported as the INSERT of that record alone.
//
// A failure that says the connection is lost (a class 08 SQLSTATE) ends the sending: nothing
// more is sent, not even the records of a refused multi-row INSERT one by one, and the
// conversion is to end as a failure.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/files/file_declaration.h"

namespace upkeep {

class SqlInsertBatch {
 public:
  static constexpr std::size_t kMostRows = 500;
  static constexpr std::size_t kMostBytes = 512 * 1024;

  // Sends the INSERT of one record alone (through send()), reports and counts it, as a
  // conversion does for every record when nothing is gathered.
  using SendAlone = std::function<void(const std::string& statement)>;

  // The INSERTs into the table `quotedTable` (as the server's statements write it), sent
  // through the SQL FILE `backend`; gathered when `manyRows` (the server takes several rows in
  // one INSERT).
  SqlInsertBatch(files::FileDeclaration& backend, std::string quotedTable, bool manyRows,
                 SendAlone sendAlone);

  // The INSERT of one record whose column list is `names` and value list `values`.
  std::string statement(std::string_view names, std::string_view values) const;

  // Takes the record whose column list is `names` and value list `values`: gathers it where
  // the server takes many rows, sending the records gathered before first when it cannot go
  // with them; elsewhere hands its INSERT to SendAlone at once.
  void add(std::string_view names, std::string_view values);
  // Sends the records gathered. Answers how many the multi-row INSERTs wrote (those sent alone
  // after a refusal are counted by SendAlone).
  std::int64_t flush();
  // Sends `statement` alone, as the SQL statement of the backend FILE. Answers 0 or the error
  // (set).
  int send(const std::string& statement);

  // Whether the sending ended: the connection was lost. The error state of that failure is
  // kept in lostState() and lostText().
  bool ended() const { return !lostState_.empty(); }
  const std::string& lostState() const { return lostState_; }
  const std::string& lostText() const { return lostText_; }
  // The records gathered and not yet sent.
  std::size_t pending() const { return rows_.size(); }

 private:
  // Ends the sending when the error `error` (just set) says the connection is lost; answers
  // `error`.
  int noteLoss(int error);

  files::FileDeclaration& backend_;
  const std::string table_;
  const bool manyRows_;
  const SendAlone sendAlone_;
  std::string names_;              // the column list of the records gathered
  std::vector<std::string> rows_;  // their value lists, each in parentheses
  std::size_t bytes_ = 0;
  std::int64_t written_ = 0;  // written by the multi-row INSERTs sent by add()
  std::string lostState_;
  std::string lostText_;
};

}  // namespace upkeep
