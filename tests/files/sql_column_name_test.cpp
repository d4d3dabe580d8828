// The one rule that names a field's or memo's SQL column, which the table driver, the table
// manager and the conversion into a SQL table all follow.
#include "platform/files/sql_column_name.h"

#include <gtest/gtest.h>

namespace files {
namespace {

TEST(SqlColumnNameTest, AnExternalNameGivesTheColumnAndTheLabelStandsInWithoutOne) {
  const struct {
    const char* external;
    const char* field;  // the field's column
    const char* memo;   // a memo's column
    bool binary;
  } cases[] = {
      {"", "Name", "Name", false},
      {"Full Name", "FullName", "Full Name", false},
      {" Full Name | READONLY ", "FullName", "Full Name", false},
      {"\"Full Name\"", "Full Name", "Full Name", false},
      {"\"Full Name\" |Binary", "Full Name", "Full Name", true},
      {"raw|BINARY", "raw", "raw", true},
      {"code|CHECKFORNULL", "code", "code", false},
      {"BinaryData", "BinaryData", "BinaryData", false},
      {"Data_Binary", "Data_Binary", "Data_Binary", false},
      {"Pro:Code", "Pro:Code", "Pro:Code", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.external);
    const SqlColumnName field = fieldColumnName(c.external, "ITM:Name");
    EXPECT_EQ(field.name, c.field);
    EXPECT_EQ(field.binary, c.binary);
    EXPECT_EQ(memoColumnName(c.external, "ITM:Name").name, c.memo);
  }
}

}  // namespace
}  // namespace files
