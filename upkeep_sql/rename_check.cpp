/*
 * Renames an existing SQL table from an old name to the name of the table in hand, when the
 * old-name list says it was renamed. ds_RenameCheck goes through the OFN entries and compares each
 * entry's new name with the table in hand's file name, then with its label. The first entry that
 * matches hands its old SQL name to RenameOldTable. RenameOldTable gets the backend's statement
 * from renameTableStatement, opens the SQL file and runs the statement. The result is 2 when
 * nothing matched, otherwise the rename's 0 or 1.
 */
#include "upkeep_sql/rename_check.h"

#include "platform/runtime/error_state.h"
#include "platform/runtime/text.h"
#include "upkeep/structure_search.h"
#include "upkeep_sql/dialect_rules.h"
#include "upkeep_sql/sql_trace.h"
#include "upkeep_sql/statement_execution.h"
#include "upkeep_sql/statement_names.h"
#include "upkeep_sql/system_table.h"
#include "upkeep_sql/table_in_hand.h"

namespace upkeep_sql {
namespace {

// Renames `oldName` to the table in hand: 0 done, 1 failed or no statement for the backend.
std::int32_t RenameOldTable(std::string_view code, const std::string& oldName) {
  // The statement targets the clipped output file name, while the success trace prints
  // SqlTableName instead.
  const std::string newName = runtime::CLIP(tableInHand().OutFileName);
  const std::string statement = renameTableStatement(code, oldName, newName);
  // An empty statement means the backend is none of the five that renameTableStatement knows, so
  // the function fails before OpenUpkeepSQLFile is called or anything is executed.
  if (statement.empty()) return 1;
  traceDetail(
      "Lets try renaming it in case it's a SQL file, otherwise we can assume that it's a VKF or "
      "DAT file (if no SQL file of that name is present)");
  OpenUpkeepSQLFile(0, code);
  // Any outcome other than StatementAccepted counts as a failure, and the reason shown is whatever
  // FILEERROR reports.
  if (ExecuteStatement(statement, 0) != StatementAccepted) {
    traceFieldCopy("Rename failed. Reason: " + runtime::FILEERROR());
    return 1;
  }
  traceFieldCopy("Rename Successful: From " + oldName + " to " + tableInHand().SqlTableName);
  return 0;
}

}  // namespace

std::string renameTableStatement(std::string_view code, std::string_view oldName,
                                 std::string_view newName) {
  // All backends except SQL Server write both names through systemTableReference. SQL Server's
  // sp_rename takes its names as string arguments, so they are written as literals instead.
  const auto table = [&](std::string_view name) { return systemTableReference(code, name); };
  // Any other backend, Firebird included, reaches the default case and gets the empty statement.
  switch (upkeep::serverKind(code, ODBCDB()).server) {
    case files::SqlBackend::SqlServer:
      return "CALL sp_rename(" + quotedLiteral(code, oldName) + "," + quotedLiteral(code, newName) +
             ")";
    case files::SqlBackend::Oracle:
      return "Rename " + table(oldName) + " to " + table(newName) + ";";
    case files::SqlBackend::SqlAnywhere:
      return "Alter table " + table(oldName) + " rename " + table(newName);
    case files::SqlBackend::MySql:
      return "ALTER TABLE " + table(oldName) + " RENAME " + table(newName);
    case files::SqlBackend::PostgreSQL:
      return "ALTER TABLE " + table(oldName) + " RENAME TO " + table(newName);
    default: break;
  }
  return {};
}

std::int32_t ds_RenameCheck(std::string_view code) {
  const std::vector<upkeep::OldFileName>& oldNames = upkeep::OFN();
  const TableInHand& inHand = tableInHand();
  traceInOut("ds_RenameCheck IN: " + inHand.OutFileName);
  // The value 2 survives when the list is empty or no entry matches, which lets callers tell
  // "nothing to rename" apart from a failed rename (1).
  std::int32_t result = 2;
  if (!oldNames.empty()) {
    traceDetail("Searching OLD name q: " + inHand.OutFileName +
                " records to search: " + std::to_string(oldNames.size()));
    // Both sides of each comparison are clipped and passed through CasedName, so a match follows
    // CasedName's case rule. The old name is only clipped and is used as it stands.
    const std::string byName = CasedName(runtime::CLIP(inHand.OutFileName));
    const std::string byLabel = CasedName(runtime::CLIP(inHand.TableLabel));
    for (const upkeep::OldFileName& entry : oldNames) {
      traceDeveloper("ofn:newname: " + entry.NEWNAME);
      const std::string newName = CasedName(runtime::CLIP(entry.NEWNAME));
      const std::string oldName = runtime::CLIP(entry.SQLOLDNAME);
      if (newName == byName) {
        traceDetail("Found Old Name [1]: " + oldName + " " + inHand.OutFileName);
      } else if (newName == byLabel) {
        traceDetail("Found Old Name [2]: " + oldName + " " + inHand.TableLabel);
      } else {
        continue;
      }
      // Only the first matching entry is tried; the break stops the search even when that rename
      // fails.
      result = RenameOldTable(code, oldName);
      break;
    }
  }
  traceInOut("ds_RenameCheck OUT: " + std::to_string(result));
  return result;
}

}  // namespace upkeep_sql
