/*
 * Tests CopyRec and RecordCopier, which fill a record of a newer file layout from a record of an
 * older one. Fields are matched by name through two FieldQueue lists, built with fieldList for the
 * destination (true) and the source (false). The fixture fills the old record with known values
 * and the new record with 0xA5, so any destination byte the copy neither converts nor blanks stays
 * visible. Each copy sets DST, SRC, AFN, filePrefix and optional prefixes on a RecordCopy first.
 * Other tests cover alternate names, array subscripts, a copier reused across records, invalid
 * entries, memos and names from an old header.
 */
#include "upkeep/record_copy.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "platform/files/file_declaration.h"
#include "platform/runtime/decimal.h"
#include "platform/runtime/field_types.h"
#include "platform/runtime/record_layout.h"
#include "platform/runtime/text_types.h"
#include "tests/upkeep/field_list_fixture.h"
#include "upkeep/field_conversion.h"
#include "upkeep/registration.h"
#include "upkeep/registration_tables.h"

namespace upkeep {
namespace {

using runtime::Decimal;

// The older structure of a file: a field renamed since (OLDNOTE), a shorter array, an array
// whose third element became a field of its own, a stamp later split by a group laid over it.
struct OldRecord {
  // Types and order differ from NewRecord (LONG ID against SHORT, DECIMAL against REAL), so the
  // copy has to go by name and convert each field.
  runtime::Long ID;
  runtime::String<10> NAME;
  runtime::DecimalField<7, 2> AMOUNT;
  runtime::CString<8> OLDNOTE;
  runtime::Short SCORES[5];
  runtime::Long TOTALS[2][2];
  runtime::String<8> STAMP;
};
const runtime::FieldDef kOldFields[] = {
    GD_FIELD(OldRecord, ID, "PRO:ID"),         GD_FIELD(OldRecord, NAME, "PRO:NAME"),
    GD_FIELD(OldRecord, AMOUNT, "PRO:AMOUNT"), GD_FIELD(OldRecord, OLDNOTE, "PRO:OLDNOTE"),
    GD_FIELD(OldRecord, SCORES, "PRO:SCORES"), GD_FIELD(OldRecord, TOTALS, "PRO:TOTALS"),
    GD_FIELD(OldRecord, STAMP, "PRO:STAMP"),
};

struct StampParts {
  runtime::String<4> YEAR;
  runtime::String<4> REST;
};
// Fields are reordered and retyped, and SCORES grows from 5 to 10. THIRD and ADDED have no old
// counterpart, and NOTE only has one through an alternate name.
struct NewRecord {
  NewRecord() {}
  runtime::CString<20> NAME;
  runtime::Short ID;
  runtime::Real AMOUNT;
  runtime::String<8> NOTE;
  runtime::Long SCORES[10];
  runtime::Long THIRD;
  runtime::String<6> ADDED;
  // STAMP and PARTS share the same 8 bytes, so PARTS.YEAR reads the first four characters of
  // STAMP. "20201231" gives YEAR "2020".
  union {
    runtime::String<8> STAMP{};
    StampParts PARTS;
  };
};
// PARTS is declared as a group laid over STAMP. The first test expects STAMP's value to survive,
// so the copy must not then overwrite those bytes through YEAR or REST.
const runtime::FieldDef kNewFields[] = {
    GD_FIELD(NewRecord, NAME, "PRO:NAME"),
    GD_FIELD(NewRecord, ID, "PRO:ID"),
    GD_FIELD(NewRecord, AMOUNT, "PRO:AMOUNT"),
    GD_FIELD(NewRecord, NOTE, "PRO:NOTE"),
    GD_FIELD(NewRecord, SCORES, "PRO:SCORES"),
    GD_FIELD(NewRecord, THIRD, "PRO:THIRD"),
    GD_FIELD(NewRecord, ADDED, "PRO:ADDED"),
    GD_FIELD(NewRecord, STAMP, "PRO:STAMP"),
    GD_GROUP(NewRecord, PARTS, "PRO:PARTS").overField(8),
    GD_FIELD(NewRecord, PARTS.YEAR, "PRO:YEAR"),
    GD_FIELD(NewRecord, PARTS.REST, "PRO:REST"),
};

class RecordCopyTest : public ::testing::Test {
 protected:
  // Members are built in declaration order (oldFile, newFile, dst, src), so both files exist
  // before fieldList reads them.
  RecordCopyTest()
      : oldFile(specOf(kOldFields, sizeof(OldRecord))),
        newFile(specOf(kNewFields, sizeof(NewRecord))),
        dst(fieldList(newFile, true)),
        src(fieldList(oldFile, false)) {
    OldRecord& old = oldRecord();
    old.ID = 70000;
    old.NAME = "Rocket";
    old.AMOUNT = Decimal::parse("12.5");
    old.OLDNOTE = "renamed";
    for (int i = 0; i < 5; ++i) old.SCORES[i] = static_cast<std::int16_t>(-10 * (i + 1));
    // TOTALS becomes [0][0]=100, [0][1]=101, [1][0]=102, [1][1]=103. The alternate-name rows below
    // address these through 1-based subscripts.
    for (int i = 0; i < 4; ++i) old.TOTALS[i / 2][i % 2] = 100 + i;
    old.STAMP = "20201231";
    // A record copied before leaves its bytes everywhere.
    std::memset(newFile.record().data(), 0xA5, newFile.record().size());
  }

  OldRecord& oldRecord() { return oldFile.recordAs<OldRecord>(); }
  NewRecord& newRecord() { return newFile.recordAs<NewRecord>(); }

  // Builds a fresh RecordCopy for each call, so alternates from one call never carry into the
  // next. filePrefix is "PRO", and interpreted is optional.
  void copy(std::vector<AlternateFieldName> alternates = {}, std::string_view interpreted = {}) {
    RecordCopy copy;
    copy.DST = &dst;
    copy.SRC = &src;
    copy.AFN = alternates;
    copy.filePrefix = "PRO";
    copy.InterpretedPrefix = interpreted;
    CopyRec(copy, oldFile, newFile);
  }

  files::FileDeclaration oldFile;
  files::FileDeclaration newFile;
  FieldQueue dst;
  FieldQueue src;
};

TEST_F(RecordCopyTest, FieldsGoOverByNameAndEveryOtherFieldIsWrittenWhole) {
  copy();
  const NewRecord& rec = newRecord();
  EXPECT_EQ(rec.NAME.view(), "Rocket");
  EXPECT_EQ(rec.ID.value(), 4464);  // the low 16 bits of 70000
  EXPECT_EQ(rec.AMOUNT.value(), 12.5);
  EXPECT_EQ(rec.NOTE.view(), "        ");  // renamed without an alternate name: blank
  // THIRD has no old field of that name, so it is blanked to 0 rather than left at 0xA5.
  EXPECT_EQ(rec.THIRD.value(), 0);
  EXPECT_EQ(rec.ADDED.view(), "      ");
  for (int i = 0; i < 10; ++i) EXPECT_EQ(rec.SCORES[i].value(), i < 5 ? -10 * (i + 1) : 0) << i;
  // The stamp arrives through the field under the group; the group's own fields are not
  // written over it.
  EXPECT_EQ(rec.STAMP.view(), "20201231");
  EXPECT_EQ(rec.PARTS.YEAR.view(), "2020");
}

TEST_F(RecordCopyTest, AlternateNamesFindRenamedFieldsAndElementsOfOldArrays) {
  struct Row {
    const char* what;
    std::vector<AlternateFieldName> alternates;
    std::string interpreted;
    std::string note;
    std::int32_t third;
  };
  // Subscripts count from 1, row first: TOTALS[2,1] is [1][0]=102 and TOTALS[1,2] is [0][1]=101.
  // TOTALS[3,1] lies outside the 2x2 array, so THIRD stays 0.
  const std::vector<Row> rows = {
      {"old name with its prefix", {{"PRO:NOTE", "PRO:OLDNOTE"}}, "", "renamed", 0},
      {"old name without a prefix takes the file's own",
       {{"PRO:NOTE", "OLDNOTE"}},
       "",
       "renamed",
       0},
      {"the interpreted prefix first, then the file's own",
       {{"PRO:NOTE", "OLDNOTE"}},
       "SQL",
       "renamed",
       0},
      {"an unknown old name leaves the field blank", {{"PRO:NOTE", "GONE"}}, "", "", 0},
      {"a later alternate name is tried when the first fails",
       {{"PRO:NOTE", "GONE"}, {"PRO:NOTE", "OLDNOTE"}},
       "",
       "renamed",
       0},
      {"an element of an old array", {{"PRO:THIRD", "PRO:TOTALS[2,1]"}}, "", "", 102},
      {"an element without a prefix", {{"PRO:THIRD", "TOTALS[1,2]"}}, "", "", 101},
      {"a subscript beyond the old array", {{"PRO:THIRD", "PRO:TOTALS[3,1]"}}, "", "", 0},
  };
  // The rows share one new record without refilling it, so an empty note or a zero THIRD also
  // shows that the previous row's value was overwritten.
  for (const Row& row : rows) {
    copy(row.alternates, row.interpreted);
    EXPECT_EQ(newRecord().NOTE.clipped(), row.note) << row.what;
    EXPECT_EQ(newRecord().THIRD.value(), row.third) << row.what;
    EXPECT_EQ(newRecord().NAME.view(), "Rocket") << row.what;
  }
}

// The copier of an upgrade is made once and copies every record: each new record is what a
// copy of that record alone makes, whatever the records before it held.
TEST_F(RecordCopyTest, ACopierMadeOnceCopiesEachRecordAsACopyOfItAloneDoes) {
  // The copier is built once from copy. Each pass then compares its output, byte for byte over the
  // whole record, with a one-off CopyRec into a record refilled with 0xA5.
  RecordCopy copy;
  copy.DST = &dst;
  copy.SRC = &src;
  const std::vector<AlternateFieldName> alternates = {{"PRO:THIRD", "PRO:TOTALS[2,1]"}};
  copy.AFN = alternates;
  copy.filePrefix = "PRO";
  const RecordCopier copier(copy);
  for (int record = 0; record < 3; ++record) {
    OldRecord& old = oldRecord();
    old.ID = 1000 * record;
    // Record 1's empty NAME and the shorter STAMP "2024" in records 1 and 2 check that text from
    // the previous record does not survive in the new one.
    old.NAME = record == 1 ? "" : "Name " + std::to_string(record);
    old.AMOUNT = Decimal::parse(record == 2 ? "-7.25" : "0.5");
    for (int i = 0; i < 5; ++i) old.SCORES[i] = static_cast<std::int16_t>(record * i);
    old.TOTALS[1][0] = 7 * record;
    old.STAMP = record == 0 ? "19991231" : "2024";
    copier.copy(oldFile, newFile);
    const std::vector<std::byte> once(newFile.record().begin(), newFile.record().end());
    std::memset(newFile.record().data(), 0xA5, newFile.record().size());
    CopyRec(copy, oldFile, newFile);
    EXPECT_TRUE(std::equal(once.begin(), once.end(), newFile.record().begin())) << record;
    EXPECT_EQ(newRecord().ID.value(), static_cast<std::int16_t>(1000 * record)) << record;
    // For record 2, TOTALS[1][0] is 14, reached through the alternate name TOTALS[2,1].
    EXPECT_EQ(newRecord().THIRD.value(), 7 * record) << record;
    EXPECT_EQ(newRecord().SCORES[4].value(), 4 * record) << record;
  }
}

struct MemoRecord {
  runtime::Long ID;
};
const runtime::FieldDef kMemoFields[] = {GD_FIELD(MemoRecord, ID, "TPL:ID")};
const files::MemoSpec kOldMemos[] = {{"TPL:CODING", 100, files::MemoKindBlob},
                                     {"MEMAUX_TPL:NOTES", 100, files::MemoKindMemo},
                                     {"TPL:OLDTEXT", 100, files::MemoKindMemo}};
const files::MemoSpec kNewMemos[] = {{"TPL:CODING", 100, files::MemoKindBlob},
                                     {"TPL:NOTES", 100, files::MemoKindMemo},
                                     {"TPL:TEXT", 100, files::MemoKindMemo}};

TEST_F(RecordCopyTest, EntriesThatDoNotFitTheirTypeOrRecordAreNeitherReadNorWritten) {
  // Finds a list entry by its full name, so the test can corrupt that entry's LEN or OFFSET before
  // copying.
  const auto entry = [](FieldQueue& queue, std::string_view name) -> FieldEntry& {
    return *std::find_if(queue.begin(), queue.end(),
                         [&](const FieldEntry& e) { return e.NAME == name; });
  };
  entry(src, "PRO:ID").LEN = 2;  // a LONG of two bytes: not read, so the new field is blank
  entry(dst, "PRO:NOTE").OFFSET = sizeof(NewRecord);  // reaching past the record: not written
  copy();
  EXPECT_EQ(newRecord().ID.value(), 0);
  EXPECT_EQ(newRecord().NAME.view(), "Rocket");
  // NOTE's first byte still holds the fixture's 0xA5 fill, so the entry reaching past the record
  // was not written at all, not even blanked.
  EXPECT_EQ(static_cast<unsigned char>(newRecord().NOTE.data()[0]), 0xA5);
}

class RecordCopyMemoTest : public ::testing::Test {
 protected:
  // Clears the registration tables after each test, so the alternate name registered below cannot
  // affect later tests.
  void TearDown() override { resetRegistrationTables(); }
};

TEST_F(RecordCopyMemoTest, MemosGoOverByNameImportedNameAndRegisteredAlternateName) {
  files::FileDeclaration oldFile(specOf(kMemoFields, sizeof(MemoRecord), kOldMemos));
  files::FileDeclaration newFile(specOf(kMemoFields, sizeof(MemoRecord), kNewMemos));
  const std::string binary("\x00\x01'\xFF", 4);
  // Memos are numbered from 1 in declaration order: memo(1) is the blob TPL:CODING, and it gets
  // bytes that include zero and 0xFF.
  ASSERT_TRUE(oldFile.memo(1)->setBytes(binary));
  oldFile.memo(2)->assign("imported");
  oldFile.memo(3)->assign("older text");
  // Every new memo starts as "stale", so each expectation shows the memo was actually overwritten.
  for (files::Memo& memo : newFile.memos()) memo.assign("stale");
  const FieldQueue dst = fieldList(newFile, true);
  const FieldQueue src = fieldList(oldFile, false);
  // The registered pair and the "tpl" prefix are lowercase or mixed case, while the declarations
  // use "TPL:TEXT" and "TPL:OLDTEXT". The expected copy therefore shows the name lookup succeeds
  // despite the different case.
  ds_AlternateFieldName("tpl:Text", "OldText");  // as the program registers its renamed fields
  RecordCopy copy;
  copy.DST = &dst;
  copy.SRC = &src;
  copy.filePrefix = "tpl";
  CopyRec(copy, oldFile, newFile);
  EXPECT_EQ(newFile.memo(1)->content(), binary);
  EXPECT_EQ(newFile.memo(2)->content(), "imported");
  EXPECT_EQ(newFile.memo(3)->content(), "older text");
}

struct HeaderRecord {
  runtime::String<6> VALUE;
};
// "PRO:LONGFIELDNAM" is the first 16 characters of "PRO:LONGFIELDNAMEOFTODAY".
const runtime::FieldDef kHeaderFields[] = {GD_FIELD(HeaderRecord, VALUE, "PRO:LONGFIELDNAM")};
const runtime::FieldDef kLongNameFields[] = {
    GD_FIELD(HeaderRecord, VALUE, "PRO:LONGFIELDNAMEOFTODAY")};

TEST(RecordCopyHeaderTest, AFieldOfAnOldHeaderIsFoundByTheFirstSixteenCharacters) {
  files::FileDeclaration oldFile(specOf(kHeaderFields, sizeof(HeaderRecord)));
  files::FileDeclaration newFile(specOf(kLongNameFields, sizeof(HeaderRecord)));
  oldFile.recordAs<HeaderRecord>().VALUE = "kept";
  const FieldQueue dst = fieldList(newFile, true);
  const FieldQueue src = fieldList(oldFile, false);
  RecordCopy copy;
  copy.DST = &dst;
  copy.SRC = &src;
  copy.filePrefix = "PRO";
  // Without SourceFromDatHeader the names differ, so VALUE is blanked. After the flag is set, the
  // same call matches on the first 16 characters and copies "kept".
  CopyRec(copy, oldFile, newFile);
  EXPECT_EQ(newFile.recordAs<HeaderRecord>().VALUE.clipped(), "");
  copy.SourceFromDatHeader = true;
  CopyRec(copy, oldFile, newFile);
  EXPECT_EQ(newFile.recordAs<HeaderRecord>().VALUE.clipped(), "kept");
}

}  // namespace
}  // namespace upkeep
