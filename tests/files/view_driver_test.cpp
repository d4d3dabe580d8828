/*
 * Tests FileView, a view over a file declaration that reads records in an order (physical, a key,
 * or a list of fields) through a filter expression, leaving each record in the file's record
 * buffer. The fixture adds five people and closes the file, so each test builds a view, opens it,
 * sets an order and a filter, and reads ids back as a space-separated string. Other tests cover
 * filters that read bound variables, starting from the buffer's key values, whether a key holds
 * every record, counting before the buffer's values, the bindings of field names while a view is
 * open, and the bytes left behind by records that were passed over.
 */
#include "platform/files/view_driver.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/runtime/expression.h"
#include "tests/files/driver_fixture.h"
#include "tests/files/test_records.h"

namespace files::test {
namespace {

using runtime::ERRORCODE;

class ViewTest : public PeopleTest {
 protected:
  // The people are added in the physical order 3 1 2 4 5, which differs from both id order and
  // name order. The file is closed afterwards so that each test starts with it closed and can
  // check that opening a view opens the file.
  void SetUp() override {
    PeopleTest::SetUp();
    add(3, "carol", "Berlin", 2.5);
    add(1, "Alice", "Paris", 9);
    add(2, "bob", "Berlin", 7);
    add(4, "alice", "Athens", 1);
    add(5, "dave", "Berlin", 9);
    CLOSE(*file);
  }

  // SET goes to the start, or to the end when reading backwards. NEXT or PREVIOUS then runs until
  // the first error. A full read must end on kRecordNotAvailableErr, so any other error fails the
  // expectation and prints the file error text. Example: the physical order gives "3 1 2 4 5".
  std::string readView(FileView& view, bool backwards = false) {
    SET(view);
    std::string ids;
    for (;;) {
      backwards ? PREVIOUS(view) : NEXT(view);
      if (ERRORCODE() != 0) break;
      ids += (ids.empty() ? "" : " ") + std::to_string(person(*file).ID.value());
    }
    EXPECT_EQ(ERRORCODE(), kRecordNotAvailableErr) << runtime::FILEERROR();
    return ids;
  }
};

// One open view is reused for every case, so the order and the filter must be replaceable between
// reads without reopening the view.
TEST_F(ViewTest, ReadsInItsOrderThroughItsFilter) {
  FileView view(*file);
  struct Case {
    const char* what;
    void (*order)(FileView&, FileDeclaration&);
    const char* filter;
    const char* forwards;
    const char* backwards;
  };
  // As the cases show, a negative field number sorts that field descending. For {-5, 1} above 2
  // the scores are 1:9, 5:9, 2:7 and 3:2.5; the tie at 9 goes by id, which gives "1 5 2 3". Person
  // 4, with score 1, is filtered out.
  const Case cases[] = {
      {"physical, no filter", [](FileView& v, FileDeclaration&) { v.orderPhysical(); }, "",
       "3 1 2 4 5", "5 4 2 1 3"},
      {"by name key, Berlin only",
       [](FileView& v, FileDeclaration& f) { v.orderByKey(*f.key(PName)); }, "PER:CITY = 'Berlin'",
       "2 3 5", "5 3 2"},
      {"by score descending then id, above 2",
       [](FileView& v, FileDeclaration&) {
         // This order is the one the case name describes; backwards reading gives the exact
         // reverse.
         v.orderByFields({-5, 1});
       },
       "PER:SCORE > 2", "1 5 2 3", "3 2 5 1"},
      {"by name without case, ties in physical order",
       [](FileView& v, FileDeclaration&) { v.orderByFields({2}, true); }, "", "1 4 2 3 5",
       "5 3 2 4 1"},
      {"by city and id, not Berlin",
       [](FileView& v, FileDeclaration&) {
         // Leaving out Berlin leaves Athens (4) and Paris (1); the city order alone decides, so
         // the result is "4 1".
         v.orderByFields({3, -1});
       },
       "NOT (PER:CITY = 'Berlin')", "4 1", "1 4"},
  };
  OPEN(view, 0x42);
  ASSERT_EQ(ERRORCODE(), 0);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    c.order(view, *file);
    // An empty filter string is accepted and lets every record through.
    ASSERT_TRUE(view.setFilter(c.filter));
    EXPECT_EQ(readView(view), c.forwards);
    EXPECT_EQ(readView(view, true), c.backwards);
  }
}

// The filter names glo:city, and it reads the variable at each record rather than when setFilter
// is called. Assigning city between reads changes the result without calling setFilter again.
TEST_F(ViewTest, FiltersReadBoundVariablesAtEachRecord) {
  runtime::CString<20> city;
  ASSERT_TRUE(runtime::BIND("glo:city", city.data(), 20, runtime::TextKind::CString));
  FileView view(*file);
  view.orderByKey(*file->key(PId));
  ASSERT_TRUE(view.setFilter("(PER:city = glo:city)"));
  OPEN(view);
  city = "Berlin";
  EXPECT_EQ(readView(view), "2 3 5");
  city = "Paris";
  EXPECT_EQ(readView(view), "1");
  // Once the name is unbound, the next read fails with kBadFilterErr, which shows that names are
  // resolved when records are read.
  runtime::UNBIND("glo:city");
  SET(view);
  NEXT(view);
  EXPECT_EQ(ERRORCODE(), kBadFilterErr) << "an unbound name";
  runtime::ParseError error;
  // The missing operand after "=" is rejected, and the error reports a position past the start of
  // the text.
  EXPECT_FALSE(view.setFilter("PER:CITY = ", &error));
  EXPECT_GT(error.position, 0u);
}

TEST_F(ViewTest, AFilterThatFixesTheKeysFirstFieldReadsOnlyItsRange) {
  // People 1 "Alice" and 4 "alice" share an image in the NOCASE name key; the filter's "="
  // minds the case, so the range is read and each record still goes through the filter.
  OPEN(*file, 0x42);
  add(6, "Alice", "Oslo", 3);
  // The trailing space is intended: the cases expect "bob" to match both 2 and 7, so the
  // comparison treats this name as equal to "bob".
  add(7, "bob ", "Oslo", 3);
  CLOSE(*file);
  runtime::CString<30> name;
  ASSERT_TRUE(runtime::BIND("glo:name", name.data(), 30, runtime::TextKind::CString));
  FileView view(*file);
  view.orderByKey(*file->key(PName));
  OPEN(view);
  const struct {
    const char* filter;
    const char* name;
    const char* forwards;
    const char* backwards;
  } cases[] = {
      {"(PER:name = glo:name)", "Alice", "1 6", "6 1"},
      {"(PER:name = glo:name)", "alice", "4", "4"},
      {"(PER:name = glo:name)", "bob", "2 7", "7 2"},
      {"(PER:name = glo:name)", "ann", "", ""},
      {"(PER:name = glo:name)", "zed", "", ""},
      {"(PER:name = glo:name)", "", "", ""},  // blank names are not in the OPT key
      {"glo:name = PER:NAME AND PER:CITY = 'Oslo'", "Alice", "6", "6"},
      {"PER:NAME = 'carol'", "", "3", "3"},
      {"PER:NAME = glo:name OR PER:ID = 5", "bob", "2 7 5", "5 7 2"},
      {"PER:NAME = PER:CITY", "", "", ""},
  };
  // In the name key the order is Alice 1, alice 4, Alice 6, bob 2, "bob " 7, carol 3, dave 5. With
  // OR the whole key is read, so "2 7 5" keeps key order. Names with no records ("ann", "zed")
  // give nothing.
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.filter) + " / " + c.name);
    ASSERT_TRUE(view.setFilter(c.filter));
    // The bound value is set after setFilter, so the range is taken from the variable at read
    // time.
    name = c.name;
    EXPECT_EQ(readView(view), c.forwards);
    EXPECT_EQ(readView(view, true), c.backwards);
  }

  // Starting at the record buffer inside, before and after the range.
  ASSERT_TRUE(view.setFilter("PER:NAME = glo:name"));
  name = "bob";
  const struct {
    const char* from;
    bool backwards;
    const char* ids;
  } starts[] = {{"a", false, "2 7"}, {"bob", false, "2 7"}, {"c", false, ""},
                {"c", true, "7 2"},  {"bob", true, "7 2"},  {"a", true, ""}};
  // Starting before the range ("a") or at it reads 2 7 forwards. Starting after it ("c") reads
  // nothing forwards but reads 7 2 backwards. The mirror cases behave the same way.
  for (const auto& start : starts) {
    SCOPED_TRACE(std::string(start.from) + (start.backwards ? " backwards" : " forwards"));
    // The buffer is cleared first so that only NAME carries a value to start from.
    CLEAR(*file);
    person(*file).NAME = start.from;
    SET(view, SetFrom::RecordBuffer);
    EXPECT_EQ(person(*file).NAME.text(), start.from) << "the buffer is left as it was";
    std::string ids;
    for (start.backwards ? PREVIOUS(view) : NEXT(view); ERRORCODE() == 0;
         start.backwards ? PREVIOUS(view) : NEXT(view)) {
      ids += (ids.empty() ? "" : " ") + std::to_string(person(*file).ID.value());
    }
    EXPECT_EQ(ids, start.ids);
  }
  CLOSE(view);
  runtime::UNBIND("glo:name");
}

// With the Berlin filter the name order is bob 2, carol 3, dave 5. Starting from "c" forwards
// gives "3 5", and backwards gives "2". Starting from "a" passes over Alice and alice, who fail
// the filter.
TEST_F(ViewTest, SetFromTheRecordBufferStartsAtItsKeyValuesInKeyOrder) {
  FileView view(*file);
  view.orderByKey(*file->key(PName));
  ASSERT_TRUE(view.setFilter("PER:CITY = 'Berlin'"));  // bob 2, carol 3, dave 5
  OPEN(view);
  const auto readFrom = [&](const char* name, bool backwards) {
    CLEAR(*file);
    person(*file).NAME = name;
    SET(view, SetFrom::RecordBuffer);
    EXPECT_EQ(ERRORCODE(), 0);
    std::string ids;
    for (backwards ? PREVIOUS(view) : NEXT(view); ERRORCODE() == 0;
         backwards ? PREVIOUS(view) : NEXT(view)) {
      ids += (ids.empty() ? "" : " ") + std::to_string(person(*file).ID.value());
    }
    return ids;
  };
  EXPECT_EQ(readFrom("c", false), "3 5");
  EXPECT_EQ(readFrom("carol", false), "3 5") << "at the values: the record with them first";
  EXPECT_EQ(readFrom("c", true), "2");
  EXPECT_EQ(readFrom("a", false), "2 3 5") << "records the filter leaves out are passed over";

  // A physical order has no key values to start at, so SetFrom::RecordBuffer gives
  // kNotSupportedErr while KeyStart still works. Once the view is closed, the same SET gives
  // kFileNotOpenErr.
  view.orderPhysical();
  SET(view, SetFrom::RecordBuffer);
  EXPECT_EQ(ERRORCODE(), kNotSupportedErr) << "only a key has values to start at";
  SET(view, SetFrom::KeyStart);
  EXPECT_EQ(ERRORCODE(), 0);
  CLOSE(view);
  SET(view, SetFrom::RecordBuffer);
  EXPECT_EQ(ERRORCODE(), kFileNotOpenErr);
}

// A key holds every record until an optional key's fields are blank in one, or the keys are
// stale after an APPEND; a closed view cannot tell.
TEST_F(ViewTest, AViewTellsWhetherAKeyHoldsEveryRecord) {
  FileView view(*file);
  EXPECT_FALSE(view.keyHoldsEveryRecord(*file->key(PId))) << "closed";
  OPEN(view, 0x42);
  ASSERT_EQ(ERRORCODE(), 0);
  for (const int key : {PId, PName, PCity}) EXPECT_TRUE(view.keyHoldsEveryRecord(*file->key(key)));
  add(6, "", "Oslo", 3);  // out of the optional name key only
  EXPECT_TRUE(view.keyHoldsEveryRecord(*file->key(PId)));
  EXPECT_FALSE(view.keyHoldsEveryRecord(*file->key(PName)));
  // The second call gives the same answer, so asking does not change the view's state.
  EXPECT_FALSE(view.keyHoldsEveryRecord(*file->key(PName))) << "asked again";
  EXPECT_TRUE(view.keyHoldsEveryRecord(*file->key(PCity)));
  setPerson(*file, 7, "erin", "Rome", 4);
  // APPEND adds the record without updating the keys, so even the id key is reported as not
  // holding every record until BUILD rebuilds them.
  APPEND(*file);
  ASSERT_EQ(ERRORCODE(), 0);
  EXPECT_FALSE(view.keyHoldsEveryRecord(*file->key(PId))) << "stale keys";
  BUILD(*file);
  ASSERT_EQ(ERRORCODE(), 0);
  EXPECT_TRUE(view.keyHoldsEveryRecord(*file->key(PId)));
}

// A view counts the records whose values in a key come before the buffer's (after them, from
// the key's end), up to a limit, equal ones not counted; it cannot tell when it is closed or
// has a filter, when the buffer's values are out of an optional key or when the keys are stale.
TEST_F(ViewTest, AViewCountsTheRecordsBeforeTheBuffersValuesInAKey) {
  FileView view(*file);
  // Puts a person with id 9 and the given values into the buffer, then asks the view for a count
  // in the given key.
  const auto count = [&](int key, const char* name, const char* city, double score, bool fromEnd,
                         long long limit) {
    setPerson(*file, 9, name, city, score);
    return view.countBefore(*file->key(key), fromEnd, limit);
  };
  EXPECT_EQ(count(PCity, "", "Paris", 0, false, 9), -1) << "closed";
  OPEN(view, 0x42);
  ASSERT_EQ(ERRORCODE(), 0);
  // By city, then by score descending: Athens 1, Berlin 9, 7, 2.5, Paris 9.
  const struct {
    int key;
    const char* name;
    const char* city;
    double score;
    bool fromEnd;
    long long limit;
    long long counted;
  } cases[] = {
      {PCity, "", "Berlin", 7, false, 9, 2}, {PCity, "", "Berlin", 7, true, 9, 2},
      {PCity, "", "Paris", 0, false, 9, 5},  {PCity, "", "Paris", 0, false, 3, 3},
      {PCity, "", "Athens", 1, false, 9, 0}, {PCity, "", "berlin", 7, false, 9, 5},
      {PName, "bob", "", 0, false, 9, 2},    {PName, "ALICE", "", 0, true, 9, 3},
      {PName, "", "Paris", 0, false, 9, -1},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(count(c.key, c.name, c.city, c.score, c.fromEnd, c.limit), c.counted)
        << c.name << " " << c.city << " " << c.score << (c.fromEnd ? " from the end" : "");
  }
  ASSERT_TRUE(view.setFilter("PER:CITY = 'Berlin'"));
  EXPECT_EQ(count(PCity, "", "Paris", 0, false, 9), -1) << "a filter";
  ASSERT_TRUE(view.setFilter(""));
  setPerson(*file, 7, "erin", "Rome", 4);
  APPEND(*file);
  ASSERT_EQ(ERRORCODE(), 0);
  EXPECT_EQ(count(PCity, "", "Paris", 0, false, 9), -1) << "stale keys";
  BUILD(*file);
  ASSERT_EQ(ERRORCODE(), 0);
  // After BUILD, nothing comes after Zurich, so the count from the end is 0.
  EXPECT_EQ(count(PCity, "", "Zurich", 0, true, 9), 0);
}

// A binding made before the view opens is replaced while the view is open and restored when it
// closes. "PER:name" and "PER:NAME" reach the same binding, so names are matched without case.
TEST_F(ViewTest, ClosingAViewGivesItsNamesBackToTheBindingsTheyReplaced) {
  runtime::CString<20> before;
  ASSERT_TRUE(runtime::BIND("PER:name", before.data(), 20, runtime::TextKind::CString));
  const auto earlier = runtime::boundVariable("PER:NAME");
  FileView view(*file);
  OPEN(view);
  ASSERT_NE(runtime::boundVariable("PER:NAME"), earlier) << "the view reads its own buffer";
  CLOSE(view);
  EXPECT_EQ(runtime::boundVariable("PER:NAME"), earlier) << "a file manager's, say";
  runtime::UNBIND("PER:name");
}

// A binding made while the view is open is left in place on close; only the view's own bindings,
// such as PER:ID, are removed.
TEST_F(ViewTest, ClosingAViewLeavesOtherBindingsOfItsNames) {
  FileView view(*file);
  OPEN(view);
  ASSERT_EQ(ERRORCODE(), 0);
  ASSERT_NE(runtime::boundVariable("PER:CITY"), nullptr) << "an open view names its fields";
  // Someone else binds one of the view's names while it is open: a file manager, say.
  runtime::CString<20> city;
  city = "mine";
  ASSERT_TRUE(runtime::BIND("PER:city", city.data(), 20, runtime::TextKind::CString));
  const auto other = runtime::boundVariable("PER:CITY");
  CLOSE(view);
  EXPECT_EQ(runtime::boundVariable("PER:CITY"), other) << "the later binding stays";
  EXPECT_EQ(runtime::boundVariable("PER:ID"), nullptr) << "the view's own are gone";
  runtime::UNBIND("PER:city");
}

// A view whose file is closed opens the file with its own mode and closes it again on CLOSE. If
// the file was already open, it stays open. Reading from a closed view gives kFileNotOpenErr.
TEST_F(ViewTest, OpeningAViewOpensItsFile) {
  FileView view(*file);
  OPEN(view, 0x22);
  ASSERT_EQ(ERRORCODE(), 0);
  EXPECT_EQ(STATUS(view), 0x22);
  EXPECT_EQ(STATUS(*file), 0x22);
  OPEN(view, 0x22);
  EXPECT_EQ(ERRORCODE(), runtime::FileAlreadyOpenErr);
  CLOSE(view);
  EXPECT_EQ(STATUS(*file), 0) << "the view closes what it opened";

  OPEN(*file, 0x42);
  OPEN(view);
  CLOSE(view);
  EXPECT_EQ(STATUS(*file), 0x42) << "and leaves alone what was open before";
  NEXT(view);
  EXPECT_EQ(ERRORCODE(), kFileNotOpenErr);
}

TEST_F(ViewTest, ARecordReadInAnOrderOfFieldsIsTheCurrentOne) {
  FileView view(*file);
  view.orderByFields({-5, 1});
  OPEN(view, 0x42);
  SET(view);
  NEXT(view);
  NEXT(view);  // 5 (score 9, after 1)
  ASSERT_EQ(person(*file).ID.value(), 5);
  person(*file).NAME = "renamed";
  // PUT writes to record 5, which shows that reading in a field order makes the record that was
  // read the file's current one; the GET by id then confirms the new name.
  PUT(*file);
  ASSERT_EQ(ERRORCODE(), 0);
  CLEAR(*file);
  person(*file).ID = 5;
  GET(*file, *file->key(PId));
  EXPECT_EQ(person(*file).NAME.text(), "renamed");
}

// Record 2 has no long description, so its record is far shorter than records 1 and 3. The filter
// passes over 1 when reading forwards and over 3 when reading backwards. The bytes of record 2
// must then equal those of a direct GET, meaning no 'x' is left from the record that was passed
// over.
TEST_F(ViewTest, ARecordGivenAfterOthersThePassedOverHoldsNoneOfTheirBytes) {
  // Wide records: 2 ends in zeros far before where the records around it end.
  auto projects = declare(kProjectsSpec, folder.file("projects.aaa"));
  CREATE(*projects);
  OPEN(*projects, 0x42);
  ASSERT_EQ(ERRORCODE(), 0);
  auto& record = projects->recordAs<Projects>();
  for (const int id : {1, 2, 3}) {
    CLEAR(*projects);
    record.ID = id;
    record.DESCRIPTION = "Project " + std::to_string(id);
    if (id != 2) record.LONGDESCRIPTION = std::string(5000, 'x');
    ADD(*projects);
    ASSERT_EQ(ERRORCODE(), 0);
  }
  const auto bytes = [&] {
    return std::string(reinterpret_cast<const char*>(projects->record().data()),
                       projects->recordLength());
  };
  CLEAR(*projects);
  record.ID = 2;
  GET(*projects, *projects->key(4));
  ASSERT_EQ(ERRORCODE(), 0);
  const std::string two = bytes();
  FileView view(*projects);
  view.orderPhysical();
  OPEN(view, 0x42);
  ASSERT_TRUE(view.setFilter("PRO:ID = 2"));
  for (const bool backwards : {false, true}) {
    SCOPED_TRACE(backwards ? "backwards" : "forwards");
    SET(view);
    backwards ? PREVIOUS(view) : NEXT(view);
    ASSERT_EQ(ERRORCODE(), 0);
    EXPECT_TRUE(bytes() == two);
  }
  CLOSE(view);
  CLOSE(*projects);
}

}  // namespace
}  // namespace files::test
