/*
 * Opens the upkeep system table through the FILE of the registered SQL driver, creates it when it
 * cannot be opened, and writes each prefix's version row into it. OpenUpkeepSQLFile reopens the
 * FILE and refuses a table in hand whose owner differs from the FILE's. It then names the FILE,
 * taking a kept name when it has none and, on MySQL, the table in hand's database. An open failing
 * with anything but already-open falls to CreateUpkeepSQLFile, which makes the table per dialect
 * and then opens it. updategsqlfile finds the prefix in the version tracking IVQ and inserts or
 * updates the row whose DS_FIELD2 holds it.
 */
#include "upkeep_sql/system_table.h"

#include <algorithm>

#include "platform/files/file_declaration.h"
#include "platform/files/file_driver.h"
#include "platform/files/file_property.h"
#include "platform/files/sql_driver.h"
#include "platform/runtime/error_state.h"
#include "platform/runtime/message.h"
#include "platform/runtime/text.h"
#include "upkeep/registration_tables.h"
#include "upkeep_sql/dialect_rules.h"
#include "upkeep_sql/key_statements.h"
#include "upkeep_sql/owner_mask.h"
#include "upkeep_sql/postgres_extras.h"
#include "upkeep_sql/sql_row_buffer.h"
#include "upkeep_sql/sql_trace.h"
#include "upkeep_sql/statement_dialect.h"
#include "upkeep_sql/statement_execution.h"
#include "upkeep_sql/statement_names.h"
#include "upkeep_sql/table_in_hand.h"
#include "upkeep_sql/version_tracking.h"

namespace upkeep_sql {
namespace {

constexpr int kOpenFlag = files::PropSqlOpenFlag;
constexpr int kSystemTableAccess = 0x10;

// Null when no SQL driver is registered; the open and create paths answer that with 1.
files::FileDeclaration* backendFile() { return upkeep::registration().CurrentSqlDriver.file; }

std::string fileName(files::FileDeclaration& file) {
  return runtime::CLIP(files::getProperty(file, files::PropName));
}

// Trace text of the form "code - text :: filecode - filetext".
std::string errorFields() {
  return std::to_string(runtime::ERRORCODE()) + " - " + runtime::ERROR() +
         " :: " + runtime::FILEERRORCODE() + " - " + runtime::FILEERROR();
}

// OPEN of the system table as every open of it is made; answers ERRORCODE().
int openSystemTable(files::FileDeclaration& file) {
  // Each open here sets the open flag property to "0" before the OPEN.
  files::setProperty(file, kOpenFlag, "0");
  files::OPEN(file, kSystemTableAccess);
  return runtime::ERRORCODE();
}

// On MySQL the system table lives in the database of the table in hand.
void SetMySQLSystemTableName(files::FileDeclaration& backend, const std::string& tableName) {
  // Only a MySQL name without a dot is moved: system name "upkeep" with table "sales.orders"
  // becomes "sales.upkeep" (text up to and with the first dot). A table name without a dot halts
  // the program.
  const std::string systemName = fileName(backend);
  if (odbcServer().is(files::SqlBackend::MySql) && systemName.find('.') == std::string::npos) {
    const std::size_t dot = tableName.find('.');
    if (dot == std::string::npos) {
      traceDetail("MySQL requires db.tablename format in your full path name! Ending Program. " +
                  tableName);
      runtime::HALT(kUpkeepErrorExitCode,
                    "MySQL requires db.tablename format in your full path name!|Ending Program.");
    }
    backend.setName(tableName.substr(0, dot + 1) + systemName);
  }
  traceDetail("Upkeep SQL File name set to: " + fileName(backend));
}

// Sends a CREATE TABLE of the system table, which does not exist yet: over the FILE's owner.
std::int32_t createWith(const std::string& statement, const char* routine) {
  // The result is 0 only when a FILE exists and the statement is sent without error; otherwise it
  // is 1.
  traceInOut(std::string(routine) + " IN.");
  files::FileDeclaration* backend = backendFile();
  const std::int32_t result =
      backend != nullptr && files::sendSqlStatementByOwner(*backend, statement) == 0 ? 0 : 1;
  traceInOut(std::string(routine) + " OUT: ret: " + std::to_string(result) +
             "; err: " + runtime::FILEERRORCODE() + " " + runtime::CLIP(runtime::FILEERROR()));
  return result;
}

// The server's clock as the version row's statements write it.
std::string serverClock(std::string_view code) {
  // MySQL, PostgreSQL and any unlisted backend get now().
  switch (statementDialect(code)) {
    case files::SqlBackend::SqlServer: return "getdate()";
    case files::SqlBackend::Oracle: return "sysdate";
    case files::SqlBackend::SqlAnywhere: return "now(*)";
    case files::SqlBackend::Firebird: return "current_timestamp";
    default: return "now()";
  }
}

}  // namespace

// Splits at the last dot only, so "db.sys.upkeep" becomes bareName("db.sys") + "." +
// bareName("upkeep"); a name without a dot is passed whole to bareName.
std::string systemTableReference(std::string_view code, std::string_view name) {
  const std::string clipped = runtime::CLIP(name);
  const std::size_t dot = clipped.rfind('.');
  if (dot == std::string::npos) return bareName(code, clipped);
  return bareName(code, clipped.substr(0, dot)) + "." + bareName(code, clipped.substr(dot + 1));
}

// The first argument is not read.
std::int32_t OpenUpkeepSQLFile(std::int32_t, std::string_view code) {
  traceInOut("OpenUpkeepSQLFile IN");
  files::FileDeclaration* backend = backendFile();
  if (backend == nullptr) return 1;
  // Left open (for a conversion) on a session the server has since ended, the FILE would fail
  // every statement of the run: it is opened on a new connection.
  if (files::sqlConnectionLost(*backend)) files::CLOSE(*backend);
  // This first open's result is only traced. The open that counts comes after the name has been
  // settled below.
  traceDetail("About to open upkeep system file as is.. before real open...");
  if (openSystemTable(*backend) != 0)
    traceDetail("Err opening Upkeep System Table? [1] (not too serious) " + errorFields());

  const std::string tableName = runtime::CLIP(tableInHand().OutFileName);
  const std::string owner = runtime::CLIP(OwnerForDriver(code));
  std::string systemName = fileName(*backend);
  const std::string systemOwner = runtime::CLIP(backend->owner());
  // Taken before any rename or reopen, so the check at the end can trace an owner that changed on
  // the way.
  const std::string maskedOwner = ds_EncryptOwner(code, systemOwner);
  // Refused only when both owners are set and differ; an empty owner on either side passes.
  if (!owner.empty() && !systemOwner.empty() && owner != systemOwner) {
    traceFieldCopy("File Not in manageable zone: " + tableName);
    traceInOut("OpenUpkeepSQLFile OUT(1): " + maskedOwner + "; ERR: 1");
    return 1;
  }
  // The kept name is also stored on the table in hand, which updategsqlfile reads later.
  if (systemName.empty()) {
    systemName = keptSystemTableName(code);
    backend->setName(systemName);
    tableInHand().SystemTableName = systemName;
    traceDetail("Check point1. Upkeep name: " + systemName);
  }
  SetMySQLSystemTableName(*backend, tableName);

  std::int32_t result = 0;
  const int error = openSystemTable(*backend);
  // An already-open FILE counts as opened. Any other error makes the result whatever the create
  // returns.
  if (error != 0 && error != runtime::FileAlreadyOpenErr) {
    traceDetail("Err opening Upkeep System Table? [2] " + errorFields());
    result = CreateUpkeepSQLFile(code);
  }
  if (ds_EncryptOwner(code, backend->owner()) != maskedOwner)
    traceDetail("OpenUpkeepSQLFile: Owners don't match!!!: " + backend->owner() + " <> " +
                maskedOwner);
  traceInOut("OpenUpkeepSQLFile OUT(2): " + maskedOwner + "; ERR: " + std::to_string(result));
  return result;
}

std::int32_t CreateUpkeepSQLFile(std::string_view code) {
  traceInOut("CreateUpkeepSQLFile IN.");
  files::FileDeclaration* backend = backendFile();
  // 2 stays for a dialect none of the cases handles.
  std::int32_t result = 2;
  if (backend == nullptr) {
    result = 1;
  } else {
    // Made through ODBC, the table is not yet open: the version row is read and written
    // through the open FILE.
    const auto opened = [&](std::int32_t made) {
      return made == 0 && openSystemTable(*backend) != 0 ? 1 : made;
    };
    switch (statementDialect(code)) {
      case files::SqlBackend::SqlServer:
      case files::SqlBackend::Oracle:
      case files::SqlBackend::SqlAnywhere:
        // These servers make the table through the driver's CREATE rather than a statement; an
        // error from it or from the open gives 1.
        files::CREATE(*backend);
        result = runtime::ERRORCODE() != 0 || openSystemTable(*backend) != 0 ? 1 : 0;
        break;
      case files::SqlBackend::MySql: result = opened(CreateMySQLUpkeepTable()); break;
      case files::SqlBackend::Firebird:
        traceDeveloper("About to create FireBird Upkeep System table...");
        result = opened(CreateFireBirdUpkeepTable());
        break;
      case files::SqlBackend::PostgreSQL: result = opened(CreatePOSTGRESUpkeepTable()); break;
      default: break;
    }
  }
  traceInOut("CreateUpkeepSQLFile OUT: ret: " + std::to_string(result) + ", err: " + errorFields());
  return result;
}

std::int32_t CreateMySQLUpkeepTable() {
  files::FileDeclaration* backend = backendFile();
  // Names are formed with the "ODB" code whatever the caller's dialect. The loop adds DS_FIELD4 to
  // DS_FIELD40, 37 columns each ending in a comma, and the composite key on DS_FIELD2 and
  // DS_FIELD3 closes the list.
  std::string statement = "CREATE TABLE " +
                          systemTableReference("ODB", backend ? fileName(*backend) : "") + " (" +
                          "  DS_FIELD1 VARCHAR(255)," + "  DS_FIELD2 VARCHAR(250) NOT NULL," +
                          "  DS_FIELD3 VARCHAR(250) NOT NULL,";
  for (int n = 4; n <= 40; ++n) statement += "  DS_FIELD" + std::to_string(n) + " VARCHAR(255),";
  statement += " PRIMARY KEY PK_GODBCFILE (DS_FIELD2,DS_FIELD3))";
  return createWith(statement, "CreateMySQLUpkeepTable");
}

std::int32_t CreateFireBirdUpkeepTable() {
  files::FileDeclaration* backend = backendFile();
  const std::string name = backend ? fileName(*backend) : "";
  // Unlike MySQL, only DS_FIELD2 carries the primary key, as a named constraint "PK_" plus the
  // FILE's name.
  std::string statement =
      "CREATE TABLE " + systemTableReference("ODB", name) + " (" + "  DS_FIELD1 VARCHAR(255)," +
      "  DS_FIELD2 VARCHAR(250) NOT NULL CONSTRAINT " + bareName("ODB", "PK_" + name) +
      " PRIMARY KEY," + "  DS_FIELD3 VARCHAR(250) NOT NULL,";
  for (int n = 4; n <= 39; ++n) statement += "  DS_FIELD" + std::to_string(n) + " VARCHAR(255),";
  // DS_FIELD40 is written apart so that the list ends without a comma.
  statement += "  DS_FIELD40 VARCHAR(255))";
  return createWith(statement, "CreateFireBirdUpkeepTable");
}

void updategsqlfile(std::string_view prefix, std::string_view code) {
  // The clipped prefix is upper-cased, while IVQ's PREFIX is compared exactly, so only an entry
  // stored in upper case is found; no entry reports M23.
  const std::string upper = runtime::UPPER(runtime::CLIP(prefix));
  const std::vector<IvqEntry>& incoming = versionTracking().IVQ;
  const auto entry = std::find_if(incoming.begin(), incoming.end(),
                                  [&](const IvqEntry& e) { return e.PREFIX == upper; });
  if (entry == incoming.end()) {
    ds_Error("M23", upper, "", 0);
  } else {
    std::string& systemName = tableInHand().SystemTableName;
    if (runtime::CLIP(systemName).empty()) systemName = keptSystemTableName(code);
    const std::string table = systemTableReference(code, systemName);
    // Every value is quoted as a literal, the version number as text. The clock is a server
    // expression and is left unquoted.
    const std::string name = quotedLiteral(code, entry->FILENAME);
    const std::string key = quotedLiteral(code, entry->PREFIX);
    const std::string version = quotedLiteral(code, std::to_string(entry->VERSION));
    const std::string clock = serverClock(code);
    // The row is DS_FIELD1 file name, DS_FIELD2 prefix, DS_FIELD3 version, DS_FIELD4 server time.
    // A select that is not accepted writes nothing and reports nothing.
    if (ExecuteStatement("select * from " + table + " where DS_FIELD2 = " + key, 0) ==
        StatementAccepted) {
      files::FileDeclaration* backend = backendFile();
      files::NEXT(*backend);
      // The select's answer is read through the FILE. An error on the first NEXT means no row
      // holds the prefix, so one is inserted; otherwise the record is copied and the row is
      // updated in place.
      const bool missing = runtime::ERRORCODE() != 0;
      if (!missing) copyBackendRecord();
      if (missing) {
        if (ExecuteStatement("insert into " + table +
                                 " (DS_FIELD1, DS_FIELD2, DS_FIELD3, DS_FIELD4) values (" + name +
                                 "," + key + "," + version + ", " + clock + ")",
                             0) != StatementAccepted)
          ds_Error("M24", runtime::FILEERRORCODE() + " " + runtime::CLIP(runtime::FILEERROR()), "",
                   0);
        traceInOut("Upkeep: Upkeep System file update complete.");
      } else if (ExecuteStatement("update " + table + " set DS_FIELD1 = " + name +
                                      ", DS_FIELD2 = " + key + ", DS_FIELD3 = " + version +
                                      ", DS_FIELD4 = " + clock + " where DS_FIELD2 = " + key,
                                  0) != StatementAccepted) {
        // A refused update reports M25 with the file error code and text; a refused insert reports
        // M24 the same way.
        ds_Error("M25", runtime::FILEERRORCODE() + " " + runtime::CLIP(runtime::FILEERROR()), "",
                 0);
      }
    }
  }
  traceDeveloper("end of updategsqlfile routine");
}

}  // namespace upkeep_sql
