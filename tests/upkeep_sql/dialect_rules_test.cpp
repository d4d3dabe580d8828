// The dialect rules per backend code and ODBC kind, file-name parts, type matching, key limits
// and the SQL Server case probe over a scripted server.
#include "upkeep_sql/dialect_rules.h"

#include <gtest/gtest.h>

#include "tests/upkeep_sql/sql_engine_fixture.h"
#include "upkeep/registration.h"
#include "upkeep_sql/sql_quote.h"
#include "upkeep_sql/statement_dialect.h"
#include "upkeep_sql/structure_queues.h"

namespace upkeep_sql {
namespace {

class DialectRulesTest : public testing::SqlEngineTest {
 protected:
  // Sets the ODBCDB option, which the rules read beside the backend code: the cases below give the
  // code ODB other answers for each kind set here.
  void backendKind(std::string_view kind) { upkeep::ds_SetOption("ODBCDB", kind); }
};

TEST_F(DialectRulesTest, RulesPerBackendCodeAndKind) {
  struct Case {
    const char* code;
    const char* kind;
    std::int32_t tableKeyAllowed;  // CheckForValidKeyName("Table")
    std::int32_t keyKeyAllowed;    // CheckForValidKeyName("key ")
    std::int32_t longNameAllowed;  // CheckFieldNameLength of 33 characters
    const char* descending;        // DescendingColumn("COL ")
    const char* binaryBlob;        // BlobTypeWord for a binary and a text memo
    const char* textBlob;
    std::int32_t caseMode;  // after SetCaseSensitivity
    files::SqlBackend quoting;
  };
  // Each row is one backend code with one ODBC kind and what every rule answers for it.
  // DescendingColumn takes no code, so it follows the kind alone: Firebird drops the trailing
  // blank ("COL"), PostgreSQL leaves "COL " as given, the others append DESC.
  const Case cases[] = {
      {"MSS", "", 0, 0, 1, "COL DESC", "image", "image", 1, files::SqlBackend::SqlServer},
      {"ORA", "", 1, 1, 1, "COL DESC", "blob", "blob", 0, files::SqlBackend::Oracle},
      {"ASA", "", 1, 1, 1, "COL DESC", "blob", "blob", 0, files::SqlBackend::SqlAnywhere},
      {"ODB", "MYODBC 2", 1, 0, 1, "COL DESC", "blob", "blob", 0, files::SqlBackend::MySql},
      {"ODB", "MYODBC 3", 1, 0, 1, "COL DESC", "blob", "blob", 0, files::SqlBackend::MySql},
      {"ODB", "FIREBIRD", 1, 0, 0, "COL", "blob", "blob", 2, files::SqlBackend::Firebird},
      {"ODB", "POSTGRES", 1, 0, 1, "COL ", "bytea", "text", -1, files::SqlBackend::PostgreSQL},
      // A kind in other letters is the same kind for every rule and for the quoting.
      {"ODB", "postgres", 1, 0, 1, "COL ", "bytea", "text", -1, files::SqlBackend::PostgreSQL},
      {"ODB", "Firebird", 1, 0, 0, "COL", "blob", "blob", 2, files::SqlBackend::Firebird},
      {"ODB", "", 1, 1, 1, "COL DESC", "", "", 7, files::SqlBackend::Generic},
      {"VKF", "", 1, 1, 1, "COL DESC", "", "", 7, files::SqlBackend::Generic},
  };
  // Every call of the case procedure reads back 1, so a row that expects caseMode 1 took its mode
  // from the server's probe.
  script->answer({.match = "ds_GetServerCase(", .outputs = {"1"}});
  const std::string longName(33, 'x');
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.code) + " " + c.kind);
    backendKind(c.kind);
    EXPECT_EQ(CheckForValidKeyName("Table", c.code), c.tableKeyAllowed);
    EXPECT_EQ(CheckForValidKeyName("key ", c.code), c.keyKeyAllowed);
    EXPECT_EQ(CheckFieldNameLength(longName, c.code, 0), c.longNameAllowed);
    EXPECT_EQ(CheckFieldNameLength(longName.substr(1), c.code, 0), 1);
    EXPECT_EQ(DescendingColumn("COL "), c.descending);
    // BlobTypeWord takes the text-or-binary choice from ATTRIB of the declared structure's current
    // memo entry, so the attribute is set before each call rather than passed.
    declaredStructure().MDQ.current.ATTRIB = "Binary";
    EXPECT_EQ(BlobTypeWord(c.code), c.binaryBlob);
    declaredStructure().MDQ.current.ATTRIB = "Ascii";
    EXPECT_EQ(BlobTypeWord(c.code), c.textBlob);
    // The mode is reset to 7 before each call, so the rows that still expect 7 (generic ODB and
    // VKF) show SetCaseSensitivity leaving it untouched.
    caseState() = {.CaseMode = 7};
    SetCaseSensitivity(c.code);
    EXPECT_EQ(caseState().CaseMode, c.caseMode);
    EXPECT_EQ(statementDialect(c.code), c.quoting);
  }
  // NotFirebirdOrPostgres takes the kind itself: 0 for Firebird or PostgreSQL in any letters,
  // trailing blanks ignored, 1 for any other kind.
  EXPECT_EQ(NotFirebirdOrPostgres("firebird  "), 0);
  EXPECT_EQ(NotFirebirdOrPostgres("Postgres"), 0);
  EXPECT_EQ(NotFirebirdOrPostgres("MYODBC 3"), 1);
}

// SetCaseSensitivity("ORA") sets mode 0 first; the later ODB call with POSTGRES, which alone gives
// -1, leaves that 0 standing.
TEST_F(DialectRulesTest, TheFirstBackendOfTheRunDecidesTheCase) {
  SetCaseSensitivity("ORA");
  backendKind("POSTGRES");
  SetCaseSensitivity("ODB");
  EXPECT_EQ(caseState().CaseMode, 0);
  // CasedName upper-cases under mode 0, lower-cases under -1 and keeps the name under any other
  // mode.
  EXPECT_EQ(CasedName("MixedName"), "MIXEDNAME");
  caseState().CaseMode = -1;
  EXPECT_EQ(CasedName("MixedName"), "mixedname");
  caseState().CaseMode = 5;
  EXPECT_EQ(CasedName("MixedName"), "MixedName");
}

// The probe first sends the existence check on sysobjects, then creates a procedure that sets 0
// when 'a' = 'A' and 1 otherwise, then calls it with one output parameter. The scripted answer 1
// becomes CaseMode 1. The answer holds for one call only (.times = 1).
TEST_F(DialectRulesTest, SqlServerCaseComesFromItsProcedure) {
  script->answer({.match = "ds_GetServerCase(", .times = 1, .outputs = {"1"}});
  ds_GetServerCase();
  EXPECT_EQ(caseState().CaseMode, 1);
  const std::vector<std::string> sent = script->statements();
  ASSERT_EQ(sent.size(), 3u);
  EXPECT_TRUE(sent[0].starts_with("if exists (select name from sysobjects"));
  EXPECT_EQ(sent[1],
            "CREATE procedure ds_GetServerCase @CaseVar int output as\r\nif 'a' = 'A'\r\n"
            "  set @CaseVar = 0 \r\nelse\r\n  set @CaseVar = 1");
  EXPECT_EQ(sent[2], "{call ds_GetServerCase(?)}");

  // A failed call counts as a server that ignores case.
  refuse("ds_GetServerCase(");
  // The refused call leaves no output, and the mode falls to 0.
  ds_GetServerCase();
  EXPECT_EQ(caseState().CaseMode, 0);
}

// Here the third argument is 1, against 0 above, and the refusal comes with a message box. The
// name is 35 characters with its two trailing blanks, but its 33 letters alone already pass 32.
TEST_F(DialectRulesTest, AFirebirdNameTooLongIsReported) {
  backendKind("FIREBIRD");
  answerer.addAnswer(runtime::ButtonNo);
  EXPECT_EQ(CheckFieldNameLength(std::string(33, 'N') + "  ", "ODB", 1), 0);
  ASSERT_EQ(answerer.shown().size(), 1u);
  EXPECT_NE(answerer.shown()[0].text.find("cannot be longer than 32 characters"),
            std::string::npos);
}

// The parts are drive, folder, extension and base. For CASKFILE, a dot inside a folder name
// (dir.v2) starts no extension, while a "\\!" name after the file's extension stays in the
// extension. ODBC keeps the whole name as its base, mssql splits nothing, and trailing blanks are
// dropped.
TEST(DialectRules, FileNameParts) {
  struct Case {
    const char* driver;
    const char* name;
    FileNameParts parts;
  };
  const Case cases[] = {
      {"CASKFILE", "C:\\DATA\\CUST.VKF\\!ORDERS", {"C:", "\\DATA\\", ".VKF\\!ORDERS", "CUST"}},
      {"ODBC",
       "C:\\DATA\\CUST.VKF\\!ORDERS",
       {"C:", "\\DATA\\", "", "C:\\DATA\\CUST.VKF\\!ORDERS"}},
      {"mssql", "dbo.Customers", {"", "", "", "dbo.Customers"}},
      {"CASKFILE", "projects.aaa  ", {"", "", ".aaa", "projects"}},
      {"CASKFILE", "C:name.ext", {"C:", "", ".ext", "name"}},
      {"CASKFILE", "dir.v2\\file", {"", "dir.v2\\", "", "file"}},
      {"CASKFILE", "folder\\", {"", "folder\\", "", ""}},
      // The runtime takes "/" for a folder separator as well.
      {"CASKFILE", "/home/u/data/items.vkf", {"", "/home/u/data/", ".vkf", "items"}},
      {"CASKFILE", "data/cust.vkf/!orders", {"", "data/", ".vkf/!orders", "cust"}},
  };
  for (const Case& c : cases) {
    const FileNameParts parts = nSplit(c.driver, c.name);
    EXPECT_EQ(parts.drive, c.parts.drive) << c.name;
    EXPECT_EQ(parts.folder, c.parts.folder) << c.name;
    EXPECT_EQ(parts.extension, c.parts.extension) << c.name;
    EXPECT_EQ(parts.base, c.parts.base) << c.name;
  }
}

// Per these cases, case and display widths such as INT(11) are ignored, a declared "blob sub_type
// 1" matches BLOB, and differing lengths or precisions do not match.
TEST(DialectRules, DeclaredTypesAgainstServerTypes) {
  struct Case {
    const char* server;
    const char* declared;
    std::int32_t matches;
  };
  const Case cases[] = {
      {"INT(11)", "int", 1},
      {"VARCHAR(20)", "varchar(20)", 1},
      {"varchar(30)", "varchar(20)", 0},
      {"int(10) unsigned", "int unsigned", 1},
      {"BLOB", "blob sub_type 1", 1},
      {"decimal(7,2)", "decimal(7,2)", 1},
      {"decimal(8,0)", "decimal(7,0)", 0},
      {"text", "varchar(10)", 0},
  };
  for (const Case& c : cases)
    EXPECT_EQ(DCTTypeMatchesSQLType(c.server, c.declared), c.matches) << c.server;
}

// K_NOTES answers 1, its column being text. K_Wide, found under another case as k_wide, answers 2,
// its two char columns totalling 600 + 500. An unknown key, the MSS code and the PostgreSQL kind
// each answer 0.
TEST_F(DialectRulesTest, UniqueKeyTypesAndLengthOnMySql) {
  DeclaredStructure& declared = declaredStructure();
  declared.FDQ.entries = {{.NAME = "Notes", .LENGTH = 10},
                          {.NAME = "Big", .LENGTH = 600},
                          {.NAME = "Other", .LENGTH = 500}};
  declared.KDQ.entries = {{.FIELDS = " NOTES", .SQLKEYNAME = "K_NOTES"},
                          {.FIELDS = " BIG OTHER", .SQLKEYNAME = "K_Wide"}};
  liveStructure().SFDQ.entries = {{"NOTES", "text"}, {"BIG", "char(600)"}, {"OTHER", "char(500)"}};
  backendKind("MYODBC 3");
  EXPECT_EQ(ValidFieldTypesForUniqueKey("K_NOTES", "ODB"), 1);
  EXPECT_EQ(ValidFieldTypesForUniqueKey("k_wide", "ODB"), 2);
  EXPECT_EQ(ValidFieldTypesForUniqueKey("K_NONE", "ODB"), 0);
  EXPECT_EQ(ValidFieldTypesForUniqueKey("K_NOTES", "MSS"), 0);
  backendKind("POSTGRES");
  EXPECT_EQ(ValidFieldTypesForUniqueKey("K_NOTES", "ODB"), 0);
}

// KeyContainsDescending reads the declared current key for "D" and the live one for "S". A
// negative field number marks a descending part; live -4 lies past NUMFIELDS 1.
TEST_F(DialectRulesTest, DescendingKeysAndBlobColumns) {
  declaredStructure().KDQ.current = {.NUMFIELDS = 2, .FIELDNUMS = {1, -2}};
  liveStructure().SKDQ.current = {.NUMFIELDS = 1, .FIELDNUMS = {3, -4}};
  EXPECT_EQ(KeyContainsDescending("D"), 1);
  EXPECT_EQ(KeyContainsDescending("S"), 0) << "only NUMFIELDS components count";
  EXPECT_EQ(KeyContainsDescending("X"), 0);
  EXPECT_EQ(KeyAttributesMatch("S", "ORA", 1), 1);
  EXPECT_EQ(KeyAttributesMatch("D", "ORA", 0), 1);
  EXPECT_EQ(KeyAttributesMatch("D", "MSS", 0), 0);

  struct Case {
    const char* kind;
    const char* type;
    std::int32_t blob;
  };
  // IsBlobColumn reads the live current column type, with trailing blanks and case ignored. Text
  // counts as a blob on PostgreSQL but not on MySQL.
  const Case cases[] = {{"POSTGRES", "TEXT ", 1}, {"POSTGRES", "bytea", 1},
                        {"POSTGRES", "oid", 0},   {"MYODBC 3", "longblob", 1},
                        {"", "image", 1},         {"MYODBC 3", "text", 0}};
  for (const Case& c : cases) {
    backendKind(c.kind);
    liveStructure().SFDQ.current.TYPE = c.type;
    EXPECT_EQ(IsBlobColumn(), c.blob) << c.kind << " " << c.type;
  }
}

}  // namespace
}  // namespace upkeep_sql
