/*
 * Tests ConvertingField, ConvertText and BlankField, which write a value from one FieldElement
 * (type, byte length, digits, places, picture, and either bytes or a memo) into another. Each
 * Operand owns a copy of a runtime field's storage and lends it out through element(). Every
 * destination is first filled with a stale pattern, and results are compared byte for byte as hex
 * text, so any byte the conversion leaves unwritten shows up. The tests cover a table of expected
 * images for many type and picture pairs, memos and blobs, text and blanking, and pseudo-random
 * sources between every pair of shapes, which must give results that do not depend on what the
 * destination held before.
 */
#include "upkeep/field_conversion.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "platform/files/file_declaration.h"
#include "platform/runtime/decimal.h"
#include "platform/runtime/field_types.h"
#include "platform/runtime/standard_date.h"
#include "platform/runtime/text_types.h"

namespace upkeep {
namespace {

using runtime::Decimal;
using namespace std::string_literals;

// One field element with bytes of its own: its shape and its value.
struct Operand {
  // The operand's own storage. element() hands out a pointer into it, so the Operand must stay
  // alive and must not be resized while that element is in use.
  std::vector<unsigned char> bytes;
  // The runtime::FieldType number as a byte. chars is set only for packed decimal shapes; places
  // is set only by of() from a decimal type's scale, and raw() leaves it 0.
  std::uint8_t type = 0;
  std::uint8_t chars = 0;
  std::uint8_t places = 0;
  std::string picture;

  // Builds a view whose len is the current byte count and whose bytes point at this operand's
  // storage, so a conversion writes straight into bytes and the test can then inspect them.
  FieldElement element() {
    FieldElement element;
    element.type = type;
    element.len = static_cast<std::uint32_t>(bytes.size());
    element.chars = chars;
    element.places = places;
    element.picture = picture;
    element.bytes = bytes.data();
    return element;
  }
};

// The operand holding the runtime field `field`, shown with `picture`.
template <class F>
Operand of(const F& field, std::string picture = {}) {
  // Copies the runtime object's bytes with memcpy, so the operand holds exactly that field's
  // in-memory image. A conversion into it is then compared against the image the runtime type
  // itself would store.
  Operand operand;
  operand.bytes.resize(sizeof(F));
  std::memcpy(operand.bytes.data(), &field, sizeof(F));
  operand.type = static_cast<std::uint8_t>(F::fieldType);
  // Only decimal field types have a digits member. chars comes from the byte size, one nibble per
  // digit and one for the sign: a 3-byte dec<5,2> gives 2*3-1 = 5, and a 4-byte field gives 7.
  if constexpr (requires { F::digits; }) {
    operand.chars = static_cast<std::uint8_t>(2 * sizeof(F) - 1);
    operand.places = F::scale;
  }
  operand.picture = std::move(picture);
  return operand;
}

// A field of type `type` holding exactly `bytes`.
Operand raw(runtime::FieldType type, std::string bytes, std::string picture = {}) {
  // Takes the bytes exactly as given. The callers' s-suffixed literals keep embedded zero bytes
  // that a C string would cut off. This lets a row state a byte image no runtime constructor would
  // produce.
  Operand operand;
  operand.bytes.assign(bytes.begin(), bytes.end());
  operand.type = static_cast<std::uint8_t>(type);
  // A raw decimal gets its digit count from its length, so 3 bytes give 5 digits, with places left
  // at 0.
  if (type == runtime::FieldType::Decimal || type == runtime::FieldType::PDecimal)
    operand.chars = static_cast<std::uint8_t>(2 * operand.bytes.size() - 1);
  operand.picture = std::move(picture);
  return operand;
}

// These builders turn literal text into runtime fields, so the table can state values and expected
// images in readable form.
template <std::size_t N>
runtime::String<N> str(std::string_view text) {
  return runtime::String<N>(text);
}
template <std::size_t N>
runtime::CString<N> cstr(std::string_view text) {
  return runtime::CString<N>(text);
}
template <std::size_t N>
runtime::PString<N> pstr(std::string_view text) {
  return runtime::PString<N>(text);
}
// The text is parsed by Decimal::parse and then stored into a field of D digits and S places.
// Narrowing or overflow during that store shapes the expected image as well as the converted one.
template <unsigned D, unsigned S>
runtime::DecimalField<D, S> dec(std::string_view text) {
  return runtime::DecimalField<D, S>(Decimal::parse(text));
}
template <unsigned D, unsigned S>
runtime::PDecimalField<D, S> pdec(std::string_view text) {
  return runtime::PDecimalField<D, S>(Decimal::parse(text));
}

// Writes each byte as two uppercase hex digits and a space, so a failing EXPECT_EQ shows where the
// images differ. Four chars hold "FF " plus the terminating zero.
std::string hex(const std::vector<unsigned char>& bytes) {
  std::string text;
  char digits[4];
  for (const unsigned char byte : bytes) {
    std::snprintf(digits, sizeof digits, "%02X ", byte);
    text += digits;
  }
  return text;
}

// Standard date and time numbers from the runtime. Rows use them both as DATE and TIME values and
// as the plain numbers those fields should convert to.
const int kNewYearsEve2020 = runtime::dateFromYmd(2020, 12, 31);
const int kHalfPastTwelve = runtime::timeFromHms(12, 30, 0, 0);

// what labels the row in failure messages; source is only read, while expected supplies both the
// destination shape and its required bytes.
struct ConversionRow {
  const char* what;
  Operand source;
  Operand expected;  // the destination's shape and the bytes it must hold afterwards
};

// The conversion table: every destination starts full of stale bytes, so a byte the conversion
// leaves unwritten shows up as a mismatch.
TEST(FieldConversionTest, ConvertsEachPairOfTypesAndPictures) {
  // ten exactly fills a 10-byte CSTRING, leaving no room for a terminator; long300 is longer than
  // 255 bytes.
  const std::string ten = "abcdefghij";
  const std::string long300(300, 'q');
  // Worked examples: 70000 is 0x11170, and its low 16 bits 0x1170 give SHORT 4464. REAL 3e9 into
  // LONG wraps to 3000000000 - 4294967296 = -1294967296. 40000.5 truncates to 40000, which as
  // SHORT is -25536. 258.9 truncates to 258, and its low byte is 2. In "only 34 bytes", 33 blanks
  // and "12" leave just the "1" within 34 bytes, so the result is 1. "1234.5" into dec<5,2> loses
  // its high digit and becomes 234.50. LONG 16777217 into SREAL rounds to 16777216.
  std::vector<ConversionRow> rows = {
      // Integers keep the low-order bytes of the destination's width.
      {"LONG into SHORT", of(runtime::Long(70000)), of(runtime::Short(4464))},
      {"LONG into BYTE", of(runtime::Long(300)), of(runtime::Byte(44))},
      {"negative LONG into ULONG", of(runtime::Long(-1)), of(runtime::ULong(0xFFFFFFFFu))},
      {"ULONG into LONG", of(runtime::ULong(0xFFFFFFFFu)), of(runtime::Long(-1))},
      {"ULONG into REAL", of(runtime::ULong(0xFFFFFFFFu)), of(runtime::Real(4294967295.0))},
      {"SHORT into LONG", of(runtime::Short(-2)), of(runtime::Long(-2))},
      {"SHORT into ULONG", of(runtime::Short(-2)), of(runtime::ULong(0xFFFFFFFEu))},
      {"USHORT into LONG", of(runtime::UShort(65535)), of(runtime::Long(65535))},
      {"BYTE into SHORT", of(runtime::Byte(200)), of(runtime::Short(200))},
      {"LONG into SREAL", of(runtime::Long(16777217)), of(runtime::SReal(16777216.0f))},
      {"LONG into USHORT", of(runtime::Long(-1)), of(runtime::UShort(65535))},
      {"LONG into REAL", of(runtime::Long(-7)), of(runtime::Real(-7.0))},
      {"BYTE into REAL", of(runtime::Byte(255)), of(runtime::Real(255.0))},
      {"SHORT into BYTE", of(runtime::Short(-1)), of(runtime::Byte(255))},
      {"USHORT into SHORT", of(runtime::UShort(65535)), of(runtime::Short(-1))},
      {"ULONG into USHORT", of(runtime::ULong(0x12345678u)), of(runtime::UShort(0x5678))},
      // Floating values go to integers truncated toward zero.
      {"REAL into LONG", of(runtime::Real(-2.7)), of(runtime::Long(-2))},
      {"REAL over 32 bits into LONG", of(runtime::Real(3e9)), of(runtime::Long(-1294967296))},
      {"REAL into BYTE", of(runtime::Real(258.9)), of(runtime::Byte(2))},
      {"SREAL into REAL", of(runtime::SReal(1.5f)), of(runtime::Real(1.5))},
      {"REAL into SREAL", of(runtime::Real(0.1)), of(runtime::SReal(0.1f))},
      {"SREAL into LONG", of(runtime::SReal(-3.9f)), of(runtime::Long(-3))},
      {"REAL into ULONG", of(runtime::Real(-1.0)), of(runtime::ULong(0xFFFFFFFFu))},
      {"REAL into SHORT", of(runtime::Real(40000.5)), of(runtime::Short(-25536))},
      {"REAL into USHORT", of(runtime::Real(70000.0)), of(runtime::UShort(4464))},
      {"NaN into LONG", of(runtime::Real(std::nan(""))), of(runtime::Long(0))},
      // Texts read as numbers: at most their first 34 bytes.
      {"text with blanks into LONG", of(str<10>("  42")), of(runtime::Long(42))},
      {"text with a fraction into LONG", of(str<10>("12.9")), of(runtime::Long(12))},
      {"text that is no number into LONG", of(str<10>("12abc")), of(runtime::Long(0))},
      {"negative text into ULONG", of(str<10>("-5")), of(runtime::ULong(4294967291u))},
      {"only 34 bytes of a text are read", of(str<50>(std::string(33, ' ') + "12")),
       of(runtime::Long(1))},
      {"CSTRING into REAL", of(cstr<10>("3.25")), of(runtime::Real(3.25))},
      {"STRING into SHORT", of(str<10>("-300")), of(runtime::Short(-300))},
      {"STRING into BYTE", of(str<10>("258")), of(runtime::Byte(2))},
      {"STRING into REAL", of(str<10>("-0.125")), of(runtime::Real(-0.125))},
      {"PSTRING into SHORT", of(pstr<10>("-7")), of(runtime::Short(-7))},
      {"formatted text into LONG", of(str<10>("1,234"), "@n6"), of(runtime::Long(1234))},
      // Packed decimals: surplus decimals dropped, high digits that do not fit dropped.
      {"text into DECIMAL", of(str<10>("123.456")), of(dec<5, 2>("123.45"))},
      {"text into PDECIMAL", of(str<10>("-5")), raw(runtime::FieldType::PDecimal, "\x00\x5D"s)},
      {"overflowing text into DECIMAL", of(str<10>("1234.5")), of(dec<5, 2>("234.50"))},
      {"negative overflow into DECIMAL", of(str<10>("-98765")), of(dec<3, 0>("-765"))},
      {"exponent text into DECIMAL", of(str<10>("1e3")), of(dec<5, 0>("1000"))},
      {"DECIMAL into narrower DECIMAL", of(dec<7, 2>("12.34")), of(dec<5, 1>("12.3"))},
      {"PDECIMAL into DECIMAL", of(pdec<5, 2>("-1.25")), of(dec<7, 2>("-1.25"))},
      {"DECIMAL into LONG", of(dec<7, 2>("-12.99")), of(runtime::Long(-12))},
      {"DECIMAL into REAL", of(dec<7, 2>("12.25")), of(runtime::Real(12.25))},
      {"REAL into DECIMAL", of(runtime::Real(0.1)), of(dec<3, 2>("0.1"))},
      {"LONG into PDECIMAL", of(runtime::Long(-42)), of(pdec<5, 0>("-42"))},
      {"BYTE into DECIMAL", of(runtime::Byte(7)), of(dec<3, 1>("7"))},
      {"DECIMAL into PDECIMAL", of(dec<7, 2>("-12.34")), of(pdec<7, 2>("-12.34"))},
      // Into the same declaration: the bytes as the destination would store the value read.
      {"DECIMAL into the same DECIMAL", of(dec<7, 2>("-12.34")), of(dec<7, 2>("-12.34"))},
      {"PDECIMAL into the same PDECIMAL", of(pdec<5, 2>("1.25")), of(pdec<5, 2>("1.25"))},
      {"DECIMAL with another negative sign", raw(runtime::FieldType::Decimal, "\x30\x12\x34"s),
       raw(runtime::FieldType::Decimal, "\x80\x12\x34"s)},
      {"negative zero DECIMAL", raw(runtime::FieldType::Decimal, "\x80\x00\x00"s),
       raw(runtime::FieldType::Decimal, "\x00\x00\x00"s)},
      {"DECIMAL with a digit over 9", raw(runtime::FieldType::Decimal, "\x00\x1A\x00"s),
       raw(runtime::FieldType::Decimal, "\x00\x00\x00"s)},
      {"PDECIMAL with another positive sign", raw(runtime::FieldType::PDecimal, "\x12\x3C"s),
       raw(runtime::FieldType::PDecimal, "\x12\x3F"s)},
      {"DECIMAL into SHORT", of(dec<7, 2>("99.99")), of(runtime::Short(99))},
      {"CSTRING into DECIMAL", of(cstr<10>("  -1.5")), of(dec<5, 2>("-1.50"))},
      // Numbers into texts: the number's text without leading zeros, or its picture.
      {"DECIMAL into STRING", of(dec<7, 2>("12.5")), of(str<10>("12.50"))},
      {"DECIMAL below one into STRING", of(dec<7, 2>("0.5")), of(str<10>(".50"))},
      {"negative DECIMAL into CSTRING", of(dec<7, 2>("-0.5")), of(cstr<10>("-.50"))},
      {"zero LONG into STRING", of(runtime::Long(0)), of(str<5>(""))},
      {"negative LONG into CSTRING", of(runtime::Long(-42)), of(cstr<10>("-42"))},
      {"ULONG into STRING", of(runtime::ULong(4294967295u)), of(str<10>("4294967295"))},
      {"REAL into PSTRING", of(runtime::Real(2.5)), of(pstr<10>("2.5"))},
      {"SREAL into STRING", of(runtime::SReal(0.5f)), of(str<5>(".5"))},
      {"BYTE into STRING", of(runtime::Byte(9)), of(str<3>("9"))},
      {"SHORT into STRING", of(runtime::Short(-9)), of(str<3>("-9"))},
      {"USHORT into CSTRING", of(runtime::UShort(65535)), of(cstr<6>("65535"))},
      {"PDECIMAL into STRING", of(pdec<5, 2>("-3.5")), of(str<8>("-3.50"))},
      {"DECIMAL into a pictured STRING", of(dec<7, 2>("1234.5")),
       of(str<10>("  1,234.50"), "@n10.2")},
      // A number written with a picture loses the picture's leading zeros, unless without them
      // the text would read as another number through the picture.
      {"LONG into a pictured STRING", of(runtime::Long(1234)), of(str<6>("1234"), "@n06")},
      {"zero LONG into a pictured STRING", of(runtime::Long(0)), of(str<6>(""), "@n06")},
      {"negative LONG into a pictured CSTRING", of(runtime::Long(-1234)),
       of(cstr<8>("-1234"), "@n07")},
      {"LONG into a pattern of digits", of(runtime::Long(1234)), of(str<5>("1234"), "@p#####p")},
      {"LONG into a pattern whose zeros hold its value", of(runtime::Long(34)),
       of(str<5>("00.34"), "@p##.##p")},
      {"REAL into a pictured PSTRING", of(runtime::Real(2.5)), of(pstr<8>("2.50"), "@n06.2")},
      {"LONG into a STRING too short", of(runtime::Long(123456)), of(str<3>("123"))},
      {"LONG into a STRING over 255 bytes", of(runtime::Long(5)), of(str<300>("5"))},
      // Dates and times go through their standard numbers.
      {"DATE into LONG", of(runtime::Date(kNewYearsEve2020)), of(runtime::Long(kNewYearsEve2020))},
      {"DATE into DATE", of(runtime::Date(kNewYearsEve2020)), of(runtime::Date(kNewYearsEve2020))},
      {"invalid DATE into DATE", raw(runtime::FieldType::Date, "\x1F\x02\xE4\x07"),
       of(runtime::Date())},
      {"blank DATE into LONG", of(runtime::Date()), of(runtime::Long(0))},
      {"blank DATE into STRING", of(runtime::Date()), of(str<10>(""))},
      {"DATE into a pictured STRING", of(runtime::Date(kNewYearsEve2020)),
       of(str<10>("31/12/2020"), "@d6")},
      {"DATE into TIME", of(runtime::Date(kNewYearsEve2020)), of(runtime::Time())},
      {"LONG into DATE", of(runtime::Long(kNewYearsEve2020)), of(runtime::Date(kNewYearsEve2020))},
      {"LONG out of range into DATE", of(runtime::Long(-5)), of(runtime::Date())},
      {"SHORT into DATE", of(runtime::Short(4)), of(runtime::Date(1801, 1, 1))},
      {"pictured text into DATE", of(str<10>("31/12/2020"), "@d6"),
       of(runtime::Date(kNewYearsEve2020))},
      {"TIME into LONG", of(runtime::Time(kHalfPastTwelve)), of(runtime::Long(kHalfPastTwelve))},
      {"LONG into TIME", of(runtime::Long(kHalfPastTwelve)), of(runtime::Time(kHalfPastTwelve))},
      {"TIME into a pictured CSTRING", of(runtime::Time(kHalfPastTwelve)),
       of(cstr<10>("12:30:00"), "@t4")},
      {"TIME into DATE", of(runtime::Time(kHalfPastTwelve)), of(runtime::Date())},
      {"DATE into ULONG", of(runtime::Date(kNewYearsEve2020)),
       of(runtime::ULong(static_cast<std::uint32_t>(kNewYearsEve2020)))},
      {"DATE into REAL", of(runtime::Date(kNewYearsEve2020)), of(runtime::Real(kNewYearsEve2020))},
      {"TIME into TIME", of(runtime::Time(kHalfPastTwelve)), of(runtime::Time(kHalfPastTwelve))},
      {"text into TIME", of(str<10>("4500001")), of(runtime::Time(4500001))},
      // Texts into texts: no stale byte, cuts on character boundaries.
      {"STRING into longer STRING", of(str<20>("XYZ")), of(str<30>("XYZ"))},
      {"STRING into CSTRING", of(str<20>("XYZ")), of(cstr<10>("XYZ"))},
      {"full STRING into CSTRING of its size", of(str<10>(ten)),
       raw(runtime::FieldType::CString, ten)},
      {"CSTRING into longer STRING", of(cstr<20>("XYZ")), of(str<30>("XYZ"))},
      {"PSTRING into STRING", of(pstr<20>("XYZ")), of(str<10>("XYZ"))},
      {"STRING into PSTRING", of(str<20>("XYZ")), of(pstr<10>("XYZ"))},
      {"CSTRING with trailing blanks into CSTRING", of(cstr<10>("ab  ")), of(cstr<10>("ab"))},
      {"UTF-8 text cut into STRING", of(str<10>("ñññ")), of(str<5>("ññ"))},
      {"UTF-8 text cut into CSTRING", of(str<10>("ñññ")), raw(runtime::FieldType::CString, "ñ\0"s)},
      {"UTF-8 text cut into PSTRING", of(cstr<10>("ñññ")), of(pstr<4>("ñ"))},
      {"text kept whole over 255 bytes", of(str<300>(long300)), of(str<300>(long300))},
      {"text between pictures over 255 bytes", of(str<300>(long300), "@s300"),
       of(str<300>(long300), "@S300")},
      {"text into a shorter picture", of(str<20>("hello"), "@s20"), of(str<5>("hel"), "@s3")},
      {"numeric text between pictures keeps its zeros", of(str<5>("007"), "@s5"),
       of(str<5>("007"))},
      {"pictured date text into another date picture", of(str<10>("31/12/2020"), "@d6"),
       of(str<10>("12/31/2020"), "@d2")},
  };
  // Each row is checked on its own. The label is attached to the expectation, so one failing row
  // does not hide the others.
  for (ConversionRow& row : rows) {
    // The destination copies the expected operand's shape, including chars, places and picture, so
    // only its bytes differ from the expectation.
    Operand destination = row.expected;
    // The stale fill: a conversion that skips padding, a terminator or a high byte leaves 0xA5
    // there and fails the comparison.
    std::fill(destination.bytes.begin(), destination.bytes.end(), 0xA5);
    ConvertingField(row.source.element(), destination.element());
    EXPECT_EQ(hex(destination.bytes), hex(row.expected.bytes)) << row.what;
  }
}

// Declares a memo named "MEM:TEXT" with capacity size and the given kind. Content is stored only
// when bytes is non-empty, and setBytes' result is checked, so a store that fails is reported at
// the call site.
files::Memo memo(std::uint32_t size, std::uint8_t kind, std::string_view bytes = {}) {
  files::Memo memo({"MEM:TEXT", size, kind, {}});
  if (!bytes.empty()) {
    EXPECT_TRUE(memo.setBytes(bytes));
  }
  return memo;
}

// A memo entry is described by kMemoEntryType and a memo pointer rather than a bytes pointer. len
// is taken from memo.size(), and the memo must outlive the element.
FieldElement memoElement(files::Memo& memo, std::string_view picture = {}) {
  FieldElement element;
  element.type = kMemoEntryType;
  element.len = memo.size();
  element.picture = picture;
  element.memo = &memo;
  return element;
}

// The binary content holds zero bytes, 0xFF, a quote and trailing blanks. Its explicit length of
// 10 keeps the leading zero byte from ending the string, and byte-for-byte equality shows nothing
// is trimmed or terminated.
TEST(FieldConversionTest, MemosAndBlobsGoOverByteForByte) {
  const std::string binary("\x00\xFF\xC3'abc  \x00", 10);
  files::Memo source = memo(64000, files::MemoKindBlob, binary);
  files::Memo destination = memo(64000, files::MemoKindBlob, "stale old content");
  // Pictures of memo entries mean nothing: they never send a memo through a number.
  ConvertingField(memoElement(source, "@n6"), memoElement(destination, "@s10"));
  EXPECT_EQ(destination.content(), binary);

  files::Memo text = memo(100, files::MemoKindMemo, "añb");
  files::Memo narrowMemo = memo(2, files::MemoKindMemo);
  ConvertingField(memoElement(text), memoElement(narrowMemo));
  EXPECT_EQ(narrowMemo.content(), "a");  // cut before the two-byte character
  // "añb" has a two-byte ñ, so a memo of capacity 2 keeps only "a" rather than split the
  // character. A blob of the same capacity instead takes the first two raw bytes.
  files::Memo narrowBlob = memo(2, files::MemoKindBlob);
  ConvertingField(memoElement(source), memoElement(narrowBlob));
  EXPECT_EQ(narrowBlob.content(), binary.substr(0, 2));

  // A STRING source into a memo replaces the old content, "old", entirely.
  Operand string = of(str<10>("XYZ"));
  files::Memo fromString = memo(100, files::MemoKindMemo, "old");
  ConvertingField(string.element(), memoElement(fromString));
  EXPECT_EQ(fromString.content(), "XYZ");
  // The same "añb" into a 2-byte STRING gives "a" plus a blank, cut before ñ and padded, matching
  // what str<2>("a ") stores.
  Operand intoString = of(str<2>(""));
  ConvertingField(memoElement(text), intoString.element());
  EXPECT_EQ(intoString.bytes, of(str<2>("a ")).bytes);
}

// Every destination type must accept the text "42" and end with exactly its own image of 42.
// BlankField must then clear every byte, not just the value's bytes.
TEST(FieldConversionTest, TextsAndBlanksFillTheWholeDestination) {
  struct Case {
    const char* what;
    Operand expected;
  };
  std::vector<Case> cases = {
      {"STRING", of(str<6>("42"))},      {"CSTRING", of(cstr<6>("42"))},
      {"PSTRING", of(pstr<6>("42"))},    {"LONG", of(runtime::Long(42))},
      {"DECIMAL", of(dec<5, 2>("42"))},  {"DATE", of(runtime::Date(42))},
      {"REAL", of(runtime::Real(42.0))},
  };
  for (Case& c : cases) {
    Operand destination = c.expected;
    std::fill(destination.bytes.begin(), destination.bytes.end(), 0xA5);
    // The destination is stale-filled first, so padding the text conversion fails to write is
    // caught just as in the table test.
    ConvertText("42", destination.element());
    EXPECT_EQ(hex(destination.bytes), hex(c.expected.bytes)) << c.what;
    BlankField(destination.element());
    // The expected blank byte depends on the destination's type. The comparison covers the whole
    // buffer, so the blank must fill every byte.
    const unsigned char blank = c.expected.type == 18 ? ' ' : 0;
    EXPECT_EQ(destination.bytes, std::vector<unsigned char>(destination.bytes.size(), blank))
        << c.what;
  }
}

// Any bytes at all, between any two shapes: the destination receives the same bytes whatever
// it held before, and nothing outside either element is touched (the sanitizer builds check
// the reads).
TEST(FieldConversionTest, AnySourceBytesGiveADestinationWrittenWhole) {
  using runtime::FieldType;
  // A shape lists the byte width directly, so it can include widths such as 256 and 300 that
  // runtime templates in the table do not use. It also lists digits and places for the decimals
  // and an optional picture.
  struct Shape {
    FieldType type;
    std::uint32_t len;
    std::uint8_t chars = 0;
    std::uint8_t places = 0;
    const char* picture = "";
  };
  const std::vector<Shape> shapes = {
      {FieldType::Byte, 1},           {FieldType::Short, 2},
      {FieldType::UShort, 2},         {FieldType::Long, 4},
      {FieldType::ULong, 4},          {FieldType::SReal, 4},
      {FieldType::Real, 8},           {FieldType::Decimal, 4, 7, 2},
      {FieldType::PDecimal, 3, 5, 2}, {FieldType::Date, 4},
      {FieldType::Time, 4},           {FieldType::String, 1},
      {FieldType::String, 300},       {FieldType::String, 12, 0, 0, "@n12.2"},
      {FieldType::CString, 1},        {FieldType::CString, 20, 0, 0, "@d6"},
      {FieldType::PString, 1},        {FieldType::PString, 256},
      {FieldType::PString, 300},
  };
  // A fixed-seed linear congruential generator, so every run feeds identical bytes and a failure
  // reproduces. Each byte is bits 16 to 23 of the state.
  std::uint32_t seed = 12345;
  const auto next = [&] {
    seed = seed * 1103515245u + 12345u;
    return static_cast<unsigned char>(seed >> 16);
  };
  // 19 shapes give 361 ordered pairs, a shape with itself included. With 20 rounds each, that is
  // 7220 random sources, each converted twice.
  for (const Shape& from : shapes) {
    for (const Shape& to : shapes) {
      for (int round = 0; round < 20; ++round) {
        // The source is exactly from.len bytes, so any read past its end falls outside the vector.
        std::vector<unsigned char> source(from.len);
        for (unsigned char& byte : source) byte = next();
        // Aggregate initialization in member order: type, len, chars, places, picture, bytes, then
        // a null memo, because these elements carry bytes rather than a memo.
        FieldElement in{static_cast<std::uint8_t>(from.type),
                        from.len,
                        from.chars,
                        from.places,
                        from.picture,
                        source.data(),
                        nullptr};
        std::vector<std::vector<unsigned char>> results;
        // 0xA5 and 0x5A differ in every bit, so any destination byte the conversion does not write
        // makes the two results unequal.
        for (const unsigned char stale : {0xA5, 0x5A}) {
          std::vector<unsigned char> destination(to.len, stale);
          FieldElement out{static_cast<std::uint8_t>(to.type),
                           to.len,
                           to.chars,
                           to.places,
                           to.picture,
                           destination.data(),
                           nullptr};
          ConvertingField(in, out);
          results.push_back(destination);
        }
        // ASSERT stops at the first mismatch rather than flooding thousands of reports. The
        // message gives both type numbers, lengths and the round, so the case can be found again.
        ASSERT_EQ(hex(results[0]), hex(results[1]))
            << static_cast<int>(from.type) << "(" << from.len << ") into "
            << static_cast<int>(to.type) << "(" << to.len << "), round " << round;
      }
    }
  }
}

}  // namespace
}  // namespace upkeep
