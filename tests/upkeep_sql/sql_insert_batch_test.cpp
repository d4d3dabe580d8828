/*
 * Tests SqlInsertBatch against a scripted SQL engine that accepts several rows in one INSERT. The
 * send helper builds a batch for table "items", adds each record, flushes it, and returns the
 * statements the script received. Statements the batch hands back through its callback are
 * collected separately in `alone`. A table of cases covers grouping, a change of column list, a
 * refusal and a lost connection, and a second test checks the per-INSERT row limit kMostRows.
 */
#include "upkeep/sql_insert_batch.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/upkeep_sql/sql_engine_fixture.h"

namespace upkeep_sql {
namespace {

using upkeep::SqlInsertBatch;

// A server that takes several rows in one INSERT, behind the backend FILE.
class SqlInsertBatchTest : public testing::SqlEngineTest {
 protected:
  // Every case here expects multi-row INSERTs, so the script must report that the server takes
  // them before any batch is built.
  SqlInsertBatchTest() { script->takeManyRows(true); }

  // Gathers records (column list, value list) and sends them; answers the statements the
  // server was sent and, in `alone`, those handed back to be sent one record at a time.
  // `ended`: whether the sending ended.
  std::vector<std::string> send(const std::vector<std::pair<std::string, std::string>>& records,
                                std::vector<std::string>& alone, std::int64_t& written,
                                bool* ended = nullptr) {
    // The callback receives statements meant to be sent one record at a time; they land in `alone`
    // rather than in the script's record.
    SqlInsertBatch batch(*backend, "items", true,
                         [&](const std::string& statement) { alone.push_back(statement); });
    for (const auto& [names, values] : records) batch.add(names, values);
    // flush returns only rows written through a multi-row INSERT the server accepted: a lone
    // record and a refused INSERT both give 0.
    written = batch.flush();
    // Nothing may stay queued after flush, even after a refusal or an ended sending.
    EXPECT_EQ(batch.pending(), 0u);
    if (ended != nullptr) *ended = batch.ended();
    // The script's statements build up across sends, so the loop below clears them before each
    // case.
    return script->statements();
  }
};

TEST_F(SqlInsertBatchTest, RecordsGoTogetherWhileTheirColumnsAgreeAndAreSentAloneAfterARefusal) {
  struct Case {
    const char* what;
    std::vector<std::pair<std::string, std::string>> records;
    const char* refused;  // statements containing this are refused; nullptr: none
    std::vector<std::string> sent;
    std::vector<std::string> alone;
    std::int64_t written;
    // 23000 marks a refusal of the data, which leads to a retry one record at a time; the
    // lost-connection case uses 08S01 instead.
    const char* state = "23000";  // the SQLSTATE of the refusal
    bool ended = false;           // the sending ends
  };
  const std::vector<Case> cases = {
      {"one record goes alone, as it always went",
       {{"ID, NAME", "  1, 'a'"}},
       nullptr,
       {},
       {"INSERT INTO items (ID, NAME) VALUES (  1, 'a')"},
       0},
      {"records with one column list go in one INSERT",
       {{"ID, NAME", "  1, 'a'"}, {"ID, NAME", "  2, 'b'"}, {"ID, NAME", "  3, 'c'"}},
       nullptr,
       {"INSERT INTO items (ID, NAME) VALUES (  1, 'a'), (  2, 'b'), (  3, 'c')"},
       {},
       3},
      {"another column list starts another INSERT",
       {{"ID, NAME", "  1, 'a'"}, {"ID, NAME", "  2, 'b'"}, {"ID", "  3"}, {"ID", "  4"}},
       nullptr,
       {"INSERT INTO items (ID, NAME) VALUES (  1, 'a'), (  2, 'b')",
        "INSERT INTO items (ID) VALUES (  3), (  4)"},
       {},
       4},
      {"a refused INSERT of many rows is sent again one record at a time",
       {{"ID, NAME", "  1, 'a'"}, {"ID, NAME", "  2, 'bad'"}, {"ID, NAME", "  3, 'c'"}},
       "'bad'",
       {"INSERT INTO items (ID, NAME) VALUES (  1, 'a'), (  2, 'bad'), (  3, 'c')"},
       {"INSERT INTO items (ID, NAME) VALUES (  1, 'a')",
        "INSERT INTO items (ID, NAME) VALUES (  2, 'bad')",
        "INSERT INTO items (ID, NAME) VALUES (  3, 'c')"},
       0},
      {"a lost connection is no refusal: nothing is sent again, the sending ends",
       {{"ID", "  1"}, {"ID", "  2"}},
       "(  2)",
       {"INSERT INTO items (ID) VALUES (  1), (  2)"},
       {},
       0,
       "08S01",
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    script->clearCalls();
    // Only statements containing the pattern are refused, so lone retries of good records would
    // pass.
    if (c.refused) refuse(c.refused, c.state, 1, "refused");
    std::vector<std::string> alone;
    std::int64_t written = 0;
    bool ended = false;
    EXPECT_EQ(send(c.records, alone, written, &ended), c.sent);
    EXPECT_EQ(alone, c.alone);
    EXPECT_EQ(written, c.written);
    EXPECT_EQ(ended, c.ended);
  }
}

TEST_F(SqlInsertBatchTest, AnInsertHoldsAtMostItsShareOfRows) {
  std::vector<std::pair<std::string, std::string>> records;
  // Example: with kMostRows at 100 this gives 201 records, sent as two INSERTs of 100 rows each;
  // the second ends with "(200)".
  const std::size_t count = 2 * SqlInsertBatch::kMostRows + 1;
  for (std::size_t i = 1; i <= count; ++i) records.push_back({"ID", std::to_string(i)});
  std::vector<std::string> alone;
  std::int64_t written = 0;
  const std::vector<std::string> sent = send(records, alone, written);
  ASSERT_EQ(sent.size(), 2u);
  EXPECT_TRUE(sent[1].ends_with("(" + std::to_string(2 * SqlInsertBatch::kMostRows) + ")"));
  // The one leftover record goes alone, as a single record does in the first case, and is not
  // counted in written.
  EXPECT_EQ(alone, std::vector<std::string>{"INSERT INTO items (ID) VALUES (" +
                                            std::to_string(count) + ")"});
  EXPECT_EQ(written, static_cast<std::int64_t>(count - 1));
}

}  // namespace
}  // namespace upkeep_sql
