/*
 * Brings one declared table on an SQL server into line with its declaration when the file is
 * opened. run first resets the per-table state and handles the backend's own system table, then
 * classifies a test open. An existing table is compared in depth only when GoInDeep is set, by its
 * version entry, /goindeep or an open error. A missing table is either recorded as renamed,
 * created for a conversion, or created plain. The shared flags, the table in hand and the queues
 * are reset by prepareTableWork and freed by upkeepReturn. setOwnerAndZone must run before any
 * create or compare, since it settles code_, the schema and SqlTableName.
 */
#include "upkeep_sql/table_manager.h"

#include <algorithm>
#include <string>

#include "platform/files/file_declaration.h"
#include "platform/files/file_driver.h"
#include "platform/files/file_property.h"
#include "platform/runtime/command_line.h"
#include "platform/runtime/error_state.h"
#include "platform/runtime/text.h"
#include "upkeep/debug_switches.h"
#include "upkeep/message_catalogue.h"
#include "upkeep/open_flags.h"
#include "upkeep/pending_conversion.h"
#include "upkeep/profile.h"
#include "upkeep/registration_tables.h"
#include "upkeep/sql_insert_lists.h"
#include "upkeep/upgrade_faults.h"
#include "upkeep_sql/dialect_rules.h"
#include "upkeep_sql/field_comparison.h"
#include "upkeep_sql/interpret_structure.h"
#include "upkeep_sql/key_comparison.h"
#include "upkeep_sql/key_statements.h"
#include "upkeep_sql/mss_utility_procedures.h"
#include "upkeep_sql/mysql_structure.h"
#include "upkeep_sql/owner_and_zone.h"
#include "upkeep_sql/owner_mask.h"
#include "upkeep_sql/rename_check.h"
#include "upkeep_sql/sql_trace.h"
#include "upkeep_sql/sql_wait_window.h"
#include "upkeep_sql/statement_dialect.h"
#include "upkeep_sql/statement_execution.h"
#include "upkeep_sql/structure_loaders.h"
#include "upkeep_sql/structure_queues.h"
#include "upkeep_sql/system_table.h"
#include "upkeep_sql/table_creation.h"
#include "upkeep_sql/table_in_hand.h"
#include "upkeep_sql/version_tracking.h"
#include "upkeep_sql/wait_progress.h"

namespace upkeep_sql {
namespace {

constexpr int kTestOpenMode = 0x22;  // read/write, deny write

// Any nonzero silentUpgrading level counts as silent; callers then show no wait texts and keep the
// window hidden.
bool silent() { return upkeep::debugLevels().silentUpgrading != 0; }

// The part of `name` after its first ".", or all of it.
std::string afterFirstDot(const std::string& name) {
  // For "dbo.projects" this gives "projects", for "a.b.c" it gives "b.c", and for "projects" the
  // whole name.
  const std::size_t dot = name.find('.');
  return dot == std::string::npos ? name : name.substr(dot + 1);
}

// The table manager's one call: the steps of managing one table. A step that ends the call
// early answers false.
class TableManager {
 public:
  // The code is clipped and uppercased once here, so "mssql  " becomes "MSSQL" for every later
  // call, including the server lookups.
  TableManager(files::FileDeclaration& file, std::string_view code)
      : file_(file), code_(runtime::UPPER(runtime::CLIP(code))) {}

  void run();

 private:
  void prepareTableWork();
  void systemTableOpened();
  bool setOwnerAndZone();
  void createNewSqlTable();
  void goInDeepComparison();
  void addToManagedFiles();
  // Runs only after a table was made or its comparison fully succeeded, so a half-done table never
  // gets a version row.
  void writeVersionRow() { updategsqlfile(declaredStructure().InterpretedPrefix, code_); }
  void upkeepReturn();
  // Each new phase restarts the percentage at 0.
  void showWait(const std::string& text) {
    WaitProgress& progress = waitProgress();
    progress.activity = text;
    progress.SQLProgressPercent = 0;
    showProgress(0);
  }
  // The table is there when "select * from" it is accepted. The name is quoted as the table's
  // own statements write it, so that no FILE name can add a statement of its own.
  bool selectTest() const {
    const std::string name = outFileName();
    // For "sales.orders" the schema is "sales" and the table "orders"; without a dot an empty
    // schema is passed.
    const std::size_t dot = name.find('.');
    const std::string table = QuotedTableNameIn(dot == std::string::npos ? "" : name.substr(0, dot),
                                                afterFirstDot(name), code_);
    // The table counts as present only when the statement comes back as StatementAccepted; any
    // other outcome means absent.
    const bool found = ExecuteStatement("select * from " + table, 0) == StatementAccepted;
    traceDetail(found ? "Table FOUND: " + outFileName() + ", Verified by Upkeep select."
                      : "Table NOT found: " + outFileName() +
                            ", BUT WITH ERR 90: " + runtime::FILEERROR());
    return found;
  }
  std::string outFileName() const { return runtime::CLIP(tableInHand().OutFileName); }
  // The server of the driver code as it stands (setOwnerAndZone may make it a native one).
  upkeep::ServerKind server() const { return upkeep::serverKind(code_, kind_); }
  bool testOpenFindsTable();

  files::FileDeclaration& file_;
  std::string code_;
  // Filled from OwnerForDriver in prepareTableWork; setOwnerAndZone may split it for MySQL and
  // pass it to ownerZone.
  std::string owner_;
  // Starts as the ODBC database kind and is passed to serverKind and ownerZone to decide the
  // server.
  std::string kind_ = ODBCDB();
  SqlWaitWindow wait_;  // on the screen from the first wait text shown to the end of the call
};

void TableManager::run() {
  TableInHand& table = tableInHand();
  upkeep::OpenFlags& flags = upkeep::openFlags();
  traceInOut("Upkeep SQL files detected! Table: " + runtime::CLIP(files::NAME(file_)) +
             ", Owner: " + runtime::CLIP(ds_EncryptOwner(code_, OwnerForDriver(code_))) +
             ", Label: " + runtime::CLIP(file_.label()) + " Outfile: " + outFileName());
  prepareTableWork();
  SetCaseSensitivity(code_);
  traceDetail("Name of incoming file: " + table.OutFileName + " ?= Upkeep sql file name: " +
              table.SystemTableName + " owner: " + ds_EncryptOwner(code_, file_.owner()));
  // The backend's own system table is never compared or created; only its open is handled. This
  // return and the one for a missing VCQ entry skip upkeepReturn.
  if (outFileName() == runtime::CLIP(table.SystemTableName)) {
    systemTableOpened();
    traceFieldCopy("Upkeep returning - Upkeep System table detected...");
    return;
  }
  // Every managed FILE must have been registered in VCQ beforehand; without an entry nothing is
  // created or compared.
  const std::vector<VcqEntry>& versions = versionTracking().VCQ;
  const auto version = std::find_if(versions.begin(), versions.end(),
                                    [&](const VcqEntry& e) { return e.FILE == outFileName(); });
  if (version == versions.end()) {
    traceDetail("File was not added to VCQ! Please ensure you are calling ds_UsingFile! " +
                outFileName() + " " + table.SystemTableName + " error:30 - Entry Not Found");
    traceDetail("Error warning: File not in VCQ, returning...");
    return;
  }
  // The version entry gives the starting value, and /goindeep forces 1 whatever that value was.
  flags.GoInDeep = version->GOINDEEP;
  if (flags.GoInDeep != 0) traceDetail("GoInDeep: 1 reason: version change in gsqlfile.");
  if (!runtime::COMMAND("/goindeep").empty()) {
    flags.GoInDeep = 1;
    traceDetail("GoInDeep: 1 reason: commandline parameter.");
  }
  traceDetail("About to open: " + runtime::CLIP(files::NAME(file_)) + ";" + file_.label() +
              " OutFileName: " + outFileName() + " ODBCDB: " + kind_);
  // DateFormat stays at the 12 set in prepareTableWork unless the ODBC server is Firebird (10) or
  // MySQL without driver 2 (110).
  const upkeep::ServerKind odbc = odbcServer();
  if (odbc.is(files::SqlBackend::Firebird)) {
    flags.DateFormat = 10;
    traceDeveloper("Set DateFormat to 10.");
  } else if (odbc.is(files::SqlBackend::MySql) && !odbc.mySqlDriver2) {
    flags.DateFormat = 110;
    traceDeveloper("Set DateFormat to 110.");
  }
  // The test open can itself set GoInDeep to 1 when it meets an open error, so the comparison may
  // run even without a version change.
  if (testOpenFindsTable()) {
    traceDeveloper("TableFound, goindeep? " + std::to_string(flags.GoInDeep));
    // A failed setOwnerAndZone has already called upkeepReturn, so run returns straight away.
    if (flags.GoInDeep != 0 && !setOwnerAndZone()) return;
    if (flags.GoInDeep != 0) goInDeepComparison();
  } else {
    // ds_RenameCheck answers 0 when the table was renamed (only recorded as managed), 1 for a
    // conversion and 2 for a plain create; any other value does nothing here.
    switch (ds_RenameCheck(code_)) {
      case 0:
        addToManagedFiles();
        traceDetail(
            "Table did not exist, but renamed, added file to ManagedFiles, therefore returning "
            "NOW..." +
            outFileName());
        break;
      case 1:
        traceDetail("Table does not exist, about to Create it..." + outFileName() +
                    ", conversion detected!");
        if (!setOwnerAndZone()) return;
        // The pending conversion marker must be written first; when it cannot be, no table is made
        // and the failure is flagged with its own error text.
        if (upkeep::markConversionPending(file_)) {
          createNewSqlTable();
        } else {
          flags.SQLTableFailed = 1;
          flags.SQLTableError = ": the upgrade marker of the conversion cannot be written";
        }
        traceDeveloper("after createnewsqltable routine");
        // Only a table that was made takes the old file's records.
        if (flags.SQLTableFailed == 0) flags.SQLConversion = 1;
        break;
      case 2:
        traceDetail("Table does not exist, about to Create it..." + outFileName());
        if (!setOwnerAndZone()) return;
        createNewSqlTable();
        break;
      default: break;
    }
  }
  traceDeveloper("about to check /profile");
  // The profile report is written only when /profile was given on the command line.
  if (!runtime::COMMAND("/profile").empty()) upkeep::ProfileReport(2);
  traceDeveloper("about to do upkeepreturn routine");
  // The queues are freed and the backend closed before the conversion reopens the backend below.
  upkeepReturn();
  // The conversion that follows sends its INSERTs through the backend FILE.
  if (flags.SQLConversion != 0) OpenUpkeepSQLFile(0, code_);
}

// Resets the per-table flags so that one table's failure, conversion or date format never carries
// over to the next table.
void TableManager::prepareTableWork() {
  upkeep::OpenFlags& flags = upkeep::openFlags();
  TableInHand& table = tableInHand();
  owner_ = OwnerForDriver(code_);
  flags.SQLConversion = 0;
  flags.SQLTableFailed = 0;
  flags.IdentityInsertNeeded = 0;
  flags.DateFormat = 12;
  table.OutFileName = runtime::CLIP(files::NAME(file_));
  table.TableLabel = runtime::CLIP(file_.label());
  table.FirebirdCharacterBytes = 0;
  waitProgress().fileName = table.OutFileName;
  // An empty label falls back to the name after the schema, e.g. "dbo.projects" gives "projects".
  if (table.TableLabel.empty()) table.TableLabel = afterFirstDot(table.OutFileName);
  // SystemTableName is only set when a backend driver file is registered; otherwise it keeps its
  // earlier value.
  if (files::FileDeclaration* backend = upkeep::registration().CurrentSqlDriver.file)
    table.SystemTableName = runtime::CLIP(files::NAME(*backend));
  traceDetail("Upkeep System File name: " + table.SystemTableName);
  upkeep::DTQ().clear();
  StatementQueues& queues = statementQueues();
  queues.DQ.clear();
  queues.AQ.clear();
  queues.SQ.clear();
  // UtilitySPsChecked is set after the first table whether or not spCreate was on, so the utility
  // procedures are tried at most once.
  if (table.UtilitySPsChecked == 0 && upkeep::registration().options.spCreate != 0)
    CreateUtilitySPs(code_);
  table.UtilitySPsChecked = 1;
}

// Acts only on ODBC servers. MySQL opens the backend, takes the owner when one is known and asks
// the driver to verify via select. Firebird and PostgreSQL open the backend and close the system
// FILE; other servers do nothing.
void TableManager::systemTableOpened() {
  const upkeep::ServerKind server = this->server();
  if (!server.odbc) return;
  if (server.is(files::SqlBackend::MySql)) {
    traceFieldCopy("b4 OpenUpkeepSQLFile: " + ds_EncryptOwner(code_, file_.owner()) +
                   " ?= " + ds_EncryptOwner(code_, owner_));
    // A nonzero result is a failed open; it is reported as M22 and the owner is left as it was.
    if (OpenUpkeepSQLFile(0, code_) != 0) {
      ds_Error("M22", runtime::FILEERRORCODE() + " " + runtime::FILEERROR(), "", 0);
      return;
    }
    traceInOut("OpenUpkeepSQLFile Success: " + ds_EncryptOwner(code_, file_.owner()) +
               " ?= " + ds_EncryptOwner(code_, owner_));
    if (!runtime::CLIP(owner_).empty()) {
      traceInOut("2. About to set " + runtime::CLIP(files::NAME(file_)) + " owner from: " +
                 ds_EncryptOwner(code_, file_.owner()) + " to: " + ds_EncryptOwner(code_, owner_));
      file_.setOwner(runtime::CLIP(owner_));
    }
    files::SEND(file_, "/VERIFYVIASELECT=TRUE");
  } else if (server.is(files::SqlBackend::Firebird) || server.is(files::SqlBackend::PostgreSQL)) {
    if (OpenUpkeepSQLFile(0, code_) != 0) {
      ds_Error("M22", runtime::FILEERRORCODE() + " " + runtime::FILEERROR(), "", 0);
    } else {
      files::CLOSE(file_);
    }
  }
}

// The driver's test open, classified: true when the table is there.
bool TableManager::testOpenFindsTable() {
  upkeep::OpenFlags& flags = upkeep::openFlags();
  const std::string name = outFileName();
  // The error code is read right after the open, before any other call can change it.
  files::OPEN(file_, kTestOpenMode);
  const int error = runtime::ERRORCODE();
  const upkeep::ServerKind server = this->server();
  const auto foundInDepth = [&](const std::string& line) {
    traceDetail(line);
    flags.GoInDeep = 1;
    return true;
  };
  // Error 0 or already open means present. Not found is final only on native Oracle; elsewhere a
  // select decides. The file-system error means present with a deep comparison on SQL Server and
  // Oracle, absent natively or with MySQL driver 2, and is otherwise decided by a select. Error 47
  // and every other error count as present with GoInDeep set.
  switch (error) {
    case 0:
    // The test open is closed again so the later opens start from a closed file.
    case runtime::FileAlreadyOpenErr: files::CLOSE(file_); return true;
    case runtime::FileNotFoundErr:
      if (server.is(files::SqlBackend::Oracle) && !server.odbc) {
        traceDetail("Table NOT found: " + name);
        return false;
      }
      traceDetail("Table NOT found: " + name + " - attempting verify via select...");
      OpenUpkeepSQLFile(0, code_);
      return selectTest();
    case runtime::FileSystemErr:
      if (server.is(files::SqlBackend::SqlServer) || server.is(files::SqlBackend::Oracle))
        return foundInDepth("Table FOUND: " + name + ", BUT WITH ERR 90: " + runtime::FILEERROR());
      if (!server.odbc || server.mySqlDriver2) return false;
      if (server.is(files::SqlBackend::MySql)) return selectTest();
      if (server.is(files::SqlBackend::Firebird) || server.is(files::SqlBackend::PostgreSQL)) {
        OpenUpkeepSQLFile(0, code_);
        const bool found = selectTest();
        // On Firebird and PostgreSQL the date format becomes 10 whatever the select found.
        flags.DateFormat = 10;
        return found;
      }
      return false;
    case runtime::InvalidRecordDeclarationErr:
      traceDetail("Table FOUND: " + name + ", BUT WITH ERR 47!");
      return foundInDepth("GoInDeep: 1 reason: Err 47.");
    default:
      traceDetail("Open Table Error: " + name + ": " + std::to_string(error) + " " +
                  runtime::ERROR() + " " + runtime::FILEERRORCODE() + " " + runtime::FILEERROR());
      return foundInDepth("Table FOUND: " + name + ", BUT WITH ERR's! ...");
  }
}

bool TableManager::setOwnerAndZone() {
  TableInHand& table = tableInHand();
  traceFieldCopy("Set owner to: " + ds_EncryptOwner(code_, owner_));
  // An SQL driver code without an owner is reported as M20; this method itself goes on.
  if (runtime::CLIP(owner_).empty() && IsSqlDriverCode(code_) != 0)
    ds_Error("M20", table.OutFileName, "", 1);
  if (server().is(files::SqlBackend::MySql)) SplitMySQLOwner(owner_);
  const OwnerZone zone = ownerZone(code_, kind_, owner_);
  if (zone.changesServer) table.LinkedServerName = zone.LinkedServerName;
  if (zone.changesZone) table.TableZone = zone.TableZone;
  // From here the driver code is the one the zone gives, and server() follows it.
  code_ = zone.code;
  const std::string tableZone = runtime::CLIP(table.TableZone);
  // Only the manageable zone or the literal "NULL" is handled; any other zone is reported as M21,
  // the work is freed, and run returns without creating or comparing.
  if (tableZone != runtime::CLIP(versionTracking().ManageableZone) && tableZone != "NULL") {
    ds_Error("M21", "File: " + table.OutFileName + ", Zone: " + table.TableZone, "", 0);
    upkeepReturn();
    return false;
  }
  const std::string name = outFileName();
  const std::size_t dot = name.find('.');
  table.SqlTableName = afterFirstDot(name);
  // With CaseMode -1 the table name is lowercased, e.g. "Projects" becomes "projects".
  if (caseState().CaseMode == -1) table.SqlTableName = runtime::LOWER(table.SqlTableName);
  // The schema comes from the prefix before the dot. Without one, native SQL Server uses "dbo" and
  // ODBC PostgreSQL uses "public"; otherwise the earlier schema stays.
  if (dot != std::string::npos) {
    table.TableSchema = name.substr(0, dot);
  } else if (server().is(files::SqlBackend::SqlServer) && !server().odbc) {
    table.TableSchema = "dbo";
  } else if (odbcServer().is(files::SqlBackend::PostgreSQL)) {
    table.TableSchema = "public";
  }
  upkeep::openFlags().SqlTableName = table.SqlTableName;
  traceDeveloper("SqlTableName set: " + table.SqlTableName);
  table.ServerVersion = GetSQLServerVersion(code_);
  const upkeep::UpgradeOptions& options = upkeep::registration().options;
  // The master settings for fields and keys come from the registration options for every table
  // alike.
  table.FileFieldsMaster = options.dctMasterFields;
  traceFieldCopy("DCTFieldsMaster: " + table.TableLabel + ": " +
                 std::to_string(table.FileFieldsMaster));
  table.FileKeysMaster = options.dctMasterKeys;
  traceFieldCopy("DCTKeysMaster " + table.TableLabel + ": " + std::to_string(table.FileKeysMaster));
  return true;
}

// Makes the missing table. A table that could not be made wholly is neither recorded nor given
// its version row, and the open that asked for it fails.
void TableManager::createNewSqlTable() {
  // The backend is opened before the statements are built and run through it.
  OpenUpkeepSQLFile(0, code_);
  if (!silent()) {
    showWait(upkeep::messageText("M60") + " " + outFileName());
    wait_.makeVisible();
  }
  ds_InterpretStructure(file_);
  ds_SetSQLNames(code_);
  if (!silent()) showWait(upkeep::messageText("M61") + " " + outFileName());
  const DeclaredStructure& declared = declaredStructure();
  // The step total is fields plus keys, e.g. 8 fields and 2 keys give 10 steps.
  waitProgress().SQLStepTotal =
      static_cast<std::int32_t>(declared.FDQ.entries.size() + declared.KDQ.entries.size());
  // An injected fault for the CreateTable step counts as a failure, and ds_CreateSQLTable is then
  // not called at all.
  if (upkeep::upgradeStepFault(upkeep::UpgradeStep::CreateTable) != 0 ||
      ds_CreateSQLTable(code_) != 0) {
    traceDetail("Table not made: " + outFileName() + " " + LastSQLError());
    upkeep::openFlags().SQLTableFailed = 1;
    upkeep::openFlags().SQLTableError = LastSQLError();
    return;
  }
  addToManagedFiles();
  writeVersionRow();
  traceDeveloper("about to call upkeep commit routine");
}

// When the live structure cannot be loaded, the method returns with no comparison, commit or
// rollback, and the table stays unmanaged.
void TableManager::goInDeepComparison() {
  traceDeveloper("GoInDeepComparison...");
  if (!silent()) {
    showWait(upkeep::messageText("M60") + outFileName());
    wait_.makeVisible();
  }
  WaitProgress& progress = waitProgress();
  // The percentage is raised by one before the load so the window shows movement.
  progress.SQLProgressPercent += 1;
  if (LoadSQLStructure(code_) != 0) return;
  ds_InterpretStructure(file_);
  ds_SetSQLNames(code_);
  if (upkeep::debugLevels().inOutTrace) PrintSQLStructure();
  if (!silent()) showWait(upkeep::messageText("M42") + outFileName());
  const LiveStructure& live = liveStructure();
  progress.SQLStepTotal =
      static_cast<std::int32_t>(live.SFDQ.entries.size() + live.SKDQ.entries.size());
  // A nonzero answer means some field change could not be built; the keys are still compared so
  // that every statement is queued.
  const std::int32_t notMade = CompareFields(code_);
  CompareKeys(code_);
  if (!silent()) showWait(upkeep::messageText("M63") + outFileName());
  const StatementQueues& queues = statementQueues();
  // The step total is recounted from the queued statements, e.g. 3 in SQ, 1 in DQ and 2 in AQ give
  // 6.
  progress.SQLStepTotal =
      static_cast<std::int32_t>(queues.SQ.size() + queues.DQ.size() + queues.AQ.size());
  const std::int32_t failed = RunSQLScripts();
  // Any failure rolls back every change, leaves the table out of the managed list and writes no
  // version row.
  if (failed != 0 || notMade != 0) {
    traceDetail("Comparison of " + outFileName() + " not completed: the table stays unmanaged.");
    files::ROLLBACK();
    return;
  }
  addToManagedFiles();
  writeVersionRow();
  traceDeveloper("about to call upkeep commit routine");
  traceInOut("Upkeep SQL Commit changes.");
  files::COMMIT();
}

void TableManager::addToManagedFiles() {
  std::vector<std::string>& managed = upkeep::openFlags().MFQ;
  // The name is stored in its managed-key form, and a name already listed is not added twice.
  const std::string name = upkeep::managedTableKey(outFileName());
  if (std::find(managed.begin(), managed.end(), name) == managed.end()) managed.push_back(name);
}

// Frees the declared and live structure queues and the DQ and AQ statement queues, then closes the
// backend file when one is registered.
void TableManager::upkeepReturn() {
  traceDeveloper("upkeepreturn routine: about to free qs");
  declaredStructure().FDQ.clear();
  declaredStructure().KDQ.clear();
  LiveStructure& live = liveStructure();
  live.SFDQ.clear();
  live.SKDQ.clear();
  statementQueues().DQ.clear();
  statementQueues().AQ.clear();
  traceDeveloper("upkeepreturn routine: about to close file");
  if (files::FileDeclaration* backend = upkeep::registration().CurrentSqlDriver.file)
    files::CLOSE(*backend);
  traceDeveloper("upkeepreturn routine: about to close window");
  traceInOut("Upkeep SQL files detected - OUT!");
}

}  // namespace

void ManageSQLTable(files::FileDeclaration& file, std::string_view code) {
  // A new manager is made for each call, so its owner, code and wait window last only for this
  // table.
  TableManager(file, code).run();
}

// Opens the backend, then loads the live structure with the loader for the code's dialect; a
// dialect without a loader leaves the result 0.
std::int32_t LoadSQLStructure(std::string_view code) {
  OpenUpkeepSQLFile(0, code);
  std::int32_t result = 0;
  switch (statementDialect(code)) {
    case files::SqlBackend::SqlServer: result = ds_MSSQLStructure(); break;
    case files::SqlBackend::Oracle: result = ds_OracleStructure(); break;
    case files::SqlBackend::SqlAnywhere: result = ds_ASAStructure(); break;
    // A MySQL load that failed is looked at too: a partial structure must not be compared.
    case files::SqlBackend::MySql: result = ds_MySQLStructure(0, ODBCDB()); break;
    case files::SqlBackend::Firebird: result = ds_FireBirdStructure(); break;
    case files::SqlBackend::PostgreSQL: result = ds_PostgreSQLStructure(); break;
    default: break;
  }
  // Only a loader answer of exactly 1 is a failure; e.g. an answer of 2 is passed on as 0.
  return result == 1 ? 1 : 0;
}

}  // namespace upkeep_sql
