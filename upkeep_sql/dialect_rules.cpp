/*
 * Answers per-backend questions for SQL upkeep: how SQL names are cased, which key names are
 * reserved, field-name and unique-key limits, how descending and blob columns are spelled, and
 * whether a declared type equals a type the server reports. The case mode lives in one shared
 * CaseState. SetCaseSensitivity fixes it once per run, asking SQL Server through a procedure it
 * creates, and CasedName reads it afterwards, so SetCaseSensitivity must run before names are
 * cased. Key and column questions read the current entries of the declared and live structure
 * queues, so callers set those entries first.
 */
#include "upkeep_sql/dialect_rules.h"

#include <algorithm>
#include <cstdlib>

#include "platform/runtime/expression.h"
#include "platform/runtime/text.h"
#include "upkeep/debug_switches.h"
#include "upkeep/registration_tables.h"
#include "upkeep/trace.h"
#include "upkeep_sql/statement_dialect.h"
#include "upkeep_sql/statement_execution.h"
#include "upkeep_sql/structure_queues.h"

namespace upkeep_sql {
namespace {

// Writes only while the in/out trace level is on; traceDetail below does the same for the detail
// level.
void traceInOut(const std::string& text) {
  if (upkeep::debugLevels().inOutTrace) upkeep::WriteTrace(text);
}
void traceDetail(const std::string& text) {
  if (upkeep::debugLevels().detailTrace) upkeep::WriteTrace(text);
}

// The number and components of the current declared ("D") or live ("S") key.
std::pair<std::int32_t, const std::array<std::int16_t, kMaxKeyFieldNumbers>*> currentKey(
    std::string_view which) {
  // "D" reads the declared KDQ's current key and "S" the live SKDQ's; the pointer refers into that
  // shared entry, not a copy.
  if (which == "D") {
    const KdqEntry& key = declaredStructure().KDQ.current;
    return {key.NUMFIELDS, &key.FIELDNUMS};
  }
  if (which == "S") {
    const SkdqEntry& key = liveStructure().SKDQ.current;
    return {key.NUMFIELDS, &key.FIELDNUMS};
  }
  // Any other letter gives a null component pointer, which every caller here treats as no key.
  return {0, nullptr};
}

}  // namespace

CaseState& caseState() {
  // A function-local static, so every caller shares one CaseState, created on the first call.
  static CaseState state;
  return state;
}

std::string ODBCDB() {
  // Trailing spaces are clipped and the rest upper-cased, e.g. "Postgres  " gives "POSTGRES".
  return runtime::UPPER(runtime::CLIP(upkeep::registration().options.ODBCDB));
}

upkeep::ServerKind odbcServer() { return upkeep::odbcServerKind(ODBCDB()); }

void SetCaseSensitivity(std::string_view code) {
  CaseState& state = caseState();
  // Once the mode is set it holds for the rest of the run; a later call with another driver code
  // only traces.
  if (state.CaseModeSet) {
    traceInOut("In SetCaseSensitivity: " + std::to_string(state.CaseMode) +
               " Driver: " + std::string(code));
    return;
  }
  // SQL Server is asked (0 or 1); Oracle, SQL Anywhere and MySQL take 0, Firebird 2 and PostgreSQL
  // -1; any other backend leaves the mode as it was.
  switch (statementDialect(code)) {
    case files::SqlBackend::SqlServer: ds_GetServerCase(); break;
    case files::SqlBackend::Oracle:
    case files::SqlBackend::SqlAnywhere:
    case files::SqlBackend::MySql: state.CaseMode = 0; break;
    case files::SqlBackend::Firebird: state.CaseMode = 2; break;
    case files::SqlBackend::PostgreSQL: state.CaseMode = -1; break;
    default: break;
  }
  // Set for every backend, including unknown ones, so even a call that changed nothing blocks
  // later calls from setting the mode.
  state.CaseModeSet = 1;
}

void ds_GetServerCase() {
  // The old procedure is dropped first so the CREATE below does not meet one left by an earlier
  // run.
  ExecuteStatement(
      "if exists (select name from sysobjects where name = 'ds_GetServerCase' and type = 'P') "
      "drop procedure ds_GetServerCase",
      0);
  // The procedure compares 'a' with 'A' under the server's default collation: equal means
  // case-insensitive (0), unequal case-sensitive (1).
  ExecuteStatement(
      "CREATE procedure ds_GetServerCase @CaseVar int output as\r\n"
      "if 'a' = 'A'\r\n"
      "  set @CaseVar = 0 \r\n"
      "else\r\n"
      "  set @CaseVar = 1",
      0);
  std::int32_t locCase = 0;
  // Binding locCase lets the [OUT] parameter write back into it; it is unbound straight after the
  // call.
  runtime::BIND("locCase", locCase);
  const std::int32_t result = ExecuteStatement("NORESULTCALL ds_GetServerCase(&locCase [OUT])", 0);
  runtime::UNBIND("locCase");
  CaseState& state = caseState();
  // A failed call and any reported value other than 1 both give 0 (upper case), so only an
  // accepted call reporting 1 makes the mode case-sensitive.
  state.CaseMode = result == StatementAccepted && locCase == 1 ? 1 : 0;
  traceDetail("MSSQL Server CaseSensitive: " + std::to_string(state.CaseMode));
}

std::string CasedName(std::string_view name) {
  // Modes 0, 1 and 2 upper-case and -1 lower-cases; any other value returns the name unchanged.
  // For example "Cus:Name" gives "cus:name" in mode -1 and "CUS:NAME" in mode 1.
  switch (caseState().CaseMode) {
    case -1: return runtime::LOWER(name);
    case 0:
    case 1:
    case 2: return runtime::UPPER(name);
    default: return std::string(name);
  }
}

std::int32_t CheckFieldNameLength(std::string_view name, std::string_view code,
                                  std::int32_t report) {
  // Trailing spaces are clipped before the length is counted.
  const std::string clipped = runtime::CLIP(name);
  // Only Firebird limits the length: a 33-character name there returns 0, while the same name on
  // any other backend returns 1.
  if (statementDialect(code) != files::SqlBackend::Firebird || runtime::LEN(clipped) <= 32)
    return 1;
  if (report != 0) ds_Error("M67", clipped, "", 1);
  return 0;
}

std::int32_t CheckForValidKeyName(std::string_view keyName, std::string_view code) {
  static constexpr std::string_view kSqlServerWords[] = {
      "KEY", "UNIQUE", "PRIMARY", "CONSTRAINT", "ADD", "DELETE", "CREATE", "ALTER", "TABLE"};
  // The name is compared clipped and upper-cased, so "key  " counts as the reserved "KEY".
  const std::string name = runtime::UPPER(runtime::CLIP(keyName));
  const upkeep::ServerKind server = upkeep::serverKind(code, ODBCDB());
  std::span<const std::string_view> reserved;
  // Native SQL Server (not reached through ODBC) checks all nine words, an ODBC dialect only the
  // first four (KEY, UNIQUE, PRIMARY, CONSTRAINT), and any other backend an empty span, so every
  // name passes there.
  if (server.is(files::SqlBackend::SqlServer) && !server.odbc) {
    reserved = kSqlServerWords;
  } else if (server.isOdbcDialect()) {
    reserved = std::span(kSqlServerWords).first(4);
  }
  if (std::find(reserved.begin(), reserved.end(), name) == reserved.end()) return 1;
  traceDetail("CheckForValidKeyName: Found invalid KeyName: " + name);
  return 0;
}

std::int32_t ValidFieldTypesForUniqueKey(std::string_view keySqlName, std::string_view code) {
  const std::vector<KdqEntry>& keys = declaredStructure().KDQ.entries;
  // An exact match on the SQL key name is tried first, then one ignoring case; a name that matches
  // no key returns 0, as though the key may be unique.
  auto key = std::find_if(keys.begin(), keys.end(),
                          [&](const KdqEntry& k) { return k.SQLKEYNAME == keySqlName; });
  if (key == keys.end()) {
    key = std::find_if(keys.begin(), keys.end(), [&](const KdqEntry& k) {
      return runtime::UPPER(k.SQLKEYNAME) == runtime::UPPER(keySqlName);
    });
  }
  if (key == keys.end()) return 0;
  // Non-zero results come only on MySQL: for any other backend the live-column loop skips every
  // column.
  const bool mySql = statementDialect(code) == files::SqlBackend::MySql;
  std::int32_t result = 0;
  std::int32_t total = 0;
  // For each key component, the first declared field whose name, SQL name or alternate name
  // matches ignoring case adds its LENGTH to a running total over all components.
  for (const std::string& name : KeyFieldNames(key->FIELDS, DeclaredColumnNames())) {
    const std::string label = runtime::UPPER(name);
    for (const FdqEntry& field : declaredStructure().FDQ.entries) {
      if (runtime::UPPER(field.NAME) == label || runtime::UPPER(field.SQLNAME) == label ||
          runtime::UPPER(field.ALTNAME) == label) {
        total += field.LENGTH;
        break;
      }
    }
    // The live column of the same name then sets 1 for a "text" type, and 2 whenever the running
    // total is above 1000. Example: components of lengths 600 and 500 give a total of 1100 at the
    // second component, so the result is 2.
    for (const SfdqEntry& column : liveStructure().SFDQ.entries) {
      if (runtime::UPPER(column.NAME) != label || !mySql) continue;
      if (runtime::LOWER(runtime::CLIP(column.TYPE)) == "text") result = 1;
      if (total > 1000) result = 2;
      break;
    }
  }
  traceDetail("ValidFieldTypesForUniqueKey: " + std::to_string(result));
  return result;
}

bool EveryComponentDescending(std::int32_t count,
                              const std::array<std::int16_t, kMaxKeyFieldNumbers>& numbers) {
  // The count is clamped to 0..kMaxKeyFieldNumbers so no read goes past the array, and a count of
  // 0 or less gives false. Example: count 3 with {-2, -5, -1} is true, while {-2, 5, -1} is false.
  const auto components = static_cast<std::size_t>(
      std::clamp<std::int32_t>(count, 0, static_cast<std::int32_t>(kMaxKeyFieldNumbers)));
  return components > 0 && std::all_of(numbers.begin(), numbers.begin() + components,
                                       [](std::int16_t number) { return number < 0; });
}

bool KeyWhollyDescending(std::string_view which) {
  const auto [count, components] = currentKey(which);
  // A letter other than "D" or "S" yields a null pointer and so false.
  return components != nullptr && EveryComponentDescending(count, *components);
}

std::int32_t KeyContainsDescending(std::string_view which) {
  traceInOut("-- Start of KeyContainsDescending. WhichQ: " + std::string(which));
  const auto [count, components] = currentKey(which);
  // The count is capped at the array size, and the components are scanned from last to first; a
  // null key or a count of 0 or less skips the loop and gives 0.
  const std::int32_t last = std::min<std::int32_t>(count, kMaxKeyFieldNumbers);
  for (std::int32_t i = last; i >= 1 && components != nullptr; --i) {
    if ((*components)[static_cast<std::size_t>(i - 1)] < 0) {
      traceInOut("-- End of KeyContainsDescending: Found at least one  --");
      return 1;
    }
  }
  traceInOut("-- End of KeyContainsDescending: None  --");
  return 0;
}

std::int32_t KeyAttributesMatch(std::string_view which, std::string_view code, std::int32_t force) {
  // Bit 0 of force answers 1 at once (force 1 or 3, for example); otherwise only "ORA" asks about
  // descending components.
  if ((force & 1) != 0) return 1;
  return code == "ORA" ? KeyContainsDescending(which) : 0;
}

std::string DescendingColumn(std::string_view name) {
  // PostgreSQL returns the name exactly as passed, trailing spaces included; every other backend
  // clips it.
  if (odbcServer().is(files::SqlBackend::PostgreSQL)) return std::string(name);
  // Firebird refuses DESC inside a column list: it orders a whole index one way.
  if (odbcServer().is(files::SqlBackend::Firebird)) return runtime::CLIP(name);
  // Example: "Name  " gives "Name DESC".
  return runtime::CLIP(name) + " DESC";
}

std::string BlobTypeWord(std::string_view code) {
  switch (statementDialect(code)) {
    case files::SqlBackend::SqlServer: return "image";
    case files::SqlBackend::Oracle:
    case files::SqlBackend::SqlAnywhere:
    case files::SqlBackend::MySql:
    case files::SqlBackend::Firebird: return "blob";
    case files::SqlBackend::PostgreSQL:
      // Only a current MDQ ATTRIB that is exactly "Binary" after clipping (case matters) gives
      // bytea; every other attribute gives text.
      return runtime::CLIP(declaredStructure().MDQ.current.ATTRIB) == "Binary" ? "bytea" : "text";
    // An unknown backend gets an empty word, and addBlob then adds nothing.
    default: return {};
  }
}

std::int32_t IsBlobColumn() {
  // Reads the current SFDQ entry, so the caller must make the column in hand current first.
  const std::string type = runtime::LOWER(runtime::CLIP(liveStructure().SFDQ.current.TYPE));
  // PostgreSQL needs the whole type to be text or bytea; other backends accept any type containing
  // "blob" or "image", so "longblob" counts.
  if (odbcServer().is(files::SqlBackend::PostgreSQL))
    return type == "text" || type == "bytea" ? 1 : 0;
  return type.find("blob") != std::string::npos || type.find("image") != std::string::npos ? 1 : 0;
}

std::int32_t DCTTypeMatchesSQLType(std::string_view serverType, std::string_view declaredType) {
  const std::string declared = runtime::CLIP(declaredType);
  const std::string server = runtime::CLIP(serverType);
  traceDetail("DCTTypeMatchesSQLType IN : DCTType(" + declared + ") SQLType(" + server + ")");
  // A developer trace only: it changes nothing in the comparison.
  if (upkeep::debugLevels().developerLevel != 0 && server.find(",0") != std::string::npos) {
    upkeep::WriteTrace("would have removed zero scale here: " + server);
    upkeep::WriteTrace(
        "NOTE::Corvid uses odd numbers for decimal size storage. Decimals with an even number "
        "size are incremented to the next odd number.");
  }
  std::string compared = server;
  const std::size_t open = server.find('(');
  // The server's size is dropped only when the declared word has none. Example: declared "varchar"
  // against "varchar(20)" compares "varchar", and "decimal(9,2) unsigned" becomes "decimal
  // unsigned".
  if (declared.find('(') == std::string::npos && open != std::string::npos) {
    const std::size_t close = server.find(')', open);
    if (close != std::string::npos && close + 1 < server.size()) {
      compared = server.substr(0, open) + server.substr(close + 1);
    } else {
      // With no ")" or nothing after it, only the part before "(" is kept.
      compared = server.substr(0, open);
    }
  }
  // The server side is lowered, clipped and cut to 252 characters, while the declared word is
  // compared as given, so a declared word in upper case never matches.
  compared = runtime::SUB(runtime::CLIP(runtime::LOWER(compared)), 1, 252);
  const bool matches =
      declared == compared || (declared == "blob sub_type 1" && compared == "blob");
  traceDetail(std::string(matches ? "DCTTypeMatchesSQLType OUT Matches!!: DCTType: "
                                  : "DCTTypeMatchesSQLType OUT Does NOT Match: DCTType: ") +
              declared + " SQLType: " + compared);
  return matches ? 1 : 0;
}

}  // namespace upkeep_sql
