// The hand-off of a closed SQL file's connection on live servers: a kept connection whose
// session the server ended gives way to a new one, and a connection on which the program sent
// statements of its own is closed, so that the next open never inherits the program's lock,
// setting or schema.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/files/file_driver.h"
#include "platform/files/file_property.h"
#include "platform/files/sql_connect.h"
#include "platform/files/sql_connection_handoff.h"
#include "platform/files/sql_driver.h"
#include "platform/files/sql_owner.h"
#include "platform/runtime/error_state.h"
#include "platform/runtime/field_types.h"
#include "platform/runtime/record_layout.h"
#include "tests/files/sql_servers.h"
#include "tests/files/sql_sessions.h"

namespace files::test {
namespace {

struct Row {
  runtime::Long ID;
};
constexpr runtime::FieldDef kRowFields[] = {GD_FIELD(Row, ID, "ROW:ID")};

class HandOffLiveTest : public ::testing::TestWithParam<LiveServer> {
 protected:
  void SetUp() override {
    GD_LIVE_CONNECTION(GetParam(), owner);
    SqlError error;
    plain = connectSql(owner, error);
    ASSERT_NE(plain, nullptr) << error.state << " " << error.text;
    // Every connection the driver makes notes its session's number.
    previous = setSqlConnector([this](Driver driver, std::string_view text, SqlError& failure) {
      std::unique_ptr<SqlConnection> made = connectSql(odbcConnectionText(driver, text), failure);
      if (made != nullptr) sessions.push_back(sessionNumber(*made));
      return made;
    });
    first = declare(uniqueTableName("gd_handoff_a"));
    second = declare(uniqueTableName("gd_handoff_b"));
    for (FileDeclaration* file : {first.get(), second.get()}) {
      REMOVE(*file);  // left by an earlier run that stopped half-way
      CREATE(*file);
      ASSERT_EQ(runtime::ERRORCODE(), 0) << runtime::FILEERRORCODE() << " " << runtime::FILEERROR();
    }
    // The second table holds the record 1.
    OPEN(*second, 0x42);
    second->recordAs<Row>().ID = 1;
    ADD(*second);
    ASSERT_EQ(runtime::ERRORCODE(), 0) << runtime::FILEERROR();
    CLOSE(*second);
    sessions.clear();
  }

  void TearDown() override {
    if (plain == nullptr) return;
    setSqlConnector(previous);
    for (FileDeclaration* file : {first.get(), second.get()}) {
      if (file == nullptr) continue;
      CLOSE(*file);
      REMOVE(*file);
    }
    if (!otherSchema.empty()) plain->execute("DROP SCHEMA " + otherSchema + " CASCADE", {});
  }

  std::unique_ptr<FileDeclaration> declare(const std::string& name) {
    return std::make_unique<FileDeclaration>(FileSpec{.label = "rows",
                                                      .prefix = "ROW",
                                                      .driver = Driver::Odbc,
                                                      .name = name,
                                                      .owner = owner,
                                                      .fields = kRowFields,
                                                      .recordSize = sizeof(Row)});
  }

  // The first answer row's number of `statement` sent on the open `file` as the program sends.
  std::int32_t answerOf(FileDeclaration& file, const std::string& statement) {
    setProperty(file, PropSqlStatement, statement);
    EXPECT_EQ(runtime::ERRORCODE(), 0) << statement << ": " << runtime::FILEERROR();
    NEXT(file);
    EXPECT_EQ(runtime::ERRORCODE(), 0) << statement << ": " << runtime::FILEERROR();
    return file.recordAs<Row>().ID;
  }

  std::string owner;
  std::string otherSchema;  // PostgreSQL: a schema with a table of the second file's name
  std::unique_ptr<SqlConnection> plain;
  SqlConnector previous;
  std::vector<std::string> sessions;  // the session numbers of the driver's connections
  std::unique_ptr<FileDeclaration> first;
  std::unique_ptr<FileDeclaration> second;
};

// The server ends the session of a kept connection (a kill, a restart): the next open connects
// anew instead of failing on the dead one.
TEST_P(HandOffLiveTest, AKeptConnectionWhoseSessionTheServerEndedGivesWayToANewOne) {
  const SqlConnectionHandOff handOff;
  OPEN(*first, 0x42);
  ASSERT_EQ(runtime::ERRORCODE(), 0) << runtime::FILEERROR();
  CLOSE(*first);
  ASSERT_EQ(sessions.size(), 1u);
  ASSERT_TRUE(endSession(*plain, sessions[0])) << plain->lastError().text;

  OPEN(*second, 0x42);
  ASSERT_EQ(runtime::ERRORCODE(), 0) << runtime::FILEERRORCODE() << " " << runtime::FILEERROR();
  SET(*second);
  NEXT(*second);
  EXPECT_EQ(runtime::ERRORCODE(), 0) << runtime::FILEERROR();
  EXPECT_EQ(second->recordAs<Row>().ID, 1);
  CLOSE(*second);
  EXPECT_EQ(sessions.size(), 2u);
}

// A statement the program sends may leave a lock, a setting or another schema on the session
// whatever its first word. The engine, at work in a hand-off, closes the program's file and
// opens the next: that open gets a session of its own, with none of it.
TEST_P(HandOffLiveTest, TheProgramsStatementsCloseTheirConnectionInsteadOfHandingItOn) {
  struct Case {
    const char* what;
    std::string statement;  // the program's, on the first file
    std::string check;      // on the second file afterwards: 0 when its session is clean
  };
  const std::string number = uniqueTableName("gd");
  std::vector<Case> cases;
  switch (GetParam().backend) {
    case SqlBackend::PostgreSQL: {
      // The second table's name in a schema of its own, with the record 2.
      const std::string other = uniqueTableName("gd_other");
      const std::string table = other + "." + uniqueTableName("gd_handoff_b");
      ASSERT_TRUE(plain->execute("DROP SCHEMA IF EXISTS " + other + " CASCADE", {}));
      ASSERT_TRUE(plain->execute("CREATE SCHEMA " + other, {})) << plain->lastError().text;
      otherSchema = other;
      ASSERT_TRUE(plain->execute("CREATE TABLE " + table + " (id INT)", {}));
      ASSERT_TRUE(plain->execute("INSERT INTO " + table + " VALUES (2)", {}));
      const std::string schemaCheck =
          "SELECT CASE WHEN current_schema() = 'public' THEN 0 ELSE 1 END";
      cases = {
          {"an advisory lock", "SELECT pg_advisory_lock(" + std::to_string(::getpid()) + ")",
           "SELECT count(*) FROM pg_locks WHERE locktype = 'advisory' AND pid = "
           "pg_backend_pid()"},
          {"a schema set by an UPDATE",
           "UPDATE pg_settings SET setting = '" + other + "' WHERE name = 'search_path'",
           schemaCheck},
          {"a schema set after a query", "SELECT 1; SET search_path TO " + other, schemaCheck}};
      break;
    }
    case SqlBackend::MySql:
      cases = {{"an advisory lock", "SELECT GET_LOCK('" + number + "', 0)",
                "SELECT COUNT(*) FROM DUAL WHERE IS_USED_LOCK('" + number + "') = CONNECTION_ID()"},
               {"a session value set by a query", "SELECT @gd_mark := 1",
                "SELECT COUNT(*) FROM DUAL WHERE @gd_mark IS NOT NULL"}};
      break;
    default:
      cases = {{"a session value set by a query",
                "SELECT RDB$SET_CONTEXT('USER_SESSION', 'GD_MARK', '1') FROM RDB$DATABASE",
                "SELECT COUNT(*) FROM RDB$DATABASE WHERE RDB$GET_CONTEXT('USER_SESSION', "
                "'GD_MARK') IS NOT NULL"}};
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    sessions.clear();
    OPEN(*first, 0x42);
    ASSERT_EQ(runtime::ERRORCODE(), 0) << runtime::FILEERROR();
    // Whatever the driver makes of the answer (an UPDATE of pg_settings answers rows), what
    // the statement did stays on the session.
    setProperty(*first, PropSqlStatement, c.statement);
    {
      const SqlConnectionHandOff handOff;
      CLOSE(*first);
      OPEN(*second, 0x42);
      ASSERT_EQ(runtime::ERRORCODE(), 0) << runtime::FILEERRORCODE() << " " << runtime::FILEERROR();
      SET(*second);
      NEXT(*second);
      EXPECT_EQ(runtime::ERRORCODE(), 0) << runtime::FILEERROR();
      EXPECT_EQ(second->recordAs<Row>().ID, 1) << "the record of another schema's table";
      EXPECT_EQ(answerOf(*second, c.check), 0);
      CLOSE(*second);
    }
    EXPECT_EQ(sessions.size(), 2u);
  }
}

INSTANTIATE_TEST_SUITE_P(Servers, HandOffLiveTest, ::testing::ValuesIn(kLiveServers),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace files::test
