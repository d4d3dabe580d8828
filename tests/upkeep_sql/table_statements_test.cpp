// The statements that create a table and its keys, as a scripted server receives them: the
// whole CREATE TABLE of one declaration on six backends, each key kind on each backend, the
// key statements the comparison asks for, and a creation the server refuses.
#include <gtest/gtest.h>

#include "platform/runtime/field_types.h"
#include "platform/runtime/text_types.h"
#include "tests/upkeep_sql/sql_engine_fixture.h"
#include "upkeep/open_flags.h"
#include "upkeep_sql/column_tables.h"
#include "upkeep_sql/dialect_rules.h"
#include "upkeep_sql/interpret_structure.h"
#include "upkeep_sql/key_statements.h"
#include "upkeep_sql/sql_datatype.h"
#include "upkeep_sql/statement_execution.h"
#include "upkeep_sql/structure_queues.h"
#include "upkeep_sql/table_creation.h"
#include "upkeep_sql/table_in_hand.h"

namespace upkeep_sql {
namespace {

using runtime::ButtonNo;

// The record the declaration describes, with five fields. Key specs below refer to these fields by
// their 1-based position, so ID is 1 and CODE is 5; a negative number marks that component
// descending, so {3, -4} becomes ([PRICE], [QTY] DESC).
struct Item {
  Item() {}
  runtime::Long ID;
  // CString<31> comes out as a 30-character varchar on every backend, one less than its size.
  runtime::CString<31> NAME;
  // DecimalField<7, 2> is decimal(7,2) on most backends but decimal(8,2) on MySQL and numeric(8,2)
  // on Postgres, as the expected statements show.
  runtime::DecimalField<7, 2> PRICE;
  // UShort has a different column type on each server: integer, number(5,0) on Oracle, and
  // smallint unsigned on MySQL.
  runtime::UShort QTY;
  runtime::String<4> CODE;
};
// Each column takes its name from the part of the label after the colon, so ITM:PRICE becomes the
// PRICE column.
constexpr runtime::FieldDef kItemFields[] = {
    GD_FIELD(Item, ID, "ITM:ID"),       GD_FIELD(Item, NAME, "ITM:NAME"),
    GD_FIELD(Item, PRICE, "ITM:PRICE"), GD_FIELD(Item, QTY, "ITM:QTY"),
    GD_FIELD(Item, CODE, "ITM:CODE"),
};
// Every key kind: a one-column primary key (written inline), a unique key, a DUP key the
// declaration is master of (an index), a DUP key it is not (nothing), a unique key with a
// descending component.
constexpr files::KeySpec kItemKeys[] = {
    {"ITM:P_ID", files::KeyPrimary, {1}},
    {"ITM:K_NAME", files::KeyNoCase, {2}},
    {"ITM:K_PRICE", files::KeyDup, {3, -4}},
    {"ITM:K_QTY", files::KeyDup, {4}},
    {"ITM:K_CODE", 0, {5, -2}},
};
// The memo has no Item field; it becomes the last column of the table, as image, blob or bytea
// depending on the backend.
constexpr files::MemoSpec kItemMemos[] = {{"ITM:NOTES", 2000, files::MemoKindMemo}};
constexpr files::FileSpec kItemSpec{.label = "items",
                                    .prefix = "ITM",
                                    .fields = kItemFields,
                                    .recordSize = sizeof(Item),
                                    .keys = kItemKeys,
                                    .memos = kItemMemos};

// The code is what ds_SetSQLNames and ds_CreateSQLTable receive; kind goes into the ODBCDB option;
// caseMode is stored in the case state. The three ODBC servers share the code "ODB" and differ
// only by kind.
struct Backend {
  const char* code;
  const char* kind;
  std::int32_t caseMode;
};
// A caseMode of 0 keeps names as given. Firebird's 2 upper-cases the table name to ITEMS.
// Postgres's -1 lower-cases the table, column and key names.
constexpr Backend kMss{"MSS", "", 0}, kOra{"ORA", "", 0}, kAsa{"ASA", "", 0},
    kMySql{"ODB", "MYODBC 3", 0}, kFirebird{"ODB", "FIREBIRD", 2}, kPostgres{"ODB", "POSTGRES", -1};

class TableStatementsTest : public testing::SqlEngineTest {
 protected:
  // Reads the declaration for `backend` as the table manager does before a creation; the
  // K_PRICE key is one the declaration is master of, ID an autonumber column.
  void prepare(const Backend& backend, const char* table = "Items") {
    upkeep::registration().options.ODBCDB = backend.kind;
    caseState() = {.CaseMode = backend.caseMode, .CaseModeSet = 1};
    tableInHand().SqlTableName = table;
    tableInHand().OutFileName = "items";
    // This empties the queues left by an earlier run, so that SQ indexes in later tests start at
    // the first statement CreateKeys queues.
    statementQueues() = {};
    // The IQ entry marks ITM:ID as this table's autonumber column. That is why ID becomes
    // IDENTITY, AUTO_INCREMENT, serial, or a Firebird generator and trigger. Tests that clear IQ
    // get a plain integer instead.
    columnTables().IQ = {{.TABLENAME = table, .FIELDNAME = CasedName("ITM:ID")}};
    const files::FileDeclaration file(kItemSpec);
    ds_InterpretStructure(file);
    // Entry 2 is K_PRICE, counting P_ID and K_NAME as 0 and 1. Being master of it makes that DUP
    // key produce a CREATE INDEX, while K_QTY at entry 3 stays at 0 and yields no statement.
    declaredStructure().KDQ.entries[2].DCTMASTER = 1;
    // Naming comes after interpretation and after the master flag is set, because it fills SQLNAME
    // and SQLKEYNAME from the interpreted entries. For example, it produces ITEMS_P_ID on MSS but
    // keeps P_ID on MySQL.
    ds_SetSQLNames(backend.code);
    // Only calls made after this point are recorded, so statements() holds just what the step
    // under test sends.
    script->clearCalls();
  }
  std::vector<std::string> create(const Backend& backend) {
    prepare(backend);
    // ds_CreateSQLTable returns 0 on success and 1 when the server refuses a statement or a field
    // has no column type.
    EXPECT_EQ(ds_CreateSQLTable(backend.code), 0);
    return script->statements();
  }
};

TEST_F(TableStatementsTest, CreateTableWithItsKeysOnEachBackend) {
  // On MSS the one-column primary key is written inline, unique keys become named constraints
  // added afterwards, the master DUP key becomes an index, and K_CODE's -2 turns into NAME DESC.
  EXPECT_EQ(create(kMss),
            (std::vector<std::string>{
                "Create Table [Items] ([ID] int IDENTITY(1,1) NOT NULL CONSTRAINT [ITEMS_P_ID] "
                "PRIMARY KEY, [NAME] varchar(30), [PRICE] decimal(7,2), [QTY] integer, [CODE] "
                "char(4), [NOTES] image)",
                "ALTER TABLE [Items] ADD CONSTRAINT [ITEMS_K_NAME] UNIQUE ([NAME])",
                "CREATE INDEX [ITEMS_K_PRICE] ON [Items] ([PRICE], [QTY] DESC)",
                "ALTER TABLE [Items] ADD CONSTRAINT [ITEMS_K_CODE] UNIQUE ([CODE], [NAME] DESC)"}));
  // Creating an IDENTITY column on MSS sets this open flag.
  EXPECT_EQ(upkeep::openFlags().IdentityInsertNeeded, 1);

  // Oracle gives ID a named NOT NULL constraint and no autonumber clause. A unique key with a
  // descending component becomes a CREATE UNIQUE INDEX rather than a constraint.
  EXPECT_EQ(create(kOra),
            (std::vector<std::string>{
                "Create Table Items (\"ID\" number(10,0) CONSTRAINT nn_ITM_ID NOT NULL "
                "CONSTRAINT \"ITEMS_P_ID\" PRIMARY KEY, \"NAME\" varchar2(30), \"PRICE\" "
                "number(7,2), \"QTY\" number(5,0), \"CODE\" char(4), \"NOTES\" blob)",
                "ALTER TABLE Items ADD CONSTRAINT \"ITEMS_K_NAME\" UNIQUE (NAME)",
                "CREATE INDEX ITEMS_K_PRICE ON Items (PRICE, QTY DESC)",
                "CREATE UNIQUE INDEX ITEMS_K_CODE ON Items (CODE, NAME DESC)"}));

  // ASA leaves unique constraints unnamed, and its index name carries no table prefix.
  EXPECT_EQ(create(kAsa),
            (std::vector<std::string>{
                "Create Table \"Items\" (\"ID\" integer IDENTITY NOT NULL PRIMARY KEY, \"NAME\" "
                "varchar(30), \"PRICE\" decimal(7,2), \"QTY\" integer, \"CODE\" char(4), "
                "\"NOTES\" blob)",
                "ALTER TABLE \"Items\" ADD UNIQUE (\"NAME\")",
                "CREATE INDEX \"K_PRICE\" ON \"Items\" (\"PRICE\", \"QTY\" DESC)",
                "ALTER TABLE \"Items\" ADD UNIQUE (\"CODE\", \"NAME\" DESC)"}));

  // MySQL keeps the declared key names without a table prefix and appends the storage engine it
  // also records in mysqlType.
  EXPECT_EQ(create(kMySql),
            (std::vector<std::string>{
                "Create Table `Items` ( `ID` int NOT NULL AUTO_INCREMENT PRIMARY KEY,  `NAME` "
                "varchar(30),  `PRICE` decimal(8,2),  `QTY` smallint unsigned,  `CODE` char(4),  "
                "`NOTES` blob) ENGINE = MyISAM",
                "ALTER TABLE `Items` ADD CONSTRAINT `K_NAME` UNIQUE (`NAME`)",
                "CREATE INDEX `K_PRICE` ON `Items` (`PRICE`, `QTY` DESC)",
                "ALTER TABLE `Items` ADD CONSTRAINT `K_CODE` UNIQUE (`CODE`, `NAME` DESC)"}));
  EXPECT_EQ(upkeep::registration().options.mysqlType, "MyISAM");

  // Firebird drops DESC from keys that are only partly descending, so (PRICE, QTY) loses it. The
  // autonumber column is made from a generator and an insert trigger, sent after the keys.
  EXPECT_EQ(create(kFirebird),
            (std::vector<std::string>{
                "Create Table \"ITEMS\" ( \"ID\" integer NOT NULL CONSTRAINT \"ITEMS_P_ID\" "
                "PRIMARY KEY,  \"NAME\" varchar(30),  \"PRICE\" decimal(7,2),  \"QTY\" integer,  "
                "\"CODE\" char(4),  \"NOTES\" blob)",
                "ALTER TABLE \"ITEMS\" ADD CONSTRAINT \"ITEMS_K_NAME\" UNIQUE (NAME)",
                "CREATE INDEX \"ITEMS_K_PRICE\" ON \"ITEMS\" (PRICE, QTY)",
                "ALTER TABLE \"ITEMS\" ADD CONSTRAINT \"ITEMS_K_CODE\" UNIQUE (CODE, NAME)",
                "Create Generator \"ITM_ID\"",
                "Create Trigger \"Get_Next_ITM_ID\" for \"ITEMS\" Active Before Insert position 0 "
                "as Begin  if (New.\"ID\" = 0 or New.\"ID\" is NULL ) then   New.\"ID\" = "
                "GEN_ID(\"ITM_ID\",1); end"}));

  // Postgres puts the table in the public schema, uses serial for the autonumber column,
  // lower-cases every name and also drops DESC from the key columns.
  EXPECT_EQ(create(kPostgres),
            (std::vector<std::string>{
                "Create Table \"public\".\"items\" ( \"id\" serial CONSTRAINT \"items_p_id\" "
                "PRIMARY KEY,  \"name\" varchar(30),  \"price\" numeric(8,2),  \"qty\" integer,  "
                "\"code\" char(4),  \"notes\" bytea) WITHOUT OIDS;",
                "ALTER TABLE \"public\".\"items\" ADD CONSTRAINT \"items_k_name\" UNIQUE "
                "(\"name\")",
                "CREATE INDEX \"items_k_price\" ON \"public\".\"items\" (\"price\", \"qty\")",
                "ALTER TABLE \"public\".\"items\" ADD CONSTRAINT \"items_k_code\" UNIQUE "
                "(\"code\", \"name\")"}));
}

TEST_F(TableStatementsTest, KeyNamesOfTwoTablesNeverCollideWhereNamesArePerSchema) {
  // substr(1, 11) strips the opening bracket or quote, which shows SQLKEYNAME is stored unquoted.
  // For example, "[ORDERS_P_ID]" becomes ORDERS_P_ID, whose eleven characters are the table name,
  // an underscore and the declared key name.
  const std::pair<Backend, const char*> primaryNames[] = {{kMss, "[ORDERS_P_ID]"},
                                                          {kOra, "\"ORDERS_P_ID\""},
                                                          {kFirebird, "\"ORDERS_P_ID\""},
                                                          {kPostgres, "\"orders_p_id\""}};
  for (const auto& [backend, name] : primaryNames) {
    prepare(backend, "Orders");
    EXPECT_EQ(declaredStructure().KDQ.entries[0].SQLKEYNAME, std::string(name).substr(1, 11));
  }
  // Per-table names stay as declared; an external name is always kept; a long table name is
  // cut so that the key's own name stays whole.
  prepare(kMySql, "Orders");
  // On MySQL key names belong to their table, so the declared P_ID is kept without a prefix.
  EXPECT_EQ(declaredStructure().KDQ.entries[0].SQLKEYNAME, "P_ID");
  prepare(kOra, "A_VERY_LONG_TABLE_NAME_FOR_ORACLE");
  // The table part is cut to its first 23 characters, A_VERY_LONG_TABLE_NAME_, so that with
  // _K_NAME the key name is 30 characters long.
  EXPECT_EQ(declaredStructure().KDQ.entries[1].SQLKEYNAME, "A_VERY_LONG_TABLE_NAME__K_NAME");
}

TEST_F(TableStatementsTest, PrimaryKeyOfSeveralColumnsAndAPostgresSchema) {
  prepare(kPostgres);
  // A schema other than public makes the first statement a CREATE SCHEMA.
  tableInHand().TableSchema = "Shop";
  KdqEntry& primary = declaredStructure().KDQ.entries[0];
  // FIELDS, NUMFIELDS and FIELDNUMS are changed together to describe the same two columns: {5, 2}
  // means CODE and then NAME.
  primary.FIELDS = " code name";
  primary.NUMFIELDS = 2;
  primary.FIELDNUMS = {5, 2};
  // With no autonumber entry, id is a plain integer, and the primary key no longer sits on it.
  columnTables().IQ.clear();
  ASSERT_EQ(ds_CreateSQLTable("ODB"), 0);
  const std::vector<std::string> sent = script->statements();
  ASSERT_GE(sent.size(), 3u);
  EXPECT_EQ(sent[0], "Create Schema \"Shop\"");
  EXPECT_EQ(sent[1].rfind("Create Table \"Shop\".\"items\" ( \"id\" integer,  ", 0), 0u);
  // Each column of a several-column primary key gets NOT NULL inside the CREATE TABLE.
  EXPECT_NE(sent[1].find("\"name\" varchar(30) NOT NULL"), std::string::npos);
  EXPECT_NE(sent[1].find("\"code\" char(4) NOT NULL"), std::string::npos);
  EXPECT_EQ(sent[1].find("PRIMARY KEY"), std::string::npos);
  // The several-column primary key is sent as the first statement after the table.
  EXPECT_EQ(sent[2],
            "ALTER TABLE \"Shop\".\"items\" ADD CONSTRAINT \"items_p_id\" PRIMARY KEY "
            "(\"code\", \"name\")");
}

TEST_F(TableStatementsTest, FirebirdKeysDescendingInEveryComponentGetDescendingIndexes) {
  // Every key of the declaration turned wholly descending; the DUP key the declaration is not
  // master of stays without a statement.
  prepare(kFirebird);
  // The loop negates the absolute value so that every component ends up descending, including
  // those that already were.
  for (KdqEntry& key : declaredStructure().KDQ.entries)
    for (std::int16_t& number : key.FIELDNUMS)
      number = static_cast<std::int16_t>(-std::abs(number));
  columnTables().IQ.clear();
  ASSERT_EQ(ds_CreateSQLTable("ODB"), 0);
  std::vector<std::string> sent = script->statements();
  ASSERT_FALSE(sent.empty());
  // An inline primary key whose components are all descending gets a descending index with the
  // constraint's own name.
  EXPECT_NE(sent[0].find("\"ID\" integer NOT NULL CONSTRAINT \"ITEMS_P_ID\" PRIMARY KEY USING "
                         "DESCENDING INDEX \"ITEMS_P_ID\","),
            std::string::npos)
      << sent[0];
  // With IQ cleared there is no generator or trigger, so the remaining statements are exactly the
  // three key statements.
  sent.erase(sent.begin());
  EXPECT_EQ(sent, (std::vector<std::string>{
                      "ALTER TABLE \"ITEMS\" ADD CONSTRAINT \"ITEMS_K_NAME\" UNIQUE (NAME) USING "
                      "DESCENDING INDEX \"ITEMS_K_NAME\"",
                      "CREATE DESCENDING INDEX \"ITEMS_K_PRICE\" ON \"ITEMS\" (PRICE, QTY)",
                      "ALTER TABLE \"ITEMS\" ADD CONSTRAINT \"ITEMS_K_CODE\" UNIQUE (CODE, NAME) "
                      "USING DESCENDING INDEX \"ITEMS_K_CODE\""}));

  // A primary key of several columns, added after the table.
  prepare(kFirebird);
  KdqEntry& primary = declaredStructure().KDQ.entries[0];
  primary.FIELDS = " CODE NAME";
  primary.NUMFIELDS = 2;
  primary.FIELDNUMS = {-5, -2};
  columnTables().IQ.clear();
  ASSERT_EQ(ds_CreateSQLTable("ODB"), 0);
  sent = script->statements();
  ASSERT_GE(sent.size(), 2u);
  // The several-column primary key follows the table directly and still gets the descending index
  // clause.
  EXPECT_EQ(sent[1],
            "ALTER TABLE \"ITEMS\" ADD CONSTRAINT \"ITEMS_P_ID\" PRIMARY KEY (CODE, NAME) USING "
            "DESCENDING INDEX \"ITEMS_P_ID\"");
}

TEST_F(TableStatementsTest, SecondAutonumberFieldIsReportedAndStaysOrdinary) {
  prepare(kMss);
  // A second autonumber entry, for QTY, sits alongside ID's entry from prepare.
  columnTables().IQ.push_back({.TABLENAME = "Items", .FIELDNAME = "ITM:QTY"});
  upkeep::registration().options.blankZero = 1;
  // The answer closes the message about the second autonumber field, and the creation goes on.
  answerer.addAnswer(ButtonNo);
  ASSERT_EQ(ds_CreateSQLTable("MSS"), 0);
  ASSERT_EQ(answerer.shown().size(), 1u);
  EXPECT_NE(answerer.shown()[0].text.find("Only 1 per file permitted! Field:"), std::string::npos);
  // The message names the field and then the table.
  EXPECT_NE(answerer.shown()[0].text.find("Qty Items"), std::string::npos);
  // QTY is written as an ordinary integer rather than IDENTITY, and in this run it carries Default
  // 0.
  EXPECT_NE(script->statements()[0].find("[QTY] integer Default 0,"), std::string::npos);
}

TEST_F(TableStatementsTest, KeyStatementsTheComparisonAsksFor) {
  prepare(kOra);
  KdqEntry& name = declaredStructure().KDQ.entries[1];
  // BuildKey reads the key's columns from KDQ.current, so the key has to be placed there first.
  declaredStructure().KDQ.current = name;
  const std::string columns = CommaSeperateAndDescCheck("D", "ORA");
  // With the fifth argument at 0 the key is sent as a constraint, and with 1 as a unique index.
  // The name is used exactly as passed, with no table prefix.
  EXPECT_EQ(BuildKey(name.ATT, columns, "K_NAME", "ORA", 0, 0),
            "ALTER TABLE Items ADD CONSTRAINT \"K_NAME\" UNIQUE (NAME)");
  EXPECT_EQ(BuildKey(name.ATT, columns, "K_NAME", "ORA", 1, 0),
            "CREATE UNIQUE INDEX \"K_NAME\" ON Items (NAME)");
  // With both numeric flags at zero, a DUP key yields an empty string.
  EXPECT_EQ(BuildKey(" dup", columns, "K_DUP", "ORA", 0, 0), "") << "DUP without force or index";
  EXPECT_EQ(BuildKey(" primary", columns, "PK", "ORA", 0, 0),
            "Alter Table Items ADD CONSTRAINT \"PK\" PRIMARY KEY (NAME)");

  prepare(kPostgres);
  declaredStructure().KDQ.current = declaredStructure().KDQ.entries[2];
  // A non-unique Postgres index leaves a double space where UNIQUE would go, names the btree
  // method, and lower-cases the key name.
  EXPECT_EQ(BuildKey(" dup", CommaSeperateAndDescCheck("D", "ODB"), "K_Price", "ODB", 1, 0),
            "CREATE  INDEX \"k_price\" ON \"public\".\"items\" USING btree (\"price\", \"qty\")");

  // On Firebird a live key put back runs as that key, whatever declared key was looked at last.
  prepare(kFirebird);
  declaredStructure().KDQ.current = declaredStructure().KDQ.entries[2];
  // When the last argument is "S", the descending check reads this live key and ignores
  // KDQ.current, which is why the next call is shaped by live alone.
  SkdqEntry& live = liveStructure().SKDQ.current;
  live.NUMFIELDS = 1;
  // A single descending component, -2, makes the whole index DESCENDING.
  live.FIELDNUMS = {-2};
  EXPECT_EQ(BuildKey(" dup", "NAME", "K_OLD", "ODB", 1, 1, "S"),
            "CREATE  DESCENDING INDEX \"K_OLD\" ON \"ITEMS\" (NAME)");
  live.FIELDNUMS = {2};
  // Declared components that are all descending do not matter here: the live key is ascending, so
  // the index is plain.
  declaredStructure().KDQ.current.FIELDNUMS = {-4, -6};
  EXPECT_EQ(BuildKey(" dup", "NAME", "K_OLD", "ODB", 1, 1, "S"),
            "CREATE  INDEX \"K_OLD\" ON \"ITEMS\" (NAME)");

  // Drops, per backend.
  const struct {
    Backend backend;
    const char* attributes;
    std::uint8_t isIndex;
    const char* expected;
  } drops[] = {
      {kMss, " nocase", 0, "Alter Table [Items] Drop Constraint [K_NAME]"},
      {kMss, " dup", 1, "Drop Index [Items].[K_NAME]"},
      {kMySql, " primary", 0, "Alter Table `Items` Drop PRIMARY Key"},
      {kMySql, " dup", 1, "Alter Table `Items` Drop Index `PRIMARY`"},
      {kPostgres, " nocase", 0,
       "Alter Table \"public\".\"items\" Drop Constraint \"K_NAME\" "
       "RESTRICT"},
      {kFirebird, " dup", 1, "Drop Index \"K_NAME\""},
      {kAsa, " primary", 0, "Alter Table \"Items\" Drop Primary Key"},
  };
  for (const auto& d : drops) {
    prepare(d.backend);
    // On MySQL the primary key's name is PRIMARY, so that name is passed for both the constraint
    // and the index drop.
    const char* key = std::string_view(d.backend.kind) == "MYODBC 3" ? "PRIMARY" : "K_NAME";
    EXPECT_EQ(DropKey(d.attributes, key, "Items", d.backend.code, d.isIndex), d.expected);
  }
}

TEST_F(TableStatementsTest, OneColumnMySqlKeyOverALongTextIndexesItsFirstCharacters) {
  prepare(kMySql);
  KdqEntry& name = declaredStructure().KDQ.entries[1];
  // A NAME column longer than 255 characters is indexed on its first 255 characters only, as the
  // (255) in the expected statement shows.
  declaredStructure().FDQ.entries[1].LENGTH = 300;
  // As master, the unique key is queued as a CREATE UNIQUE INDEX instead of the constraint MySQL
  // otherwise gets.
  name.DCTMASTER = 1;
  CreateKeys("ODB");
  // The K_NAME statement is the second one CreateKeys queues.
  EXPECT_EQ(statementQueues().SQ.at(1).SQL,
            "CREATE UNIQUE INDEX `K_NAME` ON `Items` (`NAME`(255))");
  declaredStructure().FDQ.entries[1].LENGTH = 200;
  statementQueues() = {};
  CreateKeys("ODB");
  // At 200 characters the whole column is indexed.
  EXPECT_EQ(statementQueues().SQ.at(1).SQL, "CREATE UNIQUE INDEX `K_NAME` ON `Items` (`NAME`)");
}

// A time, a SREAL and the BFLOAT types, which some servers have no type of the same name for.
struct Odd {
  runtime::Long ID;
  runtime::Time T;
  runtime::SReal SR;
  runtime::String<4> BF4;
  runtime::String<8> BF8;
};
// This keeps the field's offset and label but changes its declared type, so the string fields are
// read as BFLOAT4 and BFLOAT8.
constexpr runtime::FieldDef declaredAs(runtime::FieldDef def, runtime::FieldType type) {
  def.type = type;
  return def;
}
constexpr runtime::FieldDef kOddFields[] = {
    GD_FIELD(Odd, ID, "ODD:ID"), GD_FIELD(Odd, T, "ODD:T"), GD_FIELD(Odd, SR, "ODD:SR"),
    declaredAs(GD_FIELD(Odd, BF4, "ODD:BF4"), runtime::FieldType::BFloat4),
    declaredAs(GD_FIELD(Odd, BF8, "ODD:BF8"), runtime::FieldType::BFloat8)};
constexpr files::KeySpec kOddKeys[] = {{"ODD:P_ID", files::KeyPrimary, {1}}};
constexpr files::FileSpec kOddSpec{.label = "odd",
                                   .prefix = "ODD",
                                   .fields = kOddFields,
                                   .recordSize = sizeof(Odd),
                                   .keys = kOddKeys};

TEST_F(TableStatementsTest, EveryFieldGetsAColumnOrTheTableIsRefused) {
  // This repeats prepare's steps but without an autonumber entry or a master key.
  const auto createOdd = [&](const Backend& backend) {
    upkeep::registration().options.ODBCDB = backend.kind;
    caseState() = {.CaseMode = backend.caseMode, .CaseModeSet = 1};
    tableInHand().SqlTableName = "Odd";
    tableInHand().OutFileName = "odd";
    statementQueues() = {};
    ds_InterpretStructure(files::FileDeclaration(kOddSpec));
    ds_SetSQLNames(backend.code);
    script->clearCalls();
    return ds_CreateSQLTable(backend.code);
  };
  // Each backend's column word for the four unusual fields. For example, Oracle stores a time as
  // varchar2(11), and Firebird stores a BFLOAT as an octets char of the same length.
  const std::pair<Backend, std::vector<std::string>> columns[] = {
      {kMss, {"[T] datetime", "[SR] real", "[BF4] varbinary(4)", "[BF8] varbinary(8)"}},
      {kOra, {"\"T\" varchar2(11)", "\"SR\" binary_float", "\"BF4\" raw(4)", "\"BF8\" raw(8)"}},
      {kAsa, {"\"T\" time", "\"SR\" real", "\"BF4\" varbinary(4)", "\"BF8\" varbinary(8)"}},
      {kMySql, {"`T` time(2)", "`SR` float", "`BF4` varbinary(4)", "`BF8` varbinary(8)"}},
      {kFirebird,
       {"\"T\" time", "\"SR\" float", "\"BF4\" char(4) character set octets",
        "\"BF8\" char(8) character set octets"}},
      {kPostgres, {"\"t\" time", "\"sr\" real", "\"bf4\" bytea", "\"bf8\" bytea"}},
  };
  for (const auto& [backend, words] : columns) {
    ASSERT_EQ(createOdd(backend), 0) << backend.code << " " << backend.kind;
    const std::string create = script->statements().at(0);
    for (const std::string& word : words) EXPECT_NE(create.find(word), std::string::npos) << create;
  }

  // A field forced to a type the server lacks (Oracle has no forced binary type): no table
  // without its column; the user is told which field and which server, and the open fails with
  // the same words.
  caseState() = {.CaseMode = kOra.caseMode, .CaseModeSet = 1};
  // Forcing BINARY on ODD:SR asks for a column type Oracle is not given here, which makes the next
  // creation refuse the table.
  ds_ForceSQLDataType("BINARY", "ODD:SR");
  answerer.addAnswer(ButtonNo);
  EXPECT_EQ(createOdd(kOra), 1);
  // The refusal happens before anything is sent, so not even the CREATE TABLE reaches the server.
  EXPECT_EQ(script->statements(), std::vector<std::string>{});
  ASSERT_EQ(answerer.shown().size(), 1u);
  EXPECT_NE(answerer.shown()[0].text.find("ODD:SR (sreal) has no column type on Oracle"),
            std::string::npos)
      << answerer.shown()[0].text;
  // LastSQLError carries the same words as the message shown to the user.
  EXPECT_NE(LastSQLError().find("ODD:SR (sreal) has no column type on Oracle"), std::string::npos);
}

TEST_F(TableStatementsTest, RefusedCreationFailsAndLeavesNoHalfMadeTable) {
  // The CREATE TABLE is refused: the run fails and nothing is dropped.
  prepare(kMss);
  // This makes the scripted server refuse the statement matching "Create Table", with this state,
  // native code and message.
  refuse("Create Table", "42S01", -1, "There is already an object named 'Items'");
  answerer.addAnswer(ButtonNo);
  EXPECT_EQ(ds_CreateSQLTable("MSS"), 1);
  // No statement in the run is a Drop Table, since the table was never made.
  for (const std::string& sent : script->statements())
    EXPECT_EQ(sent.find("Drop Table"), std::string::npos) << sent;
  ASSERT_EQ(answerer.shown().size(), 1u);
  EXPECT_NE(answerer.shown()[0].text.find("There is already an object named 'Items'"),
            std::string::npos);
}

TEST_F(TableStatementsTest, RefusedKeyDropsTheTableThisRunMade) {
  prepare(kMss);
  // Here the refusal hits the K_NAME constraint, which comes after the table was created.
  refuse("UNIQUE ([NAME])", "42000", -1, "Column 'NAME' is invalid in a key");
  answerer.addAnswer(ButtonNo);
  EXPECT_EQ(ds_CreateSQLTable("MSS"), 1);
  // The last statement sent is the Drop Table that removes the table this run created.
  EXPECT_EQ(script->statements().back(), "Drop Table [Items]");
}

TEST_F(TableStatementsTest, OraclePrimaryKeyWithADescendingComponentStops) {
  prepare(kOra);
  KdqEntry& primary = declaredStructure().KDQ.entries[0];
  primary.FIELDS = " ID NAME";
  primary.NUMFIELDS = 2;
  // With {1, -2}, the primary key's second component, NAME, is descending.
  primary.FIELDNUMS = {1, -2};
  // Ignore is the answer given to the single message, and afterwards no primary key statement is
  // queued.
  answerer.addAnswer(runtime::ButtonIgnore);
  CreateKeys("ORA");
  ASSERT_EQ(answerer.shown().size(), 1u);
  EXPECT_EQ(answerer.shown()[0].text,
            "Attempting to create a Primary Constraint with a descending component: ITEMS_P_ID");
  for (const SqEntry& entry : statementQueues().SQ)
    EXPECT_EQ(entry.SQL.find("PRIMARY KEY"), std::string::npos);
}

TEST_F(TableStatementsTest, ExternalNamesGiveTheColumnNameAndItsOptions) {
  caseState() = {.CaseMode = 0, .CaseModeSet = 1};
  DeclaredStructure& d = declaredStructure();
  // The prefix is joined to the upper-cased field name, giving ITM:PLAIN as the field label
  // recorded in FSDQ.
  d.InterpretedPrefix = "ITM";
  // Each pair maps an external name to the column name expected from it. An empty name falls back
  // to the upper-cased field name, text after a bar is an option, and surrounding quotes are
  // removed.
  const std::pair<const char*, const char*> names[] = {{"", "PLAIN"},
                                                       {"Name|READONLY", "Name"},
                                                       {"Raw|BINARY", "Raw"},
                                                       {"Nul|CHECKFORNULL", "Nul"},
                                                       {"\"Full Name\"", "Full Name"},
                                                       {"Other", "Other"}};
  d.FDQ.clear();
  for (const auto& [external, column] : names)
    d.FDQ.entries.push_back(
        {.NAME = "Plain", .TYPE = "cstring(20)", .ALTNAME = external, .EXTERNAL = external});
  ds_SetSQLNames("MSS");
  for (std::size_t i = 0; i < std::size(names); ++i)
    EXPECT_EQ(d.FDQ.entries[i].SQLNAME, names[i].second) << names[i].first;
  // Of the options READONLY, BINARY and CHECKFORNULL, only BINARY records a forced column type.
  ASSERT_EQ(columnTables().FSDQ.size(), 1u) << "only BINARY forces a type";
  EXPECT_EQ(columnTables().FSDQ[0].FIELD, "ITM:PLAIN");
  EXPECT_EQ(columnTables().FSDQ[0].TYPE, "binary");
}

}  // namespace
}  // namespace upkeep_sql
