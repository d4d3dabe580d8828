/*
 * Builds the SQL text that adds, re-creates and removes the keys of a declared table for each
 * backend dialect, and queues the statements a new table's keys need. CreateKeys walks the
 * declaration's KDQ and makes each entry current in turn. It does so because
 * CommaSeperateAndDescCheck, KeyContainsDescending and BuildKey read the current key rather than
 * taking it as an argument. CommaSeperateAndDescCheck("D") also sets the shared
 * MySQLIndexPrefixLength that columnsClause reads, so the column list must be built before any
 * MySQL index clause for the same key. Table names go through QuotedTableName, which follows the
 * table in hand's schema and the ODBC server kind.
 */
#include "upkeep_sql/key_statements.h"

#include <algorithm>
#include <vector>

#include "platform/files/sql_columns.h"
#include "platform/runtime/message.h"
#include "platform/runtime/text.h"
#include "upkeep/open_flags.h"
#include "upkeep/registration_tables.h"
#include "upkeep/server_kind.h"
#include "upkeep_sql/dialect_rules.h"
#include "upkeep_sql/postgres_extras.h"
#include "upkeep_sql/sql_trace.h"
#include "upkeep_sql/statement_dialect.h"
#include "upkeep_sql/statement_execution.h"
#include "upkeep_sql/statement_names.h"
#include "upkeep_sql/structure_queues.h"
#include "upkeep_sql/table_in_hand.h"
#include "upkeep_sql/tablespaces.h"
#include "upkeep_sql/wait_progress.h"

namespace upkeep_sql {
namespace {

// Only `text` is upper-cased, so `word` must already be written in upper case, as the callers here
// do.
bool contains(std::string_view text, std::string_view word) {
  return runtime::UPPER(text).find(word) != std::string::npos;
}

// " (" + columns + ")", or the MySQL form over the first characters of a long column.
std::string columnsClause(const std::string& columns) {
  // Reads whatever CommaSeperateAndDescCheck("D") left behind; with 255 and columns "notes" the
  // clause is " (notes(255))".
  const std::int32_t prefix = MySQLIndexPrefixLength();
  if (prefix != 0) return " (" + columns + "(" + std::to_string(prefix) + "))";
  return " (" + columns + ")";
}

// Queues `sql` with the retry and error level of the statement queued last (after a CREATE
// TABLE: retried, and failing the run).
void queue(std::string sql) {
  std::vector<SqEntry>& sq = statementQueues().SQ;
  SqEntry entry{.SQL = std::move(sql), .RETRY = 1, .ERRORLEVEL = 3};
  // The defaults apply only to an empty queue; otherwise a key statement inherits the treatment of
  // the statement before it.
  if (!sq.empty()) {
    entry.RETRY = sq.back().RETRY;
    entry.ERRORLEVEL = sq.back().ERRORLEVEL;
  }
  sq.push_back(std::move(entry));
}

void progress(std::size_t position) {
  // A total of zero means no steps are counted, and the guard keeps the division from running by
  // zero; position 3 of 12 shows 25 percent.
  const std::int32_t total = waitProgress().SQLStepTotal;
  if (total != 0) showProgress(static_cast<std::int32_t>(position * 100 / total));
}

std::string withTablespace(files::SqlBackend backend, std::string statement,
                           const std::string& key) {
  // Only Oracle gets an index tablespace; every other backend gets the statement back unchanged.
  if (backend == files::SqlBackend::Oracle) statement += IndexTableSpaceClause(key);
  return statement;
}

}  // namespace

std::string IndexDirectionWord(files::SqlBackend backend, bool whollyDescending) {
  // Both conditions are needed: a wholly descending key on another backend, or a mixed key on
  // Firebird, yields the empty string.
  return backend == files::SqlBackend::Firebird && whollyDescending ? "DESCENDING " : "";
}

std::string ConstraintIndexClause(files::SqlBackend backend, bool whollyDescending,
                                  std::string_view indexName) {
  // Derived from IndexDirectionWord so the two stay in step: the clause appears exactly when
  // Firebird would write a DESCENDING index.
  if (IndexDirectionWord(backend, whollyDescending).empty()) return {};
  return " USING DESCENDING INDEX " + std::string(indexName);
}

std::int32_t& MySQLIndexPrefixLength() {
  // Function-local static: one value for the whole process, shared by every caller and kept
  // between keys until the next "D" listing resets it.
  static std::int32_t length = 0;
  return length;
}

std::string QuotedTableName(std::string_view name, std::string_view code) {
  // Always uses the table in hand's TableSchema; callers that need another schema call
  // QuotedTableNameIn directly.
  return QuotedTableNameIn(tableInHand().TableSchema, name, code);
}

std::string QuotedTableNameIn(std::string_view schemaName, std::string_view name,
                              std::string_view code) {
  const std::string schema = runtime::CLIP(schemaName);
  const std::string table = runtime::CLIP(name);
  // The form follows the ODBC server kind, not `code`; on PostgreSQL the parts are quoted with the
  // "ODB" rules whatever driver code is passed.
  const upkeep::ServerKind server = odbcServer();
  if (server.is(files::SqlBackend::PostgreSQL)) {
    // A blank schema and table "Orders" give the quoted "public" and the quoted "orders" joined by
    // a dot.
    return quotedName("ODB", schema.empty() ? "public" : schema) + "." +
           quotedName("ODB", runtime::LOWER(table));
  }
  // Firebird: the name folded to upper case, as the table driver names it unquoted.
  if (schema.empty() && server.is(files::SqlBackend::Firebird))
    return quotedName("ODB", files::namedInCase(files::SqlBackend::Firebird, table));
  // With a schema, schema and table are each passed through bareName for `code`.
  if (schema.empty()) return bareName(code, table);
  return bareName(code, schema) + "." + bareName(code, table);
}

std::int32_t IsSqlDriverCode(std::string_view code) {
  return upkeep::isSqlDriverCode(code) ? 1 : 0;
}

std::string OwnerForDriver(std::string_view code) {
  const upkeep::OpenFlags& flags = upkeep::openFlags();
  // Codes are compared exactly, so a lower-case code falls through to the general FileOwner.
  if (code == "MSS") return flags.MSSFileOwner;
  if (code == "ORA") return flags.ORAFileOwner;
  if (code == "ODB") return flags.ODBFileOwner;
  if (code == "ASA") return flags.ASAFileOwner;
  return flags.FileOwner;
}

std::string CommaSeperateAndDescCheck(std::string_view which, std::string_view code) {
  traceInOut("-- Start of CommaSeperateAndDescCheck. WhichQ: " + std::string(which) + " --");
  std::string fields;
  std::vector<std::string> columns;
  const std::int16_t* numbers = nullptr;
  // "D" reads the declaration's current KDQ entry and its column names, "S" the live table's
  // current SKDQ entry. Only "D" resets the MySQL prefix, so an "S" listing leaves the value from
  // the last declared key.
  if (which == "D") {
    const KdqEntry& key = declaredStructure().KDQ.current;
    fields = key.FIELDS;
    columns = DeclaredColumnNames();
    numbers = key.FIELDNUMS.data();
    MySQLIndexPrefixLength() = 0;
  } else if (which == "S") {
    const SkdqEntry& key = liveStructure().SKDQ.current;
    fields = key.FIELDS;
    columns = LiveColumnNames();
    numbers = key.FIELDNUMS.data();
  }
  std::vector<std::string> names = KeyFieldNames(fields, columns);
  // Decided by the ODBC server kind, while the MySQL check below uses the dialect of `code`.
  const bool postgres = odbcServer().is(files::SqlBackend::PostgreSQL);
  // A prefix is only considered for a single-column declared key on MySQL. The column is looked up
  // by name in the declared field queue, ignoring case and trailing blanks, and a LENGTH over 255,
  // such as a 1000-byte field, sets the prefix to 255.
  if (which == "D" && names.size() == 1 && statementDialect(code) == files::SqlBackend::MySql) {
    const std::string wanted = runtime::LOWER(names.front());
    for (const FdqEntry& field : declaredStructure().FDQ.entries) {
      if (runtime::LOWER(runtime::CLIP(field.NAME)) == wanted && field.LENGTH > 255) {
        MySQLIndexPrefixLength() = 255;
        break;
      }
    }
  }
  // PostgreSQL: every name quoted, in lower case.
  if (postgres) names = KeyFieldNames(PostgresColumnList(runtime::LOWER(fields), columns));
  std::string list;
  for (std::size_t i = 0; i < names.size(); ++i) {
    // On PostgreSQL the names were already quoted by PostgresColumnList, so they skip bareName.
    std::string column = postgres ? names[i] : bareName(code, names[i]);
    // A negative field number marks a descending component; only the first kMaxKeyFieldNumbers
    // positions are tested. Names Id and Date with numbers 1 and -2 give "Id, " followed by Date
    // as DescendingColumn writes it.
    if (i < kMaxKeyFieldNumbers && numbers[i] < 0) column = DescendingColumn(column);
    list += (i == 0 ? "" : ", ") + column;
  }
  traceInOut("-- End of CommaSeperateAndDescCheck " + list + " --");
  return list;
}

std::string BuildKey(std::string_view attributes, std::string_view columns,
                     std::string_view keyName, std::string_view code, std::uint8_t isIndex,
                     std::uint8_t force, std::string_view which) {
  traceDeveloper("BuildKey: " + std::string(keyName) + " Fields: " + std::string(columns) +
                 " Att: " + std::string(attributes) + " Ind: " + std::to_string(isIndex) +
                 " Force: " + std::to_string(force));
  // The name checked is the current declared key's SQLKEYNAME, not `keyName`, so the caller must
  // make the key current first.
  const KdqEntry& declared = declaredStructure().KDQ.current;
  const std::string sqlKeyName = runtime::CLIP(declared.SQLKEYNAME);
  if (CheckForValidKeyName(sqlKeyName, code) == 0) {
    ds_Error("M48", sqlKeyName, "", 1);
    return {};
  }
  const files::SqlBackend backend = statementDialect(code);
  const bool descending = KeyWhollyDescending(which);
  const std::string table = runtime::CLIP(tableInHand().SqlTableName);
  const std::string prefix = "Alter Table " + QuotedTableName(table, code);
  const std::string key = runtime::CLIP(keyName);
  // `columns` is used as given; no list is built here, unlike in CreateKeys.
  const std::string list = " (" + runtime::CLIP(columns) + ")";
  // Form stays None for a DUP key with neither `isIndex` nor `force`, which makes the result
  // blank.
  enum class Form { None, Primary, Unique, Index } form = Form::None;
  std::string word;
  // PRIMARY wins over DUP when both appear in the attributes.
  if (contains(attributes, "PRIMARY")) {
    form = Form::Primary;
  } else if (contains(attributes, "DUP")) {
    if (isIndex) {
      form = Form::Index;
    } else if (force) {
      form = Form::Unique;
    }
  } else {
    // 0 means the key's field types allow a unique key. 1 reports M43 with the type of the live
    // structure's current field, and any other value reports M44; each error returns a blank
    // statement.
    switch (ValidFieldTypesForUniqueKey(key, code)) {
      case 0:
        word = "UNIQUE";
        form = isIndex ? Form::Index : Form::Unique;
        break;
      case 1:
        ds_Error("M43",
                 "Key: " + key + ". Type: " + runtime::CLIP(liveStructure().SFDQ.current.TYPE), "",
                 1);
        return {};
      default: ds_Error("M44", "Key: " + key + ".", "", 1); return {};
    }
  }
  switch (form) {
    case Form::Primary:
      traceDeveloper("Create Primary Key: " + key);
      // These three backends name the primary key as a constraint. SQL Anywhere, MySQL and
      // PostgreSQL add it unnamed, and any other backend gets a blank statement.
      if (backend == files::SqlBackend::SqlServer || backend == files::SqlBackend::Oracle ||
          backend == files::SqlBackend::Firebird)
        return prefix + " ADD CONSTRAINT " + quotedName(code, key) + " PRIMARY KEY" + list +
               ConstraintIndexClause(backend, descending, quotedName(code, key));
      if (backend == files::SqlBackend::SqlAnywhere || backend == files::SqlBackend::MySql ||
          backend == files::SqlBackend::PostgreSQL)
        return prefix + " ADD PRIMARY KEY" + list;
      return {};
    case Form::Unique:
      traceDeveloper("Create Unique Constraint: " + key);
      switch (backend) {
        case files::SqlBackend::SqlServer:
        case files::SqlBackend::Oracle:
          // SQL Server, Oracle and SQL Anywhere write the table through bareName only, without the
          // schema that QuotedTableName adds.
          return "ALTER TABLE " + bareName(code, table) + " ADD CONSTRAINT " +
                 quotedName(code, key) + " " + word + list;
        case files::SqlBackend::SqlAnywhere:
          return "ALTER TABLE " + bareName(code, table) + " ADD " + word + list;
        case files::SqlBackend::MySql:
        case files::SqlBackend::Firebird:
          return prefix + " ADD CONSTRAINT " + bareName(code, key) + " " + word + list +
                 ConstraintIndexClause(backend, descending, bareName(code, key));
        case files::SqlBackend::PostgreSQL:
          // The constraint name is lowered before quoting to match PostgreSQL's lower-case names.
          return prefix + " ADD CONSTRAINT " + quotedName(code, runtime::LOWER(key)) + " " + word +
                 list;
        default: return {};
      }
    case Form::Index:
      traceDeveloper("Create Index: " + key);
      switch (backend) {
        case files::SqlBackend::Oracle:
          return "CREATE " + word + " INDEX " + quotedName(code, key) + " ON " +
                 bareName(code, table) + list + IndexTableSpaceClause(key);
        case files::SqlBackend::MySql:
          // The only BuildKey form that carries the MySQL prefix length.
          return "CREATE " + word + " INDEX " + bareName(code, key) + " ON " +
                 bareName(code, table) + columnsClause(runtime::CLIP(columns));
        case files::SqlBackend::PostgreSQL:
          // The table as it was created: schema "public" when blank, the name in lower case.
          return "CREATE " + word + " INDEX " + quotedName(code, runtime::LOWER(key)) + " ON " +
                 QuotedTableName(table, code) + " USING btree" + list;
        case files::SqlBackend::Firebird:
          // Firebird puts the direction before INDEX, so a wholly descending key reads "DESCENDING
          // INDEX".
          return "CREATE " + word + " " + IndexDirectionWord(backend, descending) + "INDEX " +
                 quotedName(code, key) + " ON " + QuotedTableName(table, code) + list;
        default:
          return "CREATE " + word + " INDEX " + quotedName(code, key) + " ON " +
                 bareName(code, table) + list;
      }
    case Form::None: break;
  }
  return {};
}

std::string DropKey(std::string_view attributes, std::string_view keyName,
                    std::string_view tableName, std::string_view code, std::uint8_t isIndex) {
  const files::SqlBackend backend = statementDialect(code);
  // The ALTER TABLE forms address the table in hand; only the SQL Server index drop uses
  // `tableName`.
  const std::string prefix =
      "Alter Table " + QuotedTableName(runtime::CLIP(tableInHand().SqlTableName), code);
  const std::string key = runtime::CLIP(keyName);
  const bool primary = contains(attributes, "PRIMARY");
  if (!isIndex) {
    traceDeveloper("Dropping Key: " + key);
    switch (backend) {
      case files::SqlBackend::SqlServer:
      case files::SqlBackend::Oracle:
      case files::SqlBackend::Firebird: return prefix + " Drop Constraint " + bareName(code, key);
      case files::SqlBackend::SqlAnywhere:
        // SQL Anywhere drops a unique constraint by its columns, listed from the live structure's
        // current SKDQ key, so that key must be current.
        return primary ? prefix + " Drop Primary Key"
                       : prefix + " Drop Unique(" + CommaSeperateAndDescCheck("S", code) + ")";
      case files::SqlBackend::MySql:
        // The primary key of a MySQL table is always named PRIMARY, a word that cannot be
        // quoted here.
        return primary ? prefix + " Drop PRIMARY Key"
                       : prefix + " Drop Index " + bareName(code, key);
      case files::SqlBackend::PostgreSQL:
        // RESTRICT makes PostgreSQL refuse the drop while other objects depend on the constraint.
        return prefix + " Drop Constraint " + quotedName(code, key) + " RESTRICT";
      default: return {};
    }
  }
  traceDeveloper("Dropping Index: " + key);
  const std::string schema = runtime::CLIP(tableInHand().TableSchema);
  switch (backend) {
    case files::SqlBackend::SqlServer:
      // SQL Server names an index through its table, as table.index.
      return "Drop Index " + bareName(code, runtime::CLIP(tableName)) + "." + bareName(code, key);
    case files::SqlBackend::Oracle:
    case files::SqlBackend::SqlAnywhere: return "Drop Index " + bareName(code, key);
    case files::SqlBackend::MySql: return prefix + " Drop Index " + bareName(code, key);
    case files::SqlBackend::Firebird:
    case files::SqlBackend::PostgreSQL:
      // Firebird and PostgreSQL qualify the index with the table in hand's schema when one is set.
      return "Drop Index " + (schema.empty() ? "" : quotedName(code, schema) + ".") +
             quotedName(code, key);
    default: return {};
  }
}

void CreateKeys(std::string_view code) {
  traceInOut("-- Start of CreateKeys  --");
  const files::SqlBackend backend = statementDialect(code);
  // Resolved once; every statement queued below addresses this same quoted table.
  const std::string table = QuotedTableName(runtime::CLIP(tableInHand().SqlTableName), code);
  StructureQueue<KdqEntry>& keys = declaredStructure().KDQ;
  // Cleared first, then set to each entry in turn because CommaSeperateAndDescCheck and
  // KeyContainsDescending read it; after the loop it holds the last key.
  keys.current = {};
  const std::size_t count = keys.entries.size();
  for (std::size_t i = 0; i < count; ++i) {
    keys.current = keys.entries[i];
    const KdqEntry& entry = keys.current;
    const std::string key = runtime::CLIP(entry.SQLKEYNAME);
    // An invalid name is reported, but its key is still queued.
    if (CheckForValidKeyName(key, code) == 0) ds_Error("M48", key, "", 1);
    const std::string upperAtt = runtime::UPPER(entry.ATT);
    const std::size_t primaryAt = upperAtt.find("PRIMARY");
    if (primaryAt != std::string::npos && primaryAt >= 1) {
      // MATCH of 1 skips the primary key with no statement and no progress step.
      if (entry.MATCH == 1) continue;
      const std::string columns = CommaSeperateAndDescCheck("D", code);
      traceDetail("Primary key found [2]: " + key);
      progress(i + 1);
      traceDetail("Adding Primary Key: " + key + " on " + columns);
      const std::string add = "ALTER TABLE " + table + " ADD ";
      switch (backend) {
        case files::SqlBackend::SqlServer:
        case files::SqlBackend::Firebird:
        case files::SqlBackend::PostgreSQL:
          queue(add + "CONSTRAINT " + quotedName(code, key) + " PRIMARY KEY (" + columns + ")" +
                ConstraintIndexClause(backend,
                                      EveryComponentDescending(entry.NUMFIELDS, entry.FIELDNUMS),
                                      quotedName(code, key)));
          break;
        case files::SqlBackend::Oracle:
          // Oracle stops the run rather than queue a primary key with a descending component.
          if (KeyContainsDescending("D") == 1) {
            runtime::STOP(
                "Attempting to create a Primary Constraint with a descending component: " + key);
          } else {
            queue(add + "CONSTRAINT " + bareName(code, key) + " PRIMARY KEY (" + columns + ")");
          }
          break;
        case files::SqlBackend::SqlAnywhere:
        case files::SqlBackend::MySql: queue(add + "PRIMARY KEY (" + columns + ")"); break;
        default: break;
      }
      continue;
    }
    // Every non-primary key counts a progress step, including a DUP key skipped just below.
    progress(i + 1);
    const std::string columns = CommaSeperateAndDescCheck("D", code);
    const bool dup = upperAtt.find("DUP") != std::string::npos;
    // A DUP key is created only when the declaration is its master (DCTMASTER 1).
    if (dup && entry.DCTMASTER != 1) continue;
    // A unique key becomes a unique index when the declaration is its master, or on Oracle when
    // any component descends; otherwise it falls through to a unique constraint.
    const bool uniqueIndex =
        !dup && (entry.DCTMASTER == 1 ||
                 (backend == files::SqlBackend::Oracle && KeyContainsDescending("D") == 1));
    if (dup || uniqueIndex) {
      traceDetail(std::string(dup ? "Adding Index: " : "Adding Unique Index: ") + key + " on " +
                  columns);
      // On Firebird with every component descending this reads "CREATE DESCENDING INDEX " or
      // "CREATE UNIQUE DESCENDING INDEX ".
      const std::string create =
          std::string(dup ? "CREATE " : "CREATE UNIQUE ") +
          IndexDirectionWord(backend, EveryComponentDescending(entry.NUMFIELDS, entry.FIELDNUMS)) +
          "INDEX ";
      switch (backend) {
        case files::SqlBackend::SqlServer:
        case files::SqlBackend::Oracle:
        case files::SqlBackend::SqlAnywhere:
          queue(withTablespace(
              backend, create + bareName(code, key) + " ON " + table + " (" + columns + ")", key));
          break;
        case files::SqlBackend::MySql:
          queue(create + bareName(code, key) + " ON " + table + columnsClause(columns));
          break;
        case files::SqlBackend::Firebird:
        case files::SqlBackend::PostgreSQL:
          // A DUP index name goes through CasedName; a unique index keeps the key name as written.
          queue(create + quotedName(code, dup ? CasedName(key) : key) + " ON " + table + " (" +
                columns + ")");
          break;
        default: break;
      }
      continue;
    }
    traceDetail("Adding Unique Constraint: " + key + " on " + columns);
    const std::string add = "ALTER TABLE " + table + " ADD ";
    switch (backend) {
      case files::SqlBackend::SqlServer:
      case files::SqlBackend::Oracle:
        queue(add + "CONSTRAINT " + quotedName(code, key) + " UNIQUE (" + columns + ")");
        break;
      case files::SqlBackend::SqlAnywhere: queue(add + "UNIQUE (" + columns + ")"); break;
      case files::SqlBackend::MySql:
        // A long text column takes part in a unique key only through its first characters.
        queue(add + "CONSTRAINT " + bareName(code, key) + " UNIQUE" + columnsClause(columns));
        break;
      case files::SqlBackend::Firebird:
      case files::SqlBackend::PostgreSQL: {
        // The same quoted name serves as the constraint name and, on Firebird, as the name of its
        // descending index.
        const std::string name = quotedName(code, CasedName(key));
        queue(add + "CONSTRAINT " + name + " UNIQUE (" + columns + ")" +
              ConstraintIndexClause(
                  backend, EveryComponentDescending(entry.NUMFIELDS, entry.FIELDNUMS), name));
        break;
      }
      default: break;
    }
  }
  traceInOut("-- End of CreateKeys  --");
}

}  // namespace upkeep_sql
