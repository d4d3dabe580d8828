// The connection a closed SQL file leaves to the next open of its owner during a hand-off: it
// is taken over only while its session is still as connected and the server still answers on
// it, and never outside a hand-off.
#include "platform/files/sql_connection_handoff.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>

#include "platform/files/file_driver.h"
#include "platform/files/sql_driver.h"
#include "platform/files/sql_scripted_connection.h"
#include "platform/runtime/error_state.h"
#include "platform/runtime/field_types.h"
#include "platform/runtime/record_layout.h"

namespace files {
namespace {

struct Row {
  runtime::Long ID;
};
constexpr runtime::FieldDef kRowFields[] = {GD_FIELD(Row, ID, "ROW:ID")};

FileDeclaration declareTable(const std::string& name) {
  return FileDeclaration{FileSpec{.label = name,
                                  .prefix = "ROW",
                                  .driver = Driver::Mssql,
                                  .name = name,
                                  .owner = "server,db,user,secret",
                                  .fields = kRowFields,
                                  .recordSize = sizeof(Row)}};
}

class ConnectionHandOffTest : public ::testing::Test {
 protected:
  void SetUp() override {
    script->setColumns("first", {{"ID", "int"}});
    script->setColumns("second", {{"ID", "int"}});
    previous = setSqlConnector([this](Driver, std::string_view, SqlError& error) {
      ++connects;
      return SqlScript::connect(script, error);
    });
  }
  void TearDown() override { setSqlConnector(previous); }

  std::shared_ptr<SqlScript> script = std::make_shared<SqlScript>(SqlBackend::SqlServer);
  SqlConnector previous;
  int connects = 0;
  FileDeclaration first = declareTable("first");
  FileDeclaration second = declareTable("second");
  FileDeclaration missing = declareTable("missing");
};

// The program opens the first file; the engine, at work in a hand-off, closes it (as its open of
// a file the program holds open does) and opens the second. Whether the second open takes the
// first file's connection over depends on who sent what on it, not on the statement's words.
TEST_F(ConnectionHandOffTest, TheNextOpenTakesOverOnlyASessionAsConnected) {
  enum class Sender : std::uint8_t { Nobody, Program, Engine };
  struct Case {
    const char* what;
    Sender sender;
    std::string statement;
    bool transaction = false;  // LOGOUT, closed without a COMMIT
    bool serverEnds = false;   // the server ends the session while it is kept
    int connects = 1;          // made by the two opens
  };
  const Case cases[] = {
      {"nothing", Sender::Nobody, ""},
      {"the engine's query", Sender::Engine, "select ID from first"},
      {"the engine's lasting table", Sender::Engine, "create table third (a int)"},
      {"the engine's procedure call", Sender::Engine, "CALL sp_pkeys('first')"},
      {"the program's query", Sender::Program, "select ID from first", false, false, 2},
      {"the program's advisory lock", Sender::Program, "SELECT pg_advisory_lock(42)", false, false,
       2},
      {"the program's setting by an UPDATE", Sender::Program,
       "UPDATE pg_settings SET setting = 'other' WHERE name = 'search_path'", false, false, 2},
      {"the program's setting after a query", Sender::Program, "SELECT 1; SET search_path TO other",
       false, false, 2},
      {"the program's session setting", Sender::Program, "SET DATEFORMAT ymd", false, false, 2},
      {"an open transaction", Sender::Nobody, "", true, false, 2},
      {"a lost connection", Sender::Engine, "select ID from first where lost", false, false, 2},
      {"a session the server ended while kept", Sender::Nobody, "", false, true, 2},
  };
  script->answer({.match = "where lost", .error = SqlError{"08S01", "communication link failure"}});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    connects = 0;
    OPEN(first, 0x42);
    ASSERT_EQ(runtime::ERRORCODE(), 0) << runtime::FILEERROR();
    if (c.sender == Sender::Program) sendSqlStatement(first, c.statement);
    {
      const SqlConnectionHandOff handOff;
      if (c.sender == Sender::Engine) sendSqlStatement(first, c.statement);
      if (c.transaction) LOGOUT(1, first);
      CLOSE(first);
      if (c.serverEnds) script->endSessions();
      OPEN(second, 0x42);
      ASSERT_EQ(runtime::ERRORCODE(), 0) << runtime::FILEERRORCODE() << " " << runtime::FILEERROR();
      CLOSE(second);
    }
    EXPECT_EQ(connects, c.connects);
  }
}

TEST_F(ConnectionHandOffTest, AFailedOpenAndAStatementByOwnerLeaveTheirConnectionToTheNextOpen) {
  {
    const SqlConnectionHandOff handOff;
    OPEN(missing, 0x42);
    EXPECT_EQ(runtime::ERRORCODE(), runtime::FileNotFoundErr);
    EXPECT_EQ(sendSqlStatementByOwner(missing, "create table missing (ID int)"), 0);
    OPEN(first, 0x42);
    EXPECT_EQ(runtime::ERRORCODE(), 0) << runtime::FILEERROR();
    // A file still open keeps its connection: the second open connects anew.
    OPEN(second, 0x42);
    EXPECT_EQ(runtime::ERRORCODE(), 0) << runtime::FILEERROR();
    CLOSE(second);
    CLOSE(first);
  }
  EXPECT_EQ(connects, 2);
  // Outside a hand-off every open connects.
  OPEN(first, 0x42);
  CLOSE(first);
  OPEN(second, 0x42);
  CLOSE(second);
  EXPECT_EQ(connects, 4);
}

}  // namespace
}  // namespace files
