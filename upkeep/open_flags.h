// Run-wide state that ds_FileOpen shares with the upgrade and the SQL table management:
// process-wide, touched only under the engine's lock.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace upkeep {

struct OpenFlags {
  std::uint8_t IsSQLDriver = 0;           // the file being opened has a SQL driver code
  std::uint8_t GoInDeep = 0;              // the SQL table management compares in depth
  std::uint8_t SQLConversion = 0;         // the table was made anew; its data is to be carried
  std::uint8_t IdentityInsertNeeded = 0;  // the new table has an identity column
  std::uint8_t Error36Detected = 0;       // the open reported 36 (read by the upgrade)
  std::uint8_t SQLTableFailed = 0;        // the SQL table could not be made: the open fails
  std::uint8_t DateFormat = 12;           // date style of the SQL conversion's date literals
  // The OWNER of the file being opened, in the one string of its driver code.
  std::string MSSFileOwner;
  std::string ORAFileOwner;
  std::string ASAFileOwner;
  std::string ODBFileOwner;
  std::string FileOwner;         // any other driver
  std::string SqlTableName;      // the table name the SQL statements use
  std::string SQLTableError;     // why the table could not be made: "SQLSTATE: text"
  std::vector<std::string> IFQ;  // files opened plainly, by clipped name
  std::vector<std::string> MFQ;  // SQL tables managed in this run, by name
};

// The process-wide flags.
OpenFlags& openFlags();

// Clears them (process start and end).
void resetOpenFlags();

// The entry of MFQ for the SQL table a FILE of the name `name` stands for.
std::string managedTableKey(std::string_view name);
// Takes the SQL table `name` out of MFQ, so that its next open in this run manages it again
// (after a conversion into it was undone).
void forgetManagedTable(std::string_view name);

}  // namespace upkeep
