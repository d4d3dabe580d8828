/*
 * Opens database connections through ODBC and serves them as SqlConnection objects. connectOdbc
 * connects under a process-wide lock and hands the connection handle to OdbcConnection, which
 * reads the product name once to choose a SqlBackend that later steers dialect choices. execute
 * runs text directly when it has no parameters, or through a cached prepared statement when it has
 * some, and makes that statement the current answer. fetch then reads the answer row by row, and
 * columns reads the catalogue through the same answer. Each call that starts new work closes the
 * previous answer first, so at most one answer is open per connection.
 */
#include "platform/files/sql_odbc_connection.h"

#include <sql.h>
#include <sqlext.h>

#include <algorithm>
#include <array>
#include <map>
#include <mutex>

#include "platform/files/sql_connection_text.h"
#include "platform/runtime/case_fold.h"

namespace files {
namespace {

// The process's ODBC environment, made on first use and kept to the end.
SQLHENV environment() {
  // The lambda runs once, and C++ makes that first call thread-safe. The ODBC 3 version is set
  // here because ODBC requires it on the environment before any connection handle is allocated
  // from it.
  static SQLHENV env = [] {
    SQLHENV handle = SQL_NULL_HENV;
    SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &handle);
    SQLSetEnvAttr(handle, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
    return handle;
  }();
  return env;
}

bool succeeded(SQLRETURN rc) { return rc == SQL_SUCCESS || rc == SQL_SUCCESS_WITH_INFO; }

// The first diagnostic record of a handle.
SqlError diagnostic(SQLSMALLINT type, SQLHANDLE handle) {
  // Six bytes hold the five-character SQLSTATE and its terminator.
  std::array<SQLCHAR, 6> state{};
  std::array<SQLCHAR, 1024> text{};
  SQLINTEGER native = 0;
  SQLSMALLINT length = 0;
  if (!succeeded(SQLGetDiagRec(type, handle, 1, state.data(), &native, text.data(),
                               static_cast<SQLSMALLINT>(text.size()), &length))) {
    return {"HY000", "the ODBC driver gave no reason"};
  }
  // The driver reports the full message length even when it cut the text to fit, so the length is
  // clamped to 1023, the room left before the terminator, and a negative length counts as zero.
  const auto n = std::min<std::size_t>(static_cast<std::size_t>(std::max<SQLSMALLINT>(length, 0)),
                                       text.size() - 1);
  return {reinterpret_cast<const char*>(state.data()),
          std::string(reinterpret_cast<const char*>(text.data()), n)};
}

// Owns one connection handle and the statements made on it. answer_ is always either null or one
// of direct_ and the prepared_ handles, so it is never freed on its own.
class OdbcConnection final : public SqlConnection {
 public:
  explicit OdbcConnection(SQLHDBC dbc) : dbc_(dbc) {
    backend_ = backendOfProduct(info(SQL_DBMS_NAME));
  }

  ~OdbcConnection() override {
    // Statements are freed before the disconnect because a connection cannot be dropped while
    // statements remain allocated on it.
    for (auto& [text, stmt] : prepared_) SQLFreeHandle(SQL_HANDLE_STMT, stmt);
    if (direct_ != SQL_NULL_HSTMT) SQLFreeHandle(SQL_HANDLE_STMT, direct_);
    SQLDisconnect(dbc_);
    SQLFreeHandle(SQL_HANDLE_DBC, dbc_);
  }

  bool execute(std::string_view statement, std::span<SqlParam> params) override {
    clearFailure();
    // The answer is closed first because preparedStatement may free every cached handle, and
    // answer_ could be one of them.
    closeAnswer();
    SQLHSTMT stmt = params.empty() ? directStatement() : preparedStatement(statement);
    if (stmt == SQL_NULL_HSTMT) return false;
    // The strings and lengths are bound by address, and SQLExecute reads them later. The vectors
    // are sized once before binding and never grow, so those addresses stay valid until the
    // copy-back below.
    std::vector<std::string> buffers(params.size());
    std::vector<SQLLEN> lengths(params.size());
    for (std::size_t i = 0; i < params.size(); ++i) {
      if (!bind(stmt, static_cast<SQLUSMALLINT>(i + 1), params[i], buffers[i], lengths[i]))
        return false;
    }
    SQLRETURN rc = SQL_ERROR;
    if (params.empty()) {
      rc = SQLExecDirect(stmt, sqlText(statement), static_cast<SQLINTEGER>(statement.size()));
    } else {
      rc = SQLExecute(stmt);
    }
    // In ODBC 3, SQL_NO_DATA here means an UPDATE or DELETE touched no rows, which is not a
    // failure.
    if (!succeeded(rc) && rc != SQL_NO_DATA) return failWith(SQL_HANDLE_STMT, stmt);
    if (rc == SQL_SUCCESS_WITH_INFO) {
      SqlError note = diagnostic(SQL_HANDLE_STMT, stmt);
      warn(std::move(note.state), std::move(note.text));
    }
    for (std::size_t i = 0; i < params.size(); ++i) {
      if (!params[i].output) continue;
      if (lengths[i] == SQL_NULL_DATA) {
        params[i].value.reset();
      } else {
        // Output buffers are NUL-padded by bind, so c_str() stops the value at the end of what the
        // driver wrote.
        params[i].value = std::string(buffers[i].c_str());
      }
    }
    answer_ = stmt;
    return describeAnswer();
  }

  // PostgreSQL and SQL Server read a list of rows after VALUES, and refuse them all when they
  // refuse one. MariaDB and MySQL read one too, but a table that is not transactional (the
  // MyISAM tables the engine makes there) keeps the rows before the one refused.
  bool takesManyRows() const override {
    return backend_ == SqlBackend::PostgreSQL || backend_ == SqlBackend::SqlServer;
  }

  bool insertRows(std::string_view head, std::span<const std::string> rows) override {
    // Returns false with no statement run when the backend is not one that takes many rows, or
    // when there are no rows.
    if (!takesManyRows() || rows.empty()) return false;
    return execute(multiRowInsert(head, rows), {});
  }

  bool fetch(SqlRow& row) override {
    clearFailure();
    if (answer_ == SQL_NULL_HSTMT) return false;
    const SQLRETURN rc = SQLFetch(answer_);
    if (rc == SQL_NO_DATA) return false;
    if (!succeeded(rc)) return failWith(SQL_HANDLE_STMT, answer_);
    // Each fetch gives the row one fresh cell per answer column.
    row.assign(binaryColumns_.size(), SqlCell{});
    for (std::size_t i = 0; i < binaryColumns_.size(); ++i) {
      // Cells are read in ascending column order because drivers commonly let SQLGetData move
      // forward through a row only.
      if (!readCell(static_cast<SQLUSMALLINT>(i + 1), binaryColumns_[i], row[i])) return false;
    }
    return true;
  }

  std::optional<std::vector<SqlColumnInfo>> columns(std::string_view schema,
                                                    std::string_view table) override {
    clearFailure();
    closeAnswer();
    SQLHSTMT stmt = directStatement();
    if (stmt == SQL_NULL_HSTMT) return std::nullopt;
    const std::string escapedSchema = patternOf(schema);
    const std::string escapedTable = patternOf(table);
    // MariaDB keeps databases as catalogues, the others as schemas.
    const bool schemaIsCatalogue = backend_ == SqlBackend::MySql;
    const std::string none;
    // Catalogue names are plain arguments rather than search patterns, so the schema goes in
    // unescaped.
    const std::string& catalogue = schemaIsCatalogue ? std::string(schema) : none;
    SQLRETURN rc = SQLColumns(
        stmt, catalogue.empty() ? nullptr : sqlText(catalogue),
        static_cast<SQLSMALLINT>(catalogue.size()),
        schemaIsCatalogue || schema.empty() ? nullptr : sqlText(escapedSchema),
        static_cast<SQLSMALLINT>(schemaIsCatalogue ? 0 : escapedSchema.size()),
        sqlText(escapedTable), static_cast<SQLSMALLINT>(escapedTable.size()), nullptr, 0);
    if (!succeeded(rc)) {
      failWith(SQL_HANDLE_STMT, stmt);
      return std::nullopt;
    }
    answer_ = stmt;
    if (!describeAnswer()) return std::nullopt;
    std::vector<SqlColumnInfo> list;
    SqlRow row;
    while (fetch(row)) {
      // The standard SQLColumns layout puts TABLE_NAME at index 2, COLUMN_NAME at 3, TYPE_NAME at
      // 5, COLUMN_SIZE at 6, DECIMAL_DIGITS at 8 and NULLABLE at 10. Rows naming another table are
      // dropped in case the pattern matched more loosely than the exact name.
      if (row.size() < 11 || row[2].value.value_or("") != table) continue;
      SqlColumnInfo column;
      column.name = row[3].value.value_or("");
      column.typeName = row[5].value.value_or("");
      column.size = std::atoll(row[6].value.value_or("0").c_str());
      column.scale = std::atoi(row[8].value.value_or("0").c_str());
      // Only "0" (SQL_NO_NULLS) marks a column not nullable; a missing value counts as nullable.
      column.nullable = row[10].value.value_or("1") != "0";
      list.push_back(std::move(column));
    }
    // fetch returns false both at the end of the rows and on failure; a recorded error state tells
    // the two apart.
    if (!lastError().state.empty()) return std::nullopt;
    closeAnswer();
    return list;
  }

  bool setAutoCommit(bool on) override {
    clearFailure();
    const auto value = on ? SQL_AUTOCOMMIT_ON : SQL_AUTOCOMMIT_OFF;
    if (succeeded(SQLSetConnectAttr(
            dbc_, SQL_ATTR_AUTOCOMMIT,
            reinterpret_cast<SQLPOINTER>(static_cast<std::uintptr_t>(value)), 0))) {
      return true;
    }
    return failWith(SQL_HANDLE_DBC, dbc_);
  }

  bool commit() override { return endTransaction(SQL_COMMIT); }
  bool rollback() override { return endTransaction(SQL_ROLLBACK); }

  bool alive() override {
    // The cheapest query of each dialect. The drivers' own flag for a dead connection cannot
    // tell: psqlODBC sets it only after a statement failed.
    std::string_view probe = "SELECT 1";
    if (backend_ == SqlBackend::Oracle) probe = "SELECT 1 FROM DUAL";
    if (backend_ == SqlBackend::Firebird) probe = "SELECT 1 FROM RDB$DATABASE";
    // The probe result is discarded right away, since only whether the query ran matters.
    const bool answered = execute(probe, {});
    closeAnswer();
    return answered;
  }

  SqlBackend backend() const override { return backend_; }
  std::string serverVersion() override { return info(SQL_DBMS_VER); }

 private:
  // The ODBC signatures take non-const pointers even for text they only read, hence the
  // const_cast.
  static SQLCHAR* sqlText(std::string_view text) {
    return reinterpret_cast<SQLCHAR*>(const_cast<char*>(text.data()));
  }

  // Returns false so callers can write return failWith(...).
  bool failWith(SQLSMALLINT type, SQLHANDLE handle) {
    SqlError error = diagnostic(type, handle);
    fail(std::move(error.state), std::move(error.text));
    return false;
  }

  std::string info(SQLUSMALLINT what) {
    std::array<char, 256> buffer{};
    SQLSMALLINT length = 0;
    if (!succeeded(SQLGetInfo(dbc_, what, buffer.data(), static_cast<SQLSMALLINT>(buffer.size()),
                              &length))) {
      return {};
    }
    // The zeroed buffer keeps the result terminated; a failed call gives an empty string.
    return buffer.data();
  }

  // A catalogue search pattern that matches `name` only: "_" and "%" escaped.
  std::string patternOf(std::string_view name) {
    // The escape is asked of the driver on first use only. If the driver names none, names pass
    // through unescaped. With escape "\" the name my_table becomes my\_table, and a "\" in the
    // name is doubled.
    if (escape_.empty()) escape_ = info(SQL_SEARCH_PATTERN_ESCAPE);
    std::string pattern;
    for (const char c : name) {
      if ((c == '_' || c == '%' || (!escape_.empty() && c == escape_[0])) && !escape_.empty())
        pattern += escape_;
      pattern += c;
    }
    return pattern;
  }

  SQLHSTMT newStatement() {
    SQLHSTMT stmt = SQL_NULL_HSTMT;
    if (!succeeded(SQLAllocHandle(SQL_HANDLE_STMT, dbc_, &stmt))) {
      failWith(SQL_HANDLE_DBC, dbc_);
      return SQL_NULL_HSTMT;
    }
    return stmt;
  }

  SQLHSTMT directStatement() {
    if (direct_ == SQL_NULL_HSTMT) direct_ = newStatement();
    // Resetting parameters drops any bindings left on the shared statement from earlier use.
    if (direct_ != SQL_NULL_HSTMT) SQLFreeStmt(direct_, SQL_RESET_PARAMS);
    return direct_;
  }

  // The prepared form of `statement`, prepared on its first use. A few are kept, so that the
  // driver's insert, update and delete of one file each stay prepared.
  SQLHSTMT preparedStatement(std::string_view statement) {
    const std::string text(statement);
    // Statements are cached by their exact text; a hit only has its old bindings reset.
    if (auto found = prepared_.find(text); found != prepared_.end()) {
      SQLFreeStmt(found->second, SQL_RESET_PARAMS);
      return found->second;
    }
    // Once 16 statements are held, a new text frees every cached handle and starts over, rather
    // than choosing one to evict.
    if (prepared_.size() >= 16) {
      for (auto& [old, stmt] : prepared_) SQLFreeHandle(SQL_HANDLE_STMT, stmt);
      prepared_.clear();
    }
    SQLHSTMT stmt = newStatement();
    if (stmt == SQL_NULL_HSTMT) return stmt;
    if (!succeeded(SQLPrepare(stmt, sqlText(text), static_cast<SQLINTEGER>(text.size())))) {
      failWith(SQL_HANDLE_STMT, stmt);
      SQLFreeHandle(SQL_HANDLE_STMT, stmt);
      return SQL_NULL_HSTMT;
    }
    prepared_.emplace(text, stmt);
    return stmt;
  }

  bool bind(SQLHSTMT stmt, SQLUSMALLINT number, const SqlParam& param, std::string& buffer,
            SQLLEN& length) {
    SQLSMALLINT sqlType = SQL_VARCHAR;
    SQLSMALLINT cType = SQL_C_CHAR;
    SQLULEN columnSize = 0;
    SQLSMALLINT digits = 0;
    buffer = param.value.value_or("");
    switch (param.type) {
      // Above 4000 bytes, a value is bound as a long type; a 5000-character text goes as
      // SQL_LONGVARCHAR.
      case SqlType::Text: sqlType = buffer.size() > 4000 ? SQL_LONGVARCHAR : SQL_VARCHAR; break;
      case SqlType::Binary:
        cType = SQL_C_BINARY;
        sqlType = buffer.size() > 4000 ? SQL_LONGVARBINARY : SQL_VARBINARY;
        break;
      case SqlType::Integer: sqlType = SQL_BIGINT; break;
      case SqlType::Real: sqlType = SQL_DOUBLE; break;
      case SqlType::Decimal:
        sqlType = SQL_DECIMAL;
        columnSize = param.size;
        digits = param.scale;
        break;
      case SqlType::Date:
        sqlType = SQL_TYPE_DATE;
        // Ten characters fit a date written as YYYY-MM-DD.
        columnSize = 10;
        break;
      case SqlType::Time:
        // The MariaDB connector refuses fractions of a second in a time parameter; the server
        // reads them from text.
        sqlType = backend_ == SqlBackend::MySql ? SQL_VARCHAR : SQL_TYPE_TIME;
        // Eleven characters with two fractional digits fit HH:MM:SS.ff.
        columnSize = 11;
        digits = 2;
        break;
    }
    // Types without a fixed size take the larger of the value's length and the declared size, with
    // a minimum of 1 so the driver never sees zero.
    if (columnSize == 0) columnSize = std::max<std::size_t>(buffer.size(), param.size);
    if (columnSize == 0) columnSize = 1;
    // An absent value is sent as SQL_NULL_DATA; the empty buffer is then only a placeholder.
    length = param.value ? static_cast<SQLLEN>(buffer.size()) : SQL_NULL_DATA;
    SQLLEN capacity = static_cast<SQLLEN>(buffer.size());
    if (param.output) {
      // Output parameters get at least 256 bytes, padded with NUL, so the driver can write back a
      // value longer than the one sent. The input is then marked NUL-terminated instead of giving
      // a length.
      buffer.resize(std::max<std::size_t>(buffer.size(), 255) + 1, '\0');
      capacity = static_cast<SQLLEN>(buffer.size());
      if (param.value) length = SQL_NTS;
    }
    const SQLRETURN rc =
        SQLBindParameter(stmt, number, param.output ? SQL_PARAM_INPUT_OUTPUT : SQL_PARAM_INPUT,
                         cType, sqlType, columnSize, digits, buffer.data(), capacity, &length);
    return succeeded(rc) || failWith(SQL_HANDLE_STMT, stmt);
  }

  // Notes the answer's columns (which of them are binary); a statement without an answer
  // leaves none.
  bool describeAnswer() {
    binaryColumns_.clear();
    SQLSMALLINT count = 0;
    // The answer's columns are counted here, and each column is recorded as binary or not.
    if (!succeeded(SQLNumResultCols(answer_, &count))) return failWith(SQL_HANDLE_STMT, answer_);
    for (SQLUSMALLINT i = 1; i <= count; ++i) {
      SQLSMALLINT type = 0;
      SQLULEN size = 0;
      SQLSMALLINT digits = 0;
      SQLSMALLINT nullable = 0;
      SQLDescribeCol(answer_, i, nullptr, 0, nullptr, &type, &size, &digits, &nullable);
      binaryColumns_.push_back(type == SQL_BINARY || type == SQL_VARBINARY ||
                               type == SQL_LONGVARBINARY);
    }
    // A statement with no result columns, such as an INSERT, has its answer closed so the next
    // fetch returns false.
    if (count == 0) closeAnswer();
    return true;
  }

  bool readCell(SQLUSMALLINT column, bool binary, SqlCell& cell) {
    std::array<char, 8192> chunk{};
    std::string value;
    const SQLSMALLINT cType = binary ? SQL_C_BINARY : SQL_C_CHAR;
    // In character mode, the driver ends each chunk with a terminator, so one byte less is usable.
    const std::size_t room = binary ? chunk.size() : chunk.size() - 1;
    while (true) {
      SQLLEN length = 0;
      const SQLRETURN rc = SQLGetData(answer_, column, cType, chunk.data(),
                                      static_cast<SQLLEN>(chunk.size()), &length);
      if (rc == SQL_NO_DATA) break;
      if (!succeeded(rc)) return failWith(SQL_HANDLE_STMT, answer_);
      if (length == SQL_NULL_DATA) {
        cell.value.reset();
        return true;
      }
      // When a part is cut short, the driver reports the remaining total, or SQL_NO_TOTAL, so a
      // full chunk is taken. A 20000-character text comes in as 8191, then 8191, then 3618
      // characters, and that last call returns SQL_SUCCESS.
      const std::size_t got = length == SQL_NO_TOTAL || static_cast<std::size_t>(length) > room
                                  ? room
                                  : static_cast<std::size_t>(length);
      value.append(chunk.data(), got);
      if (rc == SQL_SUCCESS) break;
    }
    // An empty non-null value ends as an empty string, which stays distinct from a null cell.
    cell.value = std::move(value);
    return true;
  }

  void closeAnswer() {
    if (answer_ != SQL_NULL_HSTMT) SQLFreeStmt(answer_, SQL_CLOSE);
    answer_ = SQL_NULL_HSTMT;
    binaryColumns_.clear();
  }

  bool endTransaction(SQLSMALLINT how) {
    clearFailure();
    // The open answer is closed before the transaction ends.
    closeAnswer();
    if (succeeded(SQLEndTran(SQL_HANDLE_DBC, dbc_, how))) return true;
    return failWith(SQL_HANDLE_DBC, dbc_);
  }

  SQLHDBC dbc_;
  SqlBackend backend_ = SqlBackend::Generic;
  SQLHSTMT direct_ = SQL_NULL_HSTMT;
  SQLHSTMT answer_ = SQL_NULL_HSTMT;
  std::map<std::string, SQLHSTMT> prepared_;
  std::vector<bool> binaryColumns_;
  std::string escape_;
};

}  // namespace

// Matches on substrings of the lowercased product name, checked in this order. "Microsoft SQL
// Server" becomes SqlServer, "MariaDB" becomes MySql, and an unmatched name becomes Generic.
SqlBackend backendOfProduct(std::string_view productName) {
  const std::string name = runtime::lowerCase(productName);
  const auto has = [&](std::string_view word) { return name.find(word) != std::string::npos; };
  if (has("postgres")) return SqlBackend::PostgreSQL;
  if (has("mariadb") || has("mysql")) return SqlBackend::MySql;
  if (has("sql server")) return SqlBackend::SqlServer;
  if (has("oracle")) return SqlBackend::Oracle;
  if (has("anywhere")) return SqlBackend::SqlAnywhere;
  if (has("firebird") || has("interbase")) return SqlBackend::Firebird;
  return SqlBackend::Generic;
}

std::unique_ptr<SqlConnection> connectOdbc(std::string_view connection, SqlError& error) {
  static std::mutex connecting;  // driver managers load drivers under no lock of their own
  const std::lock_guard lock(connecting);
  const std::string text(connection);
  // The password is kept so driver messages that quote it can be masked.
  const std::string password = connectionPassword(text);
  SQLHDBC dbc = SQL_NULL_HDBC;
  if (!succeeded(SQLAllocHandle(SQL_HANDLE_DBC, environment(), &dbc))) {
    error = diagnostic(SQL_HANDLE_ENV, environment());
    return nullptr;
  }
  // The login wait is 15 seconds; SQL_DRIVER_NOPROMPT stops the driver from opening a dialog for
  // missing details.
  SQLSetConnectAttr(dbc, SQL_LOGIN_TIMEOUT, reinterpret_cast<SQLPOINTER>(15), 0);
  const SQLRETURN rc = SQLDriverConnect(
      dbc, nullptr, reinterpret_cast<SQLCHAR*>(const_cast<char*>(text.data())),
      static_cast<SQLSMALLINT>(text.size()), nullptr, 0, nullptr, SQL_DRIVER_NOPROMPT);
  if (!succeeded(rc)) {
    error = diagnostic(SQL_HANDLE_DBC, dbc);
    error.text = maskedSecret(std::move(error.text), password);
    // On failure the handle is freed here; on success it passes to OdbcConnection, whose
    // destructor disconnects and frees it.
    SQLFreeHandle(SQL_HANDLE_DBC, dbc);
    return nullptr;
  }
  return std::make_unique<OdbcConnection>(dbc);
}

}  // namespace files
