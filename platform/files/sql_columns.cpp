/*
 * Maps a FILE's record buffer and memos onto SQL table columns and back. sqlColumns lists one
 * column per data-bearing field in layout order, then one per memo, with each name folded to the
 * backend's case. sqlColumnType gives each column its CREATE type for the backend. columnParam
 * reads the field's bytes (found by its offset in the record) or the memo's content into a typed
 * parameter. storeColumnValue and storeAnswerRow write answer text back into the same bytes. A
 * SqlColumn from sqlColumns has exactly one of field and memo nonzero, and every function checks
 * memo first.
 */
#include "platform/files/sql_columns.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>

#include "platform/files/sql_column_name.h"
#include "platform/os/debug_output.h"
#include "platform/runtime/case_fold.h"
#include "platform/runtime/decimal.h"
#include "platform/runtime/standard_date.h"
#include "platform/runtime/text_types.h"

namespace files {
namespace {

using runtime::FieldDef;
using runtime::FieldType;

// Fields of these kinds skip the per-type switches in sqlColumnType, columnParam and the stores,
// and travel as their bytes unchanged.
bool isRawBytes(const FieldDef& field) {
  return field.isArray() || field.type == FieldType::BFloat4 || field.type == FieldType::BFloat8;
}

// Memo kinds 3 and 7 are the binary ones throughout: a binary column type, a Binary parameter with
// no NUL replacement, and setBytes on store.
bool isBinaryMemo(const Memo& memo) { return memo.def().kind == 3 || memo.def().kind == 7; }

// The bytes of field `field` in the record.
const unsigned char* fieldBytes(const FileDeclaration& file, const FieldDef& field) {
  // The const overload serves columnParam; the other serves the stores. Both address the field at
  // its offset in the record buffer.
  return reinterpret_cast<const unsigned char*>(file.record().data()) + field.offset;
}
unsigned char* fieldBytes(FileDeclaration& file, const FieldDef& field) {
  return reinterpret_cast<unsigned char*>(file.record().data()) + field.offset;
}

template <class T>
T readNumber(const unsigned char* bytes) {
  // memcpy instead of a pointer cast lets a field sit at any offset, with no alignment needed; the
  // bytes are taken in the machine's own order.
  T value;
  std::memcpy(&value, bytes, sizeof value);
  return value;
}

template <class T>
void writeNumber(unsigned char* bytes, T value) {
  std::memcpy(bytes, &value, sizeof value);
}

std::string wholeText(long long value) { return std::to_string(value); }

template <class Real>
std::string realText(Real value) {
  char buffer[40];
  // Without a format, to_chars gives the shortest text that reads back to the same value, as
  // SqlType::Real expects; 40 characters hold any double written this way.
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  return std::string(buffer, result.ptr);
}

// The text of a STRING, CSTRING or PSTRING field without its padding, or a GROUP's bytes.
std::string textOf(const FieldDef& field, const unsigned char* bytes) {
  const char* chars = reinterpret_cast<const char*>(bytes);
  std::string_view text;
  switch (field.type) {
    case FieldType::CString: text = runtime::cStringFieldText(chars, field.size); break;
    case FieldType::PString: text = runtime::pStringFieldText(chars, field.size); break;
    default: text = runtime::stringFieldText(chars, field.size); break;
  }
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  return std::string(text);
}

void assignText(const FieldDef& field, unsigned char* bytes, std::string_view text) {
  char* chars = reinterpret_cast<char*>(bytes);
  switch (field.type) {
    case FieldType::CString: runtime::assignCStringField(chars, field.size, text); break;
    case FieldType::PString: runtime::assignPStringField(chars, field.size, text); break;
    default: runtime::assignStringField(chars, field.totalSize(), text); break;
  }
}

// "yyyy-mm-dd" (at the start of a text that may go on with a time) as a day number; 0 if none.
int dateOfText(std::string_view text) {
  int year = 0, month = 0, day = 0;
  // sscanf stops after the day, so a time after the date does no harm; text lacking three numbers
  // separated by "-" gives 0.
  if (std::sscanf(std::string(text).c_str(), "%d-%d-%d", &year, &month, &day) != 3) return 0;
  return runtime::dateFromYmd(year, month, day);
}

// "hh:mm:ss[.fraction]" as a standard time; 0 if none.
int timeOfText(std::string_view text) {
  int hour = 0, minute = 0, second = 0;
  char fraction[16] = {};
  const std::string copy(text);
  const int parts =
      std::sscanf(copy.c_str(), "%d:%d:%d.%15[0-9]", &hour, &minute, &second, fraction);
  if (parts < 3) return 0;
  // Only the first two fraction digits count, cut rather than rounded: ".456" gives 4*10+5 = 45
  // hundredths and ".5" gives 50; with no fraction, parts is 3 and hundredths is 0.
  const int hundredths = (fraction[0] ? (fraction[0] - '0') * 10 : 0) +
                         (fraction[0] && fraction[1] ? fraction[1] - '0' : 0);
  return runtime::timeFromHms(hour, minute, second, hundredths);
}

template <class Whole>
bool storeWhole(unsigned char* bytes, std::string_view text) {
  const runtime::Decimal value = runtime::Decimal::parse(text);
  const std::optional<long long> whole = value.ok() ? value.toLong() : std::nullopt;
  // The value must be whole and lie in the target type's range: "300" into a Byte or "-1" into a
  // UShort fails, and the field is then written as 0.
  if (!whole || *whole < static_cast<long long>(std::numeric_limits<Whole>::min()) ||
      *whole > static_cast<long long>(std::numeric_limits<Whole>::max())) {
    writeNumber<Whole>(bytes, 0);
    return false;
  }
  writeNumber<Whole>(bytes, static_cast<Whole>(*whole));
  return true;
}

template <class Real>
bool storeReal(unsigned char* bytes, std::string_view text) {
  const std::string copy(text);
  char* end = nullptr;
  const double value = std::strtod(copy.c_str(), &end);
  // strtod must use up the whole text: "1.5x" and "" both fail and store zero. For SReal the
  // double is then narrowed to float.
  const bool ok = end != copy.c_str() && *end == '\0';
  writeNumber<Real>(bytes, ok ? static_cast<Real>(value) : Real{});
  return ok;
}

// Stores `text` into the field as the field's own value (a number, date, time, decimal or
// text). False, with the field blanked, when the text is no such value.
bool storeText(const FieldDef& field, unsigned char* bytes, std::string_view text) {
  switch (field.type) {
    case FieldType::Byte: return storeWhole<std::uint8_t>(bytes, text);
    case FieldType::Short: return storeWhole<std::int16_t>(bytes, text);
    case FieldType::UShort: return storeWhole<std::uint16_t>(bytes, text);
    case FieldType::Long: return storeWhole<std::int32_t>(bytes, text);
    case FieldType::ULong: return storeWhole<std::uint32_t>(bytes, text);
    case FieldType::SReal: return storeReal<float>(bytes, text);
    case FieldType::Real: return storeReal<double>(bytes, text);
    case FieldType::Date: {
      const int date = dateOfText(text);
      // The date is packed even when it is 0, so an unreadable text leaves a zero date in the
      // field.
      runtime::packDate(date, bytes);
      return date != 0;
    }
    case FieldType::Time: {
      const int time = timeOfText(text);
      runtime::packTime(time, bytes);
      return time != 0;
    }
    case FieldType::Decimal:
    case FieldType::PDecimal: {
      const runtime::Decimal value = runtime::Decimal::parse(text);
      // packDecimal runs first and writes the bytes even for text that did not parse; only then
      // does value.ok() decide the result.
      return runtime::packDecimal(value, field.digits, field.scale,
                                  field.type == FieldType::PDecimal, bytes) &&
             value.ok();
    }
    // Every other type (text, GROUP) always succeeds: assignText fits the text to the field.
    default: assignText(field, bytes, text); return true;
  }
}

// `text` as a text column takes it: a NUL byte, which a text column cannot hold (PostgreSQL
// would end the text there), goes as a space and is traced; the record keeps it. The upgrade's
// INSERTs follow the same rule.
std::string sendableText(std::string text, std::string_view label) {
  const std::size_t first = text.find('\0');
  if (first == std::string::npos) return text;
  os::outputDebugString("NUL byte in the text of " + std::string(label) + " sent as a space");
  // Replacement starts at the first NUL, since no NUL comes before it: "A\0B" is sent as "A B".
  std::replace(text.begin() + static_cast<std::ptrdiff_t>(first), text.end(), '\0', ' ');
  return text;
}

void blankField(const FieldDef& field, unsigned char* bytes) {
  // STRING and GROUP fields are filled with spaces; every other type, CSTRING and PSTRING
  // included, is filled with zero bytes.
  if (field.type == FieldType::String || field.type == FieldType::Group) {
    std::memset(bytes, ' ', field.totalSize());
  } else {
    std::memset(bytes, 0, field.totalSize());
  }
}

}  // namespace

std::string namedInCase(SqlBackend backend, std::string_view name) {
  switch (backend) {
    // Unlike this function, the naming lambda in sqlColumns uses foldCase for every backend other
    // than PostgreSQL.
    case SqlBackend::PostgreSQL: return runtime::lowerCase(name);
    case SqlBackend::Oracle:
    case SqlBackend::Firebird: return runtime::foldCase(name);
    default: return std::string(name);
  }
}

std::vector<SqlColumn> sqlColumns(const FileDeclaration& file, SqlBackend backend) {
  std::vector<SqlColumn> columns;
  const auto inCase = [&](const std::string& name) {
    return backend == SqlBackend::PostgreSQL ? runtime::lowerCase(name) : runtime::foldCase(name);
  };
  const runtime::RecordLayout& layout = file.layout();
  for (int number = 1; number <= static_cast<int>(layout.fieldCount()); ++number) {
    const FieldDef& field = *layout.field(number);
    // GROUPs and fields laid over others give no column. Each column keeps its layout field
    // number, so columns can be fewer than fields and their numbers can skip.
    if (field.type == FieldType::Group || layout.liesOver(number)) continue;
    columns.push_back({inCase(fieldColumnName(field.externalName, field.label).name), number, 0});
  }
  for (int number = 1; number <= static_cast<int>(file.memoCount()); ++number) {
    const Memo& memo = *file.memo(number);
    // Memos come after all fields, with field 0, so that sqlColumnType and the value functions
    // take their memo branch.
    columns.push_back(
        {inCase(memoColumnName(memo.def().externalName, memo.label()).name), 0, number});
  }
  return columns;
}

std::string firebirdDecimalType(int digits, int places) {
  // A DECIMAL wider than Firebird's 18 digits becomes text with room for sign and point: 20 digits
  // give VARCHAR(22), while 18 digits give DECIMAL(18,places).
  if (digits > kFirebirdDecimalDigits) return "VARCHAR(" + std::to_string(digits + 2) + ")";
  return "DECIMAL(" + std::to_string(digits) + "," + std::to_string(places) + ")";
}

std::string firebirdTextType(bool fixed, std::size_t characters, int bytesPerCharacter) {
  const std::size_t bytes = fixed ? kFirebirdTextBytes : kFirebirdTextBytes - 2;
  // The byte limit is 32767 for CHAR and 32765 for VARCHAR. Characters are multiplied by at least
  // 1 byte each. With 4 bytes each, 8000 characters (32000 bytes) give VARCHAR(8000), but 10000
  // (40000 bytes) give BLOB SUB_TYPE 1.
  if (characters * static_cast<std::size_t>(std::max(bytesPerCharacter, 1)) > bytes)
    return "BLOB SUB_TYPE 1";
  return (fixed ? "CHAR(" : "VARCHAR(") + std::to_string(characters) + ")";
}

std::string rawBytesType(SqlBackend backend, std::size_t size) {
  const std::string bytes = std::to_string(size);
  switch (backend) {
    case SqlBackend::Firebird: return "CHAR(" + bytes + ") CHARACTER SET OCTETS";
    // Only BYTEA takes no length; the default branch covers MySQL, SQL Server and any other
    // backend.
    case SqlBackend::PostgreSQL: return "BYTEA";
    case SqlBackend::Oracle: return "RAW(" + bytes + ")";
    default: return "VARBINARY(" + bytes + ")";
  }
}

std::string sqlColumnType(const FileDeclaration& file, const SqlColumn& column,
                          SqlBackend backend) {
  const bool mysql = backend == SqlBackend::MySql;
  const bool mss = backend == SqlBackend::SqlServer;
  const bool ora = backend == SqlBackend::Oracle;
  // The memo check comes first because a memo column has field 0, which names no field.
  if (column.memo != 0) {
    const bool binary = isBinaryMemo(*file.memo(column.memo));
    switch (backend) {
      case SqlBackend::PostgreSQL: return binary ? "BYTEA" : "TEXT";
      case SqlBackend::MySql: return binary ? "LONGBLOB" : "LONGTEXT";
      case SqlBackend::SqlServer: return binary ? "VARBINARY(MAX)" : "VARCHAR(MAX)";
      case SqlBackend::Oracle: return binary ? "BLOB" : "CLOB";
      case SqlBackend::Firebird: return binary ? "BLOB SUB_TYPE 0" : "BLOB SUB_TYPE 1";
      default: return binary ? "LONG BINARY" : "LONG VARCHAR";
    }
  }
  const FieldDef& field = *file.layout().field(column.field);
  if (isRawBytes(field)) return rawBytesType(backend, field.totalSize());
  switch (field.type) {
    case FieldType::Byte:
    case FieldType::Short: return ora ? "NUMBER(5)" : "SMALLINT";
    // Each unsigned type gets the next wider column: 65535 does not fit SMALLINT, so UShort
    // becomes INTEGER, and ULong becomes BIGINT. On Oracle, NUMBER(10) holds 4294967295.
    case FieldType::UShort:
    case FieldType::Long: return ora ? "NUMBER(10)" : "INTEGER";
    case FieldType::ULong: return ora ? "NUMBER(10)" : "BIGINT";
    case FieldType::SReal: return ora ? "BINARY_FLOAT" : "REAL";
    case FieldType::Real:
      return ora ? "BINARY_DOUBLE" : mss ? "FLOAT" : mysql ? "DOUBLE" : "DOUBLE PRECISION";
    case FieldType::Date: return "DATE";
    // Oracle's VARCHAR2(11) fits exactly the "hh:mm:ss.ff" text that columnParam sends.
    case FieldType::Time: return ora ? "VARCHAR2(11)" : mss || mysql ? "TIME(2)" : "TIME";
    case FieldType::Decimal:
    case FieldType::PDecimal:
      if (backend == SqlBackend::Firebird) return firebirdDecimalType(field.digits, field.scale);
      return (ora ? "NUMBER(" : "DECIMAL(") + std::to_string(field.digits) + "," +
             std::to_string(field.scale) + ")";
    default: {
      // Room for the text in characters: at most one per byte of the field. The connection
      // speaks UTF-8 to Firebird, so a column may have to hold four bytes per character.
      const std::uint32_t characters = std::max<std::uint32_t>(field.size, 1);
      if (backend == SqlBackend::Firebird)
        return firebirdTextType(false, characters, kFirebirdUtf8Bytes);
      return (ora ? "VARCHAR2(" : "VARCHAR(") + std::to_string(characters) + ")";
    }
  }
}

SqlParam columnParam(const FileDeclaration& file, const SqlColumn& column) {
  if (column.memo != 0) {
    const Memo& memo = *file.memo(column.memo);
    if (isBinaryMemo(memo)) return {SqlType::Binary, std::string(memo.content())};
    return {SqlType::Text, sendableText(std::string(memo.content()), memo.label())};
  }
  const FieldDef& field = *file.layout().field(column.field);
  const unsigned char* bytes = fieldBytes(file, field);
  if (isRawBytes(field)) {
    return {SqlType::Binary, std::string(reinterpret_cast<const char*>(bytes), field.totalSize())};
  }
  switch (field.type) {
    // bytes[0] is unsigned, so a Byte is sent as 0 to 255.
    case FieldType::Byte: return {SqlType::Integer, wholeText(bytes[0])};
    case FieldType::Short: return {SqlType::Integer, wholeText(readNumber<std::int16_t>(bytes))};
    case FieldType::UShort: return {SqlType::Integer, wholeText(readNumber<std::uint16_t>(bytes))};
    case FieldType::Long: return {SqlType::Integer, wholeText(readNumber<std::int32_t>(bytes))};
    case FieldType::ULong: return {SqlType::Integer, wholeText(readNumber<std::uint32_t>(bytes))};
    case FieldType::SReal: return {SqlType::Real, realText(readNumber<float>(bytes))};
    case FieldType::Real: return {SqlType::Real, realText(readNumber<double>(bytes))};
    case FieldType::Date: {
      const runtime::Ymd ymd = runtime::ymdFromDate(runtime::unpackDate(bytes));
      // A date whose year comes out as 0 is no date and goes as NULL. Storing NULL back blanks the
      // field to zero bytes.
      if (ymd.year == 0) return SqlParam::null(SqlType::Date);
      char text[16];
      std::snprintf(text, sizeof text, "%04d-%02d-%02d", ymd.year, ymd.month, ymd.day);
      return {SqlType::Date, std::string(text)};
    }
    case FieldType::Time: {
      const int time = runtime::unpackTime(bytes);
      // A zero time is sent as NULL, and a NULL is stored back as zero bytes, so an empty time
      // survives a round trip.
      if (time == 0) return SqlParam::null(SqlType::Time);
      const runtime::Hms hms = runtime::hmsFromTime(time);
      char text[16];
      std::snprintf(text, sizeof text, "%02d:%02d:%02d.%02d", hms.hour, hms.minute, hms.second,
                    hms.hundredths);
      return {SqlType::Time, std::string(text)};
    }
    case FieldType::Decimal:
    case FieldType::PDecimal: {
      const runtime::Decimal value = runtime::unpackDecimal(bytes, field.digits, field.scale,
                                                            field.type == FieldType::PDecimal);
      // The value is rounded to the field's scale, and the parameter carries the field's digits
      // and scale as its size and scale.
      return {SqlType::Decimal, value.rounded(field.scale).toString(), field.digits, field.scale};
    }
    default: return {SqlType::Text, sendableText(textOf(field, bytes), field.label)};
  }
}

bool storeColumnValue(FileDeclaration& file, const SqlColumn& column, const SqlCell& cell) {
  if (column.memo != 0) {
    Memo& memo = *file.memo(column.memo);
    if (!cell.value) {
      // A NULL memo cell empties the memo and still counts as stored.
      memo.clear();
      return true;
    }
    if (isBinaryMemo(memo)) {
      // If setBytes refuses the value, the memo is emptied so it holds no partial content.
      if (memo.setBytes(*cell.value)) return true;
      memo.clear();
      return false;
    }
    memo.assign(*cell.value);
    return true;
  }
  const FieldDef& field = *file.layout().field(column.field);
  unsigned char* bytes = fieldBytes(file, field);
  if (!cell.value) {
    blankField(field, bytes);
    return true;
  }
  if (isRawBytes(field)) {
    // The field is blanked before the size check, so a cell whose length differs from the field's
    // (say 7 bytes for an 8-byte BFLOAT8) leaves zeros and returns false.
    blankField(field, bytes);
    if (cell.value->size() != field.totalSize()) return false;
    std::memcpy(bytes, cell.value->data(), field.totalSize());
    return true;
  }
  if (storeText(field, bytes, *cell.value)) return true;
  // storeText can leave different bytes on failure (a DECIMAL keeps what packDecimal wrote), so
  // blanking here gives every failed store the same empty field.
  blankField(field, bytes);
  return false;
}

void storeAnswerRow(FileDeclaration& file, const SqlRow& row) {
  const runtime::RecordLayout& layout = file.layout();
  // Cell i goes to field i+1 by position, GROUPs and laid-over fields included, unlike the
  // numbering in sqlColumns. Extra cells are ignored, and fields beyond the row keep their
  // content.
  const std::size_t count = std::min(row.size(), layout.fieldCount());
  for (std::size_t i = 0; i < count; ++i) {
    const FieldDef& field = *layout.field(static_cast<int>(i + 1));
    unsigned char* bytes = fieldBytes(file, field);
    if (!row[i].value) {
      blankField(field, bytes);
    } else if (isRawBytes(field)) {
      blankField(field, bytes);
      // Raw bytes are cut to the field's size; a shorter value leaves the rest of the field as
      // zeros from the blanking.
      std::memcpy(bytes, row[i].value->data(),
                  std::min<std::size_t>(row[i].value->size(), field.totalSize()));
    } else {
      // The result is ignored here: a value that does not fit leaves what storeText wrote, such as
      // 0 for an out-of-range number.
      storeText(field, bytes, *row[i].value);
    }
  }
}

}  // namespace files
