/*
 * Checks how SqlInsertLists builds the column-name list and the value list of an SQL INSERT. Each
 * field goes to addField as a FieldEntry (its declaration) and a FieldElement (a view of its
 * bytes); FieldNames and FieldValues then give the two texts, and refusal and refusalState report
 * a record that cannot go in. How a value is written depends on the lists' own settings
 * (backendKind, dialect, DateFormat, hexNumbers, binaryFields, timeAloneTaken, recordNumber) and
 * on process-wide state: the zeronull option, the ITQ and DTQ tables and the debug sink. Date-time
 * pairs gathered from laid-over fields appear only after addDateTimePairs.
 */
#include "upkeep/sql_insert_lists.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/files/file_declaration.h"
#include "platform/os/debug_output.h"
#include "platform/runtime/decimal.h"
#include "platform/runtime/field_types.h"
#include "platform/runtime/standard_date.h"
#include "platform/runtime/text_types.h"
#include "tests/upkeep/field_list_fixture.h"
#include "upkeep/field_clearing.h"
#include "upkeep/registration.h"
#include "upkeep/registration_tables.h"
#include "upkeep/text_buffers.h"

namespace upkeep {
namespace {

// A field of the record being inserted and the value it holds.
struct Column {
  // The declaration handed to addField, filled by the constructor from the value's C++ type.
  FieldEntry field;
  // A copy of the value's bytes owned by the Column, so element() can point into memory that lives
  // as long as the Column.
  std::vector<unsigned char> bytes;

  // Takes the type code and length from F itself. extName, when given, becomes the field's
  // external column name, and overed sets OVERED, the mark of a field laid over another.
  template <class F>
  Column(std::string name, const F& value, std::string extName = {}, bool overed = false) {
    field.TYPE = static_cast<std::uint8_t>(F::fieldType);
    field.LEN = sizeof(F);
    // Only types with a `digits` member get CHARS and PLACES. CHARS is two per byte less one, so a
    // 4-byte field gives 7.
    if constexpr (requires { F::digits; }) {
      field.CHARS = static_cast<std::uint8_t>(2 * sizeof(F) - 1);
      field.PLACES = F::scale;
    }
    field.NAME = std::move(name);
    field.EXTNAME = std::move(extName);
    field.OVERED = overed ? 1 : 0;
    bytes.resize(sizeof(F));
    // The raw in-memory representation of F is what addField reads through the element.
    std::memcpy(bytes.data(), &value, sizeof(F));
  }

  // The element points at this Column's own bytes, so it must not outlive the Column. Each copied
  // Column in the loops below builds its own element.
  FieldElement element() {
    FieldElement element;
    element.type = field.TYPE;
    element.len = field.LEN;
    element.chars = field.CHARS;
    element.places = field.PLACES;
    element.bytes = bytes.data();
    return element;
  }
};

class SqlInsertListsTest : public ::testing::Test {
 protected:
  // addField writes into these text buffers, so they must exist before any test builds lists.
  void SetUp() override { allocateSqlTextBuffers(); }
  // Undoes the process-wide state the tests set: the buffers, the registration tables such as ITQ,
  // and the DTQ date-time list.
  void TearDown() override {
    freeSqlTextBuffers();
    resetRegistrationTables();
    DTQ().clear();
  }
};

// The column list `names` ("ID, NAME") as the lists write it for a server of standard SQL: each
// name quoted.
std::string quotedNames(std::string_view names) {
  std::string quoted = "\"";
  for (const char c : names)
    quoted += c == ',' ? std::string("\",") : c == ' ' ? " \"" : std::string(1, c);
  // An empty list gives an empty text rather than a lone pair of quotes, as the lists give when no
  // name is listed.
  return names.empty() ? std::string() : quoted + "\"";
}

// The runtime's day and time numbers, built once and shared by the tests.
const int kNewYearsEve2020 = runtime::dateFromYmd(2020, 12, 31);
const int kHalfPastTwelve = runtime::timeFromHms(12, 30, 0, 0);

TEST_F(SqlInsertListsTest, EachTypeGivesItsLiteralAndZeroNullLeavesEmptyValuesOut) {
  struct Row {
    const char* what;
    Column column;
    const char* zeroNull;
    std::string backend;
    std::string names;  // after a first column "ID" with the value 1
    std::string values;
  };
  // Each values text starts with two blanks, then the values joined by ", ". zeronull "1" drops
  // the zero LONG, the blank CString and the missing date, and "2" drops the missing time. On
  // FIREBIRD a missing date is dropped even with zeronull "0". With zeronull "0", blank text and a
  // missing date go in as ''.
  std::vector<Row> rows = {
      {"LONG", Column("PRO:COUNT", runtime::Long(-42)), "0", "", "ID, COUNT", "  1, -42"},
      {"ULONG above the LONG range", Column("PRO:COUNT", runtime::ULong(0xFFFFFFFFu)), "0", "",
       "ID, COUNT", "  1, 4294967295"},
      {"zero LONG", Column("PRO:COUNT", runtime::Long(0)), "0", "", "ID, COUNT", "  1, 0"},
      {"zero LONG with zeronull", Column("PRO:COUNT", runtime::Long(0)), "1", "", "ID", "  1"},
      {"REAL", Column("PRO:RATE", runtime::Real(2.5)), "0", "", "ID, RATE", "  1, 2.5"},
      {"DECIMAL",
       Column("PRO:AMOUNT", runtime::DecimalField<7, 2>(runtime::Decimal::parse("-1.5"))), "0", "",
       "ID, AMOUNT", "  1, -1.50"},
      {"text with an apostrophe", Column("PRO:NAME", runtime::String<10>("O'Brien")), "0", "",
       "ID, NAME", "  1, 'O''Brien'"},
      // MySQL reads a backslash in a literal as an escape: only there it goes doubled.
      {"text with backslashes", Column("PRO:NAME", runtime::String<10>("C:\\n\\'")), "0",
       "POSTGRES", "ID, NAME", "  1, 'C:\\n\\'''"},
      {"text with backslashes on MYODBC 3", Column("PRO:NAME", runtime::String<10>("C:\\n\\'")),
       "0", "MYODBC 3", "ID, NAME", "  1, 'C:\\\\n\\\\'''"},
      {"blank text", Column("PRO:NAME", runtime::String<4>("")), "0", "", "ID, NAME", "  1, ''"},
      {"blank text with zeronull", Column("PRO:NAME", runtime::CString<4>("")), "1", "", "ID",
       "  1"},
      {"date", Column("PRO:DAY", runtime::Date(kNewYearsEve2020)), "0", "", "ID, DAY",
       "  1, '20201231'"},
      {"no date", Column("PRO:DAY", runtime::Date()), "0", "", "ID, DAY", "  1, ''"},
      {"no date with zeronull", Column("PRO:DAY", runtime::Date()), "1", "", "ID", "  1"},
      {"no date on FIREBIRD", Column("PRO:DAY", runtime::Date()), "0", "FIREBIRD", "ID", "  1"},
      {"time", Column("PRO:AT", runtime::Time(kHalfPastTwelve)), "0", "", "ID, AT",
       "  1, '12:30:00'"},
      {"no time with zeronull", Column("PRO:AT", runtime::Time()), "2", "", "ID", "  1"},
      {"external name with an attribute",
       Column("PRO:NAME", runtime::String<2>("x"), "Pro:Full_Name|READONLY"), "0", "",
       "ID, Pro:Full_Name", "  1, 'x'"},
      {"blanks outside quotes dropped", Column("PRO:NAME", runtime::String<2>("x"), "Full Name"),
       "0", "", "ID, FullName", "  1, 'x'"},
      {"a field laid over another is named without its prefix, as its column is",
       Column("PRO:PART", runtime::String<2>("x"), {}, true), "0", "", "ID, PART", "  1, 'x'"},
  };
  // zeronull is set for the whole process row by row, and each row starts fresh lists, so only
  // that option carries over between rows.
  for (Row& row : rows) {
    ds_SetOption("zeronull", row.zeroNull);
    SqlInsertLists lists;
    lists.backendKind = row.backend;
    Column id("PRO:ID", runtime::Long(1));
    lists.addField(id.field, id.element());
    lists.addField(row.column.field, row.column.element());
    // The names go through quotedNames because the lists in their default settings quote each name
    // in double quotes.
    EXPECT_EQ(lists.FieldNames(), quotedNames(row.names)) << row.what;
    EXPECT_EQ(lists.FieldValues(), row.values) << row.what;
  }
}

TEST_F(SqlInsertListsTest, ANulByteInATextIsSentAsASpaceAndTraced) {
  std::vector<std::string> lines;
  // The collector stays in place only around addField and is put back before the checks, so a
  // failing expectation cannot leave it installed.
  const os::DebugSink previous =
      os::setDebugSink([&](std::string_view line) { lines.emplace_back(line); });
  SqlInsertLists lists;
  lists.recordNumber = 17;
  // Built with an explicit length, since a plain literal would stop at the NUL byte.
  Column name("PRO:NAME", runtime::String<3>(std::string("a\0b", 3)));
  lists.addField(name.field, name.element());
  os::setDebugSink(previous);
  // The NUL comes out as a blank in the literal, and the trace line names the record number 17 and
  // the field.
  EXPECT_EQ(lists.FieldValues(), "  'a b'");
  EXPECT_EQ(lines, std::vector<std::string>{
                       "[Upkeep][ERROR] NULL DATA IN NON BINARY STRING (*CHANGED TO SPACE*) "
                       "record: 17 :: PRO:NAME"});
}

// After a field took its value for new fields, the whole numbers listed are traced, whatever
// the switches, until a field without such a value is filled.
TEST_F(SqlInsertListsTest, AnIntegerListedAfterAValueForNewFieldsIsTraced) {
  std::vector<std::string> lines;
  const os::DebugSink previous =
      os::setDebugSink([&](std::string_view line) { lines.emplace_back(line); });
  // The value registered for PRO:ID for new fields. The listed ID is 7, one past the 6 in the
  // table.
  ITQ() = {{"PRO:ID", "AUTONUMBER", 6}};
  SqlInsertLists lists;
  Column id("PRO:ID", runtime::Long(0));
  Column count("PRO:COUNT", runtime::Long(3));
  Column other("PRO:OTHER", runtime::Long(0));
  // Clearing ID gives it its value for new fields, which starts the tracing. Clearing OTHER, which
  // has no such value, ends it.
  ClearingField(id.element(), id.field.NAME, "PRO");
  lists.addField(id.field, id.element());
  lists.addField(count.field, count.element());
  // Snapshot after ID and COUNT, which give one trace line each. The final size check shows OTHER
  // added none.
  const std::vector<std::string> afterValue = lines;
  ClearingField(other.element(), other.field.NAME, "PRO");
  lists.addField(other.field, other.element());
  ITQ().clear();
  os::setDebugSink(previous);
  EXPECT_EQ(lists.FieldValues(), "  7, 3, 0");
  EXPECT_EQ(afterValue, std::vector<std::string>(2, "[Upkeep] doing autonumcheck"));
  EXPECT_EQ(lines.size(), 2u) << "a field blanked ends it";
}

// A binary memo's bytes, and those of a text given a binary type (its trailing blanks dropped),
// go in the binary form each server reads: a bytea text on PostgreSQL, X'..' in hexadecimal
// elsewhere, 0x.. on SQL Server.
TEST_F(SqlInsertListsTest, BinaryBytesGoInTheBinaryFormOfTheServer) {
  struct Server {
    std::string kind;
    bool hexNumbers;
    std::string memo;
    std::string text;
  };
  // The memo holds 'A', an apostrophe, a NUL and byte 0x92, so hexadecimal gives 41270092.
  // PostgreSQL escapes the last three bytes in octal: \047, \000, \222. The text keeps its inner "
  // B" (20 42) and drops only its two trailing pad blanks. hexNumbers chooses the 0x form.
  const Server servers[] = {
      {"POSTGRES", false, "  'A\\047\\000\\222'", "  'A\\047\\000\\222 B'"},
      {"MYODBC 3", false, "  X'41270092'", "  X'412700922042'"},
      {"FIREBIRD", false, "  X'41270092'", "  X'412700922042'"},
      {"", true, "  0x41270092", "  0x412700922042"}};  // SQL Server knows no X'..'
  files::Memo memo({"PRO:BYTES", 10, files::MemoKindMemo, {}});
  memo.setBytes(std::string("A'\0\x92", 4));
  FieldEntry field;
  field.TYPE = kMemoEntryType;
  field.NAME = "PRO:BYTES";
  FieldElement element;
  element.type = kMemoEntryType;
  element.memo = &memo;
  Column text("PRO:RAW", runtime::String<8>(std::string("A'\0\x92 B", 6)));
  text.field.NAME = "PRO:RAW";
  for (const Server& server : servers) {
    SqlInsertLists lists;
    lists.backendKind = server.kind;
    lists.hexNumbers = server.hexNumbers;
    lists.addField(field, element);
    EXPECT_EQ(lists.FieldValues(), server.memo) << server.kind;
    // Empties the lists between the memo and the text, so each FieldValues holds a single value.
    lists.clear();
    // Naming PRO:RAW here makes its text go in the server's binary form instead of a quoted
    // literal.
    lists.binaryFields.insert("PRO:RAW");
    lists.addField(text.field, text.element());
    EXPECT_EQ(lists.FieldValues(), server.text) << server.kind;
  }
}

TEST_F(SqlInsertListsTest, DateFormatsFollowTheServer) {
  // Format 10 writes slashes, 110 dashes, and 0 the bare year, month and day.
  for (const auto& [format, literal] : std::vector<std::pair<int, std::string>>{
           {10, "  '2020/12/31'"}, {110, "  '2020-12-31'"}, {0, "  '20201231'"}}) {
    SqlInsertLists lists;
    lists.DateFormat = static_cast<std::uint8_t>(format);
    Column day("PRO:DAY", runtime::Date(kNewYearsEve2020));
    lists.addField(day.field, day.element());
    EXPECT_EQ(lists.FieldValues(), literal) << format;
  }
}

TEST_F(SqlInsertListsTest, DateTimePairsGoInAsOneValueAtTheEnd) {
  // Each row names a date-time column and the date and time fields that fill it. PRO:D3 and PRO:T3
  // are never added, and the expected names show EMPTY is then left out. STAMP is listed without
  // its prefix.
  DTQ() = {{"PRO:STAMP", "PRO:STAMP", "PRO:D1", "PRO:T1", "", ""},
           {"PRO:OTHER", "OTHER", "PRO:D2", "PRO:T2", "", ""},
           {"PRO:EMPTY", "EMPTY", "PRO:D3", "PRO:T3", "", ""}};
  SqlInsertLists lists;
  lists.DateFormat = 110;
  for (Column column : {Column("PRO:D1", runtime::Date(kNewYearsEve2020), {}, true),
                        Column("PRO:T1", runtime::Time(kHalfPastTwelve), {}, true),
                        Column("PRO:D2", runtime::Date(kNewYearsEve2020 + 1), {}, true),
                        Column("PRO:T2", runtime::Time(), {}, true)})
    lists.addField(column.field, column.element());
  EXPECT_EQ(lists.FieldNames(), "");  // laid over the text column: gathered, not listed
  lists.addDateTimePairs();
  EXPECT_EQ(lists.FieldNames(), quotedNames("STAMP, OTHER"));
  // The date and time of one pair become a single value. D2 comes with an empty time, so it gives
  // the date alone.
  EXPECT_EQ(lists.FieldValues(), "  '2020-12-31 12:30:00', '2021-01-01'");
}

TEST_F(SqlInsertListsTest, ATimeWithoutADateRefusesTheRecordUnlessTheServerTakesATimeAlone) {
  DTQ() = {{"PRO:STAMP", "PRO:STAMP", "PRO:D1", "PRO:T1", "", ""}};
  for (const bool timeAloneTaken : {false, true}) {
    SqlInsertLists lists;
    lists.timeAloneTaken = timeAloneTaken;
    for (Column column : {Column("PRO:D1", runtime::Date(), {}, true),
                          Column("PRO:T1", runtime::Time(kHalfPastTwelve), {}, true)})
      lists.addField(column.field, column.element());
    lists.addDateTimePairs();
    // The pair is listed either way, with a blank where the date would be; only the refusal
    // depends on timeAloneTaken.
    EXPECT_EQ(lists.FieldValues(), "  ' 12:30:00'");
    EXPECT_EQ(lists.refusal(), timeAloneTaken ? ""
                                              : "A time without a date cannot go into the "
                                                "date-time column STAMP");
    lists.clear();
    EXPECT_EQ(lists.refusal(), "") << "the next record starts afresh";
  }
}

// PostgreSQL quotes in lower case, Firebird in upper case, and MySQL keeps the case inside
// backticks. The external name "Order" is folded like the others. The quoted external name "Full
// Name" keeps its blank, and the laid-over PART is named without its prefix.
TEST_F(SqlInsertListsTest, ColumnNamesAreQuotedInTheCaseTheServerFoldsBareNamesTo) {
  const struct {
    files::SqlBackend dialect;
    const char* names;
  } cases[] = {{files::SqlBackend::PostgreSQL, "\"id\", \"order\", \"part\", \"full name\""},
               {files::SqlBackend::Firebird, "\"ID\", \"ORDER\", \"PART\", \"FULL NAME\""},
               {files::SqlBackend::MySql, "`ID`, `Order`, `PART`, `Full Name`"}};
  for (const auto& c : cases) {
    SqlInsertLists lists;
    lists.dialect = c.dialect;
    for (Column column :
         {Column("PRO:ID", runtime::Long(1)), Column("PRO:X", runtime::Long(2), "Order"),
          Column("PRO:PART", runtime::String<2>("x"), {}, true),
          Column("PRO:NAME", runtime::String<2>("x"), "\"Full Name\"")})
      lists.addField(column.field, column.element());
    EXPECT_EQ(lists.FieldNames(), c.names);
  }
}

// On a server that reads texts as UTF-8, a text in another code page refuses its record,
// naming the record, the field and the byte; the value is still listed, the record whole. A
// server that reads texts in its connection's code page takes it as before.
TEST_F(SqlInsertListsTest, ATextThatIsNotUtf8RefusesTheRecordWhereTextsAreUtf8) {
  for (const files::SqlBackend dialect :
       {files::SqlBackend::PostgreSQL, files::SqlBackend::MySql, files::SqlBackend::Firebird,
        files::SqlBackend::SqlServer}) {
    SqlInsertLists lists;
    lists.dialect = dialect;
    lists.recordNumber = 7;
    Column good("PRO:NAME", runtime::String<8>("caf\xC3\xA9"));
    lists.addField(good.field, good.element());
    EXPECT_EQ(lists.refusal(), "");
    // 0xEF followed by 'v' is no valid UTF-8 sequence. Counting from 1, it is byte 3, as the
    // refusal text says.
    Column bad("PRO:NOTE", runtime::String<8>("na\xEFve"));
    lists.addField(bad.field, bad.element());
    // SQL Server reads texts in its connection's code page, so no refusal is expected there.
    if (dialect == files::SqlBackend::SqlServer) {
      EXPECT_EQ(lists.refusal(), "");
      continue;
    }
    EXPECT_EQ(lists.refusal(),
              "Record 7: the text of PRO:NOTE is not UTF-8 (its byte 3); the record is left out");
    // The SQLSTATE reported with the refusal.
    EXPECT_EQ(lists.refusalState(), "22021");
    // The refused record's values are still listed whole, the good text included.
    EXPECT_TRUE(lists.FieldValues().ends_with("'caf\xC3\xA9', 'na\xEFve'"));
  }
}

// One layout serves both declarations. The old declaration has only ID, so GUID and NOTE exist
// only in the new one.
struct Record {
  runtime::Long ID;
  runtime::String<16> GUID;
  runtime::String<4> NOTE;
};
const runtime::FieldDef kOldFields[] = {GD_FIELD(Record, ID, "PRO:ID")};
const runtime::FieldDef kNewFields[] = {GD_FIELD(Record, ID, "PRO:ID"),
                                        GD_FIELD(Record, GUID, "PRO:GUID"),
                                        GD_FIELD(Record, NOTE, "PRO:NOTE")};

TEST_F(SqlInsertListsTest, TheRecordCopyListsConvertedFieldsAndNewValuesButNotBlanks) {
  files::FileDeclaration oldFile(specOf(kOldFields, sizeof(Record)));
  files::FileDeclaration newFile(specOf(kNewFields, sizeof(Record)));
  oldFile.recordAs<Record>().ID = 12;
  const FieldQueue dst = fieldList(newFile, true);
  const FieldQueue src = fieldList(oldFile, false);
  SqlInsertLists lists;
  RecordCopy copy;
  copy.DST = &dst;
  copy.SRC = &src;
  copy.filePrefix = "PRO";
  copy.sql = &lists;
  // CopyRec fills the new record from the old one and lists into `lists`. ID is converted and GUID
  // takes a value for new fields; blank NOTE is not listed. The names come in order of their
  // names, not of the declaration.
  CopyRec(copy, oldFile, newFile);
  EXPECT_EQ(lists.FieldNames(), quotedNames("GUID, ID"));  // the fields in order of their names
  // The GUID is read back from the new record, so the expected value need not know how it was
  // made.
  const std::string guid(newFile.recordAs<Record>().GUID.clipped());
  EXPECT_EQ(lists.FieldValues(), "  '" + guid + "', 12");
}

}  // namespace
}  // namespace upkeep
