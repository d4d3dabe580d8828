// The SQL table manager end to end through ds_FileOpen against the live PostgreSQL, MariaDB and
// Firebird databases, one start of the program after another: version 1 creates the table, its keys
// and its version row; version 2 alters it in place with every row kept; an unchanged start sends
// no statement; a version 3 the server refuses is reported, left unmanaged and tried again,
// and succeeds once its declaration is mended. Columns named with blanks are the ones the driver
// opens. On Firebird a key turned the other way as a whole has its index made again, and a key
// name longer than Firebird keeps is refused before the table is made.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "platform/files/file_declaration.h"
#include "platform/files/file_driver.h"
#include "platform/files/sql_columns.h"
#include "platform/files/sql_connect.h"
#include "platform/files/sql_driver.h"
#include "platform/files/sql_owner.h"
#include "platform/files/sql_quoting.h"
#include "platform/runtime/decimal.h"
#include "platform/runtime/error_state.h"
#include "platform/runtime/field_types.h"
#include "platform/runtime/record_layout.h"
#include "platform/runtime/text_types.h"
#include "tests/upkeep_sql/item_versions.h"
#include "tests/upkeep_sql/live_backend.h"
#include "tests/upkeep_sql/recording_connection.h"
#include "tests/upkeep_sql/table_manager_fixture.h"
#include "upkeep/file_open.h"
#include "upkeep/open_flags.h"
#include "upkeep/registration.h"
#include "upkeep/registration_tables.h"
#include "upkeep/sql_backend.h"
#include "upkeep_sql/statement_execution.h"
#include "upkeep_sql/version_tracking.h"

namespace upkeep_sql {
namespace {

using namespace testing;  // the item declarations and the fixture

TEST_P(TableManagerLiveTest, VersionsOneTwoThreeThroughTheOpen) {
  ASSERT_NO_FATAL_FAILURE(startVersionOne());
  for (const char* values :
       {"1, 'O''Brien', 9.99, 'A-1'", "2, 'Gämma ünï', 9.99, 'B-2'", "3, 'Zed', 12345.67, 'C-3'"})
    run("INSERT INTO " + fullName() + " (id, name, price, code) VALUES (" + values + ")");

  // Version 2: altered in place; every row and value kept, and version 2 written.
  ASSERT_EQ(start<ItemV2>(kFieldsV2, kKeysV2, 2), 0) << runtime::FILEERROR();
  EXPECT_TRUE(managed());
  EXPECT_EQ(storedVersion(), "2");
  EXPECT_FALSE(changes().empty());
  const Lines keysV2 =
      mySql() ? Lines{"k_code:unique", "k_qty:dup", "primary:unique"}
              : Lines{key("k_code") + ":unique", key("k_qty") + ":dup", key("p_id") + ":unique"};
  EXPECT_EQ(indexes(), keysV2);
  run("UPDATE " + fullName() +
      " SET name = 'a name of forty characters, all of them', price = 123456789.01 WHERE id = 3");
  EXPECT_EQ(rows(), (Lines{"1|O'Brien|9.99|A-1|NULL", "2|Gämma ünï|9.99|B-2|NULL",
                           "3|a name of forty characters, all of them|123456789.01|C-3|NULL"}));

  // An unchanged start: its open sends no statement at all.
  ASSERT_EQ(start<ItemV2>(kFieldsV2, kKeysV2, 2), 0) << runtime::FILEERROR();
  EXPECT_EQ(sent, Lines{});
  EXPECT_FALSE(managed()) << "a table that needed nothing is not recorded";
  // Compared in full (/goindeep), an unchanged table queues nothing.
  commandLine("/goindeep");
  ASSERT_EQ(start<ItemV2>(kFieldsV2, kKeysV2, 2), 0) << runtime::FILEERROR();
  commandLine("");
  const StatementQueues& queues = statementQueues();
  EXPECT_TRUE(queues.SQ.empty() && queues.DQ.empty() && queues.AQ.empty())
      << (queues.SQ.empty() ? "" : queues.SQ.front().SQL);
  EXPECT_TRUE(managed());

  // Version 3 refused by the server: reported (the user asked whether to end), nothing marked,
  // the version row left at 2; the next start tries again.
  for (int attempt = 0; attempt < 2; ++attempt) {
    // On PostgreSQL the engine's own guard refuses the code text becoming a number (a warning),
    // and the server then refuses the unique key; elsewhere the server refuses the changes.
    if (std::string_view(GetParam().kind) == "POSTGRES") {
      answerer.addAnswer(runtime::ButtonOk);
      answerer.addAnswer(runtime::ButtonNo);
    } else {
      for (int box = 0; box < 3; ++box) answerer.addAnswer(runtime::ButtonNo);
    }
    if (mySql()) {
      start<ItemV2>(kFieldsV2, kKeysV3Refused, 3);
    } else {
      start<ItemV3Refused>(kFieldsV3Refused, kKeysV3Refused, 3);
    }
    EXPECT_FALSE(managed());
    EXPECT_EQ(storedVersion(), "2");
    EXPECT_FALSE(answerer.shown().empty()) << "the failure is reported to the user";
    EXPECT_FALSE(changes().empty()) << "attempt " << attempt << " tried the change";
  }
  // Mended (on the developer's machine, whose catalogue never saw the refused declaration):
  // version 3 succeeds, rows kept.
  std::filesystem::remove(folder.file("Upg.Vkf"));
  ASSERT_EQ(start<ItemV3>(kFieldsV3, kKeysV2, 3), 0) << runtime::FILEERROR();
  EXPECT_TRUE(managed());
  EXPECT_EQ(storedVersion(), "3");
  EXPECT_EQ(rows(),
            (Lines{"1|O'Brien|9.99|A-1|NULL|NULL", "2|Gämma ünï|9.99|B-2|NULL|NULL",
                   "3|a name of forty characters, all of them|123456789.01|C-3|NULL|NULL"}));
}

// The kind of server is one kind however its letters are written: told "Postgres", "Myodbc 3"
// or "Firebird", the engine makes the table, its keys and its version row as for the kind in
// upper case.
TEST_P(TableManagerLiveTest, TheServerKindIsReadWithoutRegardToLetterCase) {
  kind = runtime::LOWER(GetParam().kind);
  kind[0] = runtime::UPPER(kind.substr(0, 1))[0];  // "Postgres", "Myodbc 3", "Firebird"
  startVersionOne();
}

// A FILE whose name holds a statement of its own is one table name to the server: the open
// that looks for its table never runs the statement, and the table the statement names stands.
TEST_P(TableManagerLiveTest, ATableNameThatHoldsAStatementNeverRunsIt) {
  // Two tables of the user's: the FILE's name starts with the first and drops the second.
  const std::string first = files::test::uniqueTableName("t");
  const std::string canary = GetParam().database + files::test::uniqueTableName("cn");
  for (const std::string& name : {GetParam().database + first, canary}) {
    remember(name);
    run("CREATE TABLE " + name + " (id INTEGER)");
  }
  table = first + "; DROP TABLE " + canary;
  start<ItemV1>(kFieldsV1, kKeysV1, 1);
  // The table as the server keeps the name, quoted.
  const files::SqlBackend backend = plain->backend();
  const std::string made =
      GetParam().database +
      files::quoteIdentifier(backend, files::namedInCase(backend, table)).value_or("");
  plain->execute("DROP TABLE " + made, {});
  ASSERT_TRUE(plain->execute("SELECT COUNT(*) FROM " + canary, {}))
      << "the table named in the FILE's name was dropped: " << plain->lastError().text;
  files::SqlRow row;
  while (plain->fetch(row)) {
  }
}

// Columns named by external names that carry an option after a spaced separator: the table
// gets the bare names, and a key over two of them covers both.
struct Optioned {
  runtime::Long ID;
  runtime::CString<11> NAME;
};
constexpr runtime::FieldDef kOptionedFields[] = {
    GD_FIELD(Optioned, ID, "ITM:ID").withExternalName("id | READONLY"),
    GD_FIELD(Optioned, NAME, "ITM:NAME").withExternalName("name | CHECKFORNULL")};
constexpr files::KeySpec kOptionedKeys[] = {{"ITM:K_ID_NAME", 0, {1, 2}}};

TEST_P(TableManagerLiveTest, AKeyOverColumnsWithOptionsCoversEachColumn) {
  ASSERT_EQ(start<Optioned>(kOptionedFields, kOptionedKeys, 1), 0)
      << runtime::FILEERROR() << "\n"
      << ::testing::PrintToString(sent);
  run("INSERT INTO " + fullName() + " (id, name) VALUES (1, 'a')");
  run("INSERT INTO " + fullName() + " (id, name) VALUES (1, 'b')");
  EXPECT_FALSE(plain->execute("INSERT INTO " + fullName() + " (id, name) VALUES (1, 'a')", {}))
      << "the key is unique over both columns";
  Lines stored = rows();
  std::sort(stored.begin(), stored.end());
  EXPECT_EQ(stored, (Lines{"1|a", "1|b"}));
}

// Columns named by external names with blanks: outside double quotes the blanks go ("Full
// Name" is the column FullName), inside them they stay, a memo keeps its own. The table the
// manager makes is the one the driver opens, writes and reads; a key over a column whose name
// holds a blank is made over that column, and a full comparison then finds nothing to do.
struct Spaced {
  runtime::Long ID;
  runtime::CString<21> NAME;
  runtime::CString<11> CODE;
};
constexpr runtime::FieldDef kSpacedFields[] = {
    GD_FIELD(Spaced, ID, "ITM:ID").withExternalName("Item Number"),
    GD_FIELD(Spaced, NAME, "ITM:NAME").withExternalName("Full Name | READONLY"),
    GD_FIELD(Spaced, CODE, "ITM:CODE").withExternalName("\"Item Code\"")};
constexpr files::KeySpec kSpacedKeys[] = {{"ITM:P_ID", files::KeyPrimary, {1}},
                                          {"ITM:K_NAME", files::KeyDup, {2}},
                                          {"ITM:K_CODE", files::KeyDup, {3, -2}}};
constexpr files::MemoSpec kSpacedMemos[] = {{"ITM:NOTES", 200, files::MemoKindBlob, "Long Notes"}};

TEST_P(TableManagerLiveTest, ColumnsNamedWithBlanksAreMadeOpenedWrittenAndRead) {
  ASSERT_EQ(start<Spaced>(kSpacedFields, kSpacedKeys, 1, kSpacedMemos), 0)
      << runtime::FILEERROR() << "\n"
      << ::testing::PrintToString(sent);
  files::FileDeclaration& items = file();
  for (int id = 1; id <= 2; ++id) {
    files::CLEAR(items);
    items.recordAs<Spaced>().ID = id;
    items.recordAs<Spaced>().NAME = "name " + std::to_string(id);
    items.recordAs<Spaced>().CODE = "C-" + std::to_string(id);
    items.memo(1)->assign("notes of " + std::to_string(id));
    files::ADD(items);
    ASSERT_EQ(runtime::ERRORCODE(), 0) << runtime::FILEERROR();
  }
  files::CLEAR(items);
  items.recordAs<Spaced>().ID = 2;
  files::GET(items, *items.key(1));
  ASSERT_EQ(runtime::ERRORCODE(), 0) << runtime::FILEERROR();
  EXPECT_EQ(items.recordAs<Spaced>().NAME.text(), "name 2");
  EXPECT_EQ(items.recordAs<Spaced>().CODE.text(), "C-2");
  EXPECT_EQ(items.memo(1)->content(), "notes of 2");

  const auto quoted = [&](const char* name) {
    return files::quoteIdentifier(plain->backend(), files::namedInCase(plain->backend(), name))
        .value_or("");
  };
  ASSERT_TRUE(plain->execute("SELECT " + quoted("ItemNumber") + ", " + quoted("FullName") + ", " +
                                 quoted("Item Code") + ", " + quoted("Long Notes") + " FROM " +
                                 fullName() + " ORDER BY 1",
                             {}))
      << plain->lastError().text;
  Lines stored;
  for (files::SqlRow row; plain->fetch(row);) {
    std::string line;
    for (const files::SqlCell& cell : row)
      line += (line.empty() ? "" : "|") + cell.value.value_or("NULL");
    stored.push_back(line);
  }
  EXPECT_EQ(stored, (Lines{"1|name 1|C-1|notes of 1", "2|name 2|C-2|notes of 2"}));
  EXPECT_EQ(indexes().size(), 3u) << ::testing::PrintToString(indexes());

  commandLine("/goindeep");
  ASSERT_EQ(start<Spaced>(kSpacedFields, kSpacedKeys, 1, kSpacedMemos), 0) << runtime::FILEERROR();
  commandLine("");
  const StatementQueues& queues = statementQueues();
  EXPECT_TRUE(queues.SQ.empty() && queues.DQ.empty() && queues.AQ.empty())
      << (queues.SQ.empty() ? "" : queues.SQ.front().SQL);
}

// Keys each way: wholly descending (a primary key, an index), ascending (a unique key) and
// mixed; then each turned the other way, the mixed one wholly descending.
constexpr files::KeySpec kKeysDescending[] = {{"ITM:P_ID", files::KeyPrimary, {-1}},
                                              {"ITM:K_NAME", files::KeyDup, {-2}},
                                              {"ITM:K_CODE", 0, {4}},
                                              {"ITM:K_MIX", files::KeyDup, {2, -4}}};
constexpr files::KeySpec kKeysTurned[] = {{"ITM:P_ID", files::KeyPrimary, {1}},
                                          {"ITM:K_NAME", files::KeyDup, {2}},
                                          {"ITM:K_CODE", 0, {-4}},
                                          {"ITM:K_MIX", files::KeyDup, {-2, -4}}};

// A Firebird index runs one way as a whole: descending for a key whose every component is,
// ascending otherwise. A key turned the other way at a new version has its index (a primary
// key's too) dropped and made again running the new way, rows kept; a full comparison then
// finds nothing to do.
class OneWayIndexLiveTest : public TableManagerLiveTest {};

TEST_P(OneWayIndexLiveTest, AKeyTurnedTheOtherWayIsRebuiltWhereAnIndexRunsOneWay) {
  const struct {
    std::span<const files::KeySpec> keys;
    Lines directions;
  } steps[] = {
      {kKeysDescending,
       {key("k_code") + ":asc", key("k_mix") + ":asc", key("k_name") + ":desc",
        key("p_id") + ":desc"}},
      {kKeysTurned,
       {key("k_code") + ":desc", key("k_mix") + ":desc", key("k_name") + ":asc",
        key("p_id") + ":asc"}},
      {kKeysDescending,
       {key("k_code") + ":asc", key("k_mix") + ":asc", key("k_name") + ":desc",
        key("p_id") + ":desc"}},
  };
  const Lines kept = {"1|O'Brien|9.99|A-1", "2|Zed|12345.67|B-2"};
  std::int16_t version = 0;
  for (const auto& step : steps) {
    SCOPED_TRACE("version " + std::to_string(++version));
    ASSERT_EQ(start<ItemV1>(kFieldsV1, step.keys, version), 0) << runtime::FILEERROR() << "\n"
                                                               << ::testing::PrintToString(sent);
    if (version == 1) {
      for (const char* values : {"1, 'O''Brien', 9.99, 'A-1'", "2, 'Zed', 12345.67, 'B-2'"})
        run("INSERT INTO " + fullName() + " (id, name, price, code) VALUES (" + values + ")");
    }
    // The rows first: a statement of the test's own connection that ordered them by the
    // primary key's index would keep that index in use, and its drop waiting.
    EXPECT_EQ(rows(), kept);
    EXPECT_EQ(storedVersion(), std::to_string(version));
    EXPECT_EQ(indexDirections(), step.directions);

    commandLine("/goindeep");
    ASSERT_EQ(start<ItemV1>(kFieldsV1, step.keys, version), 0) << runtime::FILEERROR();
    commandLine("");
    const StatementQueues& queues = statementQueues();
    EXPECT_TRUE(queues.SQ.empty() && queues.DQ.empty() && queues.AQ.empty())
        << (queues.SQ.empty() ? "" : queues.SQ.front().SQL);
  }
}

// A key whose SQL name is longer than the 31 bytes Firebird keeps, given as its external name or
// made from a long label, is refused before any statement is sent: one report names the key,
// the server and the limit, the open fails with the same words, and no table is made.
class LongKeyNameLiveTest : public TableManagerLiveTest {};

TEST_P(LongKeyNameLiveTest, AKeyNameLongerThanTheServerKeepsIsRefusedBeforeTheCreate) {
  const struct {
    files::KeySpec key;
    const char* label;
  } cases[] = {
      {{"ITM:K_NAME", files::KeyDup, {2}, "items_by_name_and_then_some_more"}, "ITM:K_name"},
      {{"ITM:K_A_KEY_NAME_OF_THIRTY_TWO_BYTES", 0, {4}}, "ITM:K_a_key_name_of_thirty_two_bytes"},
  };
  std::int16_t version = 0;  // each declaration its own version
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    const files::KeySpec keys[] = {kKeysV1[0], c.key};
    const std::size_t before = answerer.shown().size();
    answerer.addAnswer(runtime::ButtonNo);  // go on without ending the program
    EXPECT_EQ(start<ItemV1>(kFieldsV1, keys, ++version), runtime::FileSystemErr);
    const std::string words = "Key " + std::string(c.label) + ": its SQL name ";
    EXPECT_NE(runtime::FILEERROR().find(words), std::string::npos) << runtime::FILEERROR();
    EXPECT_NE(runtime::FILEERROR().find("Firebird keeps at most 31"), std::string::npos)
        << runtime::FILEERROR();
    const std::vector<runtime::MessageRequest> shown = answerer.shown();
    ASSERT_EQ(shown.size(), before + 1);
    EXPECT_NE(shown.back().text.find(words), std::string::npos) << shown.back().text;
    EXPECT_NE(shown.back().text.find("Firebird keeps at most 31"), std::string::npos);
    EXPECT_TRUE(changes().empty()) << ::testing::PrintToString(changes());
    EXPECT_FALSE(managed());
    const std::optional<std::vector<files::SqlColumnInfo>> columns =
        plain->columns("", runtime::UPPER(table));
    ASSERT_TRUE(columns.has_value()) << plain->lastError().text;
    EXPECT_TRUE(columns->empty()) << "no table was made";
  }
}

INSTANTIATE_TEST_SUITE_P(Servers, TableManagerLiveTest, ::testing::ValuesIn(kServerCases),
                         [](const auto& info) { return std::string(info.param.server.name); });
INSTANTIATE_TEST_SUITE_P(Servers, LongKeyNameLiveTest,
                         ::testing::ValuesIn(serverCasesOnFirebird(true)),
                         [](const auto& info) { return std::string(info.param.server.name); });
// Only Firebird orders a whole index one way.
INSTANTIATE_TEST_SUITE_P(Servers, OneWayIndexLiveTest,
                         ::testing::ValuesIn(serverCasesOnFirebird(true)),
                         [](const auto& info) { return std::string(info.param.server.name); });

}  // namespace
}  // namespace upkeep_sql
