/*
 * Turns a file declaration into the declared-structure queues that later upkeep steps compare
 * against the live SQL table. It makes one KDQ entry per key, one MDQ entry per memo and one FDQ
 * entry per field, with SQL names, types, pictures, offsets and array strides.
 * ds_InterpretStructure clears the three queues and fills them in a fixed order: keys, memos,
 * fields, then the key components' column names, which need the finished FDQ and the
 * InterpretedPrefix taken from the fields. Each reader reports its activity and percentage through
 * the shared wait-progress window. Dictionary-master flags come from ds_CheckCreateKey and
 * ds_CheckCreateField against the table in hand.
 */
#include "upkeep_sql/interpret_structure.h"

#include <algorithm>

#include "platform/files/file_declaration.h"
#include "platform/files/file_property.h"
#include "platform/files/record_descriptor.h"
#include "platform/files/sql_column_name.h"
#include "platform/runtime/error_state.h"
#include "platform/runtime/message.h"
#include "platform/runtime/text.h"
#include "upkeep/message_catalogue.h"
#include "upkeep/registration_tables.h"
#include "upkeep/trace.h"
#include "upkeep_sql/dialect_rules.h"
#include "upkeep_sql/dictionary_master.h"
#include "upkeep_sql/structure_queues.h"
#include "upkeep_sql/table_in_hand.h"
#include "upkeep_sql/wait_progress.h"

namespace upkeep_sql {
namespace {

using runtime::FieldDef;
using runtime::FieldType;

// Any field flag bit in this mask adds " other" to the field's ATTRIB text.
constexpr std::uint8_t kOtherAttributes = 0xE0;

// The part of a label after its first ":", lower case with the first letter upper case (all
// lower case in case mode -1).
std::string nameOfLabel(std::string_view label) {
  // Example: "CUS:CustomerName" becomes "Customername", or "customername" in case mode -1; a label
  // with no colon is used whole.
  const std::size_t colon = label.find(':');
  std::string name =
      runtime::LOWER(colon == std::string_view::npos ? label : label.substr(colon + 1));
  if (caseState().CaseMode != -1 && !name.empty())
    name = runtime::UPPER(name.substr(0, 1)) + name.substr(1);
  return name;
}

std::string withoutQuotes(std::string_view text) {
  std::string clipped = runtime::CLIP(text);
  // Only one enclosing pair of double quotes is removed, and only when both ends of the clipped
  // text carry one, so "Cust Id" in quotes gives Cust Id while a lone quote is kept.
  if (clipped.size() >= 2 && clipped.front() == '"' && clipped.back() == '"')
    return clipped.substr(1, clipped.size() - 2);
  return clipped;
}

void progress(std::size_t done, std::size_t total) {
  // The percentage is truncated, and a total of zero shows 0 rather than dividing by zero.
  // Example: readKeys with 4 keys passes 0 to 3 and shows 0, 25, 50, 75.
  showProgress(total == 0 ? 0 : static_cast<std::int32_t>(done * 100 / total));
}

void startActivity(std::string_view code) {
  WaitProgress& window = waitProgress();
  // The activity line is the clipped catalogue message for the code followed directly by the
  // clipped file name of the wait window.
  window.activity = runtime::CLIP(upkeep::ds_GetMessage(code)) + runtime::CLIP(window.fileName);
}

// Fills KDQ with one entry per declared key, in declaration order.
void readKeys(const files::FileDeclaration& file, DeclaredStructure& declared) {
  startActivity("M64");
  const std::span<const files::KeyDef> keys = file.keys();
  for (std::size_t k = 0; k < keys.size(); ++k) {
    const files::KeyDef& def = keys[k];
    KdqEntry entry;
    // PTR is the key's 1-based position in the declaration.
    entry.PTR = static_cast<std::int32_t>(k + 1);
    entry.KEYFILENAME = runtime::CLIP(def.externalName);
    // Each attribute word starts with a blank, so ATT begins with " "; passedOver in the key
    // comparison skips that first character.
    if ((def.flags & 0xE8) != 0) entry.ATT += " other";
    if ((def.flags & files::KeyDup) != 0) entry.ATT += " dup";
    if ((def.flags & files::KeyOpt) != 0) entry.ATT += " opt";
    if ((def.flags & files::KeyNoCase) != 0) entry.ATT += " nocase";
    // A primary key is always dictionary-master and never goes through the ds_CheckCreateKey
    // lookup below.
    if ((def.flags & files::KeyPrimary) != 0) {
      entry.ATT += " primary";
      entry.DCTMASTER = 1;
    }
    entry.ATT = runtime::SUB(entry.ATT, 1, 20);
    // NUMFIELDS counts every component, but FIELDNUMS keeps at most kMaxKeyFieldNumbers of them,
    // and nameKeyComponents reads only the smaller count. The key comparison reads each stored
    // number's sign as the component's direction, which is why nameKeyComponents takes the
    // absolute value.
    entry.NUMFIELDS = static_cast<std::int32_t>(def.components.size());
    for (std::size_t i = 0; i < def.components.size() && i < kMaxKeyFieldNumbers; ++i)
      entry.FIELDNUMS[i] = static_cast<std::int16_t>(def.components[i]);
    entry.KEYNAME = nameOfLabel(def.label);
    // A non-primary key asks the dictionary master whether its label belongs to the SQL table in
    // hand.
    if (entry.DCTMASTER == 0)
      entry.DCTMASTER =
          static_cast<std::uint8_t>(ds_CheckCreateKey(def.label, tableInHand().SqlTableName));
    declared.KDQ.entries.push_back(entry);
    // current ends up holding the last key read.
    declared.KDQ.current = entry;
    progress(k, keys.size());
  }
}

// Fills MDQ with one entry per memo, memo numbers running from 1.
void readMemos(const files::FileDeclaration& file, DeclaredStructure& declared) {
  startActivity("M65");
  const std::int32_t mode = caseState().CaseMode;
  for (std::size_t m = 1; m <= file.memoCount(); ++m) {
    const files::MemoDef& def = file.memo(static_cast<int>(m))->def();
    MdqEntry entry;
    entry.MEMOFILENAME = runtime::CLIP(def.externalName);
    // Kinds 1 and 5 map to Ascii text and kinds 3 and 7 to Binary; any other kind leaves ATTRIB
    // and TYPE empty.
    if (def.kind == 1 || def.kind == 5) {
      entry.ATTRIB = "Ascii";
      entry.TYPE = "text";
    } else if (def.kind == 3 || def.kind == 7) {
      entry.ATTRIB = "Binary";
      entry.TYPE = "binary";
    }
    entry.LENGTH = static_cast<std::int32_t>(def.size);
    entry.PTR = static_cast<std::int32_t>(m);
    entry.MEMONAME = nameOfLabel(def.label);
    // Memo properties are read with the negated memo number.
    const std::string external = files::getProperty(file, files::PropName, -static_cast<int>(m));
    // Case mode 2 upper-cases both SQLNAME and MEMONAME, and mode -1 leaves SQLNAME empty. Every
    // other mode takes the external name as it is.
    if (mode == 2) {
      entry.SQLNAME = runtime::UPPER(external);
      entry.MEMONAME = runtime::UPPER(entry.MEMONAME);
    } else if (mode != -1) {
      entry.SQLNAME = external;
    }
    declared.MDQ.entries.push_back(entry);
    declared.MDQ.current = entry;
    progress(m - 1, file.memoCount());
  }
}

// The type word, length, picture and other text of a field entry (its type's row of the table).
void describeType(const files::FileDeclaration& file, int number, const FieldDef& field,
                  std::uint8_t flags, FdqEntry& entry) {
  // fixed fills the three columns for a type whose length does not depend on the declaration.
  const auto fixed = [&](const char* type, std::int32_t length, const char* picture) {
    entry.TYPE = type;
    entry.LENGTH = length;
    entry.CPICT = picture;
  };
  // A type with no case here leaves TYPE, LENGTH and CPICT unset.
  switch (field.type) {
    case FieldType::Byte: fixed("byte", 1, "@n3"); break;
    case FieldType::Short: fixed("short", 2, "@n-7"); break;
    case FieldType::UShort: fixed("ushort", 2, "@n6"); break;
    case FieldType::Date: fixed("date", 4, "@d1"); break;
    case FieldType::Time: fixed("time", 4, "@t1"); break;
    case FieldType::Long: fixed("long", 4, "@n-13"); break;
    case FieldType::ULong: fixed("ulong", 4, "@n13"); break;
    case FieldType::SReal: fixed("sreal", 4, "@n-13.2"); break;
    case FieldType::Real: fixed("real", 8, "@n-13.2"); break;
    case FieldType::BFloat4: fixed("bfloat4", 4, "@n-13.2"); break;
    case FieldType::BFloat8: fixed("bfloat8", 8, "@n-13.2"); break;
    case FieldType::Decimal:
    case FieldType::PDecimal: {
      const bool packed = field.type == FieldType::PDecimal;
      entry.LENGTH = static_cast<std::int32_t>(field.size);
      // CHARS is twice the byte size less one, so a 5-byte decimal with scale 2 gets CHARS 9 and
      // TYPE "decimal(9,2)".
      entry.CHARS = static_cast<std::uint8_t>(2 * field.size - 1);
      entry.PLACES = field.scale;
      entry.TYPE = std::string(packed ? "pdecimal(" : "decimal(") + std::to_string(entry.CHARS) +
                   "," + std::to_string(entry.PLACES) + ")";
      // DCTTYPE takes digits and places from the declaration's properties instead of from size and
      // scale.
      entry.DCTTYPE = std::string(packed ? "pdecimal(" : "decimal(") +
                      files::getProperty(file, files::PropDigits, number) + "," +
                      files::getProperty(file, files::PropPlaces, number);
      entry.CPICT = "@n-13.2";
      break;
    }
    case FieldType::String:
    case FieldType::CString:
    case FieldType::PString: {
      const char* word = field.type == FieldType::String    ? "string"
                         : field.type == FieldType::CString ? "cstring"
                                                            : "pstring";
      entry.LENGTH = static_cast<std::int32_t>(field.size);
      // A picture such as "s20" gives CPICT "@s20" (a leading @ already present is kept), OTHER
      // "(s20)" and TYPE "string(s20)". Without a picture, a 20-byte string gets "@s20", "(20)"
      // and "string(20)".
      if ((flags & files::FieldHasPicture) != 0) {
        entry.PICTURE = field.picture;
        entry.CPICT = field.picture.starts_with('@') ? std::string(field.picture)
                                                     : "@" + std::string(field.picture);
        entry.OTHER = "(" + std::string(field.picture) + ")";
      } else {
        entry.CPICT = "@s" + std::to_string(field.size);
        entry.OTHER = "(" + std::to_string(field.size) + ")";
      }
      entry.TYPE = word + entry.OTHER;
      break;
    }
    case FieldType::Group:
      // A group with 3 members reads "group (next 3 fields)"; its members follow as entries of
      // their own.
      entry.TYPE = "group (next " + std::to_string(field.members) + " fields)";
      entry.LENGTH = static_cast<std::int32_t>(field.size);
      entry.CPICT = "@s" + std::to_string(field.size);
      break;
  }
}

// Fills FDQ with one entry per record field, numbered from 1, and tracks each field's byte offset.
void readFields(const files::FileDeclaration& file, DeclaredStructure& declared) {
  startActivity("M66");
  // Cleared so that this file's own fields set the prefix.
  declared.InterpretedPrefix.clear();
  std::int32_t offset = 0;
  const runtime::RecordLayout& layout = file.layout();
  const std::size_t count = layout.fieldCount();
  for (std::size_t i = 1; i <= count; ++i) {
    const int number = static_cast<int>(i);
    const FieldDef& field = *layout.field(number);
    const std::uint8_t flags = file.fieldFlags(number);
    FdqEntry entry;
    entry.TYPENUM = static_cast<std::int32_t>(field.type);
    // CNUM cycles from 1 to 75: field 75 gets 75 and field 76 starts again at 1.
    entry.CNUM = i % 75 == 0 ? 75 : static_cast<std::int32_t>(i % 75);
    entry.CWID = 65;
    describeType(file, number, field, flags, entry);
    if ((flags & files::FieldHasExternalName) != 0) {
      entry.EXTERNAL = std::string(field.externalName);
      // ALTNAME is the external name with blanks removed and one pair of enclosing quotes
      // stripped. A non-empty ALTNAME later adds " name(...)" to ATTRIB and makes
      // nameKeyComponents use the column name.
      entry.ALTNAME = withoutQuotes(files::externalNameWithoutBlanks(field.externalName));
    }
    const bool over = (flags & files::FieldIsOver) != 0;
    // An over field gets picture "@s5" whatever its type and does not advance the offset.
    if (over) {
      entry.OVER = 1;
      entry.CPICT = "@s5";
    }
    // OFFSET is the sum of the sizes of the earlier fields that are neither over nor groups.
    entry.OFFSET = offset;
    if ((flags & kOtherAttributes) != 0) entry.ATTRIB += " other";
    if ((flags & files::FieldHasPicture) != 0) entry.ATTRIB += " picture";
    if (over) entry.ATTRIB += " over";
    entry.ARRAY = {1, 1, 1, 1};
    std::int32_t total = entry.LENGTH;
    // Dimensions are read up to the first zero or the end of dims, and total becomes the whole
    // array's size. FACTOR holds each dimension's stride: a 10-byte string dim(3,4) gets DIMS
    // {3,4}, total 120, FACTOR[1] 10 and FACTOR[0] 40.
    if (field.isArray()) {
      std::string dims;
      std::size_t used = 0;
      for (std::size_t j = 0; j < field.dims.size() && field.dims[j] != 0; ++j) {
        dims += (dims.empty() ? "" : ",") + std::to_string(field.dims[j]);
        entry.DIMS[j] = static_cast<std::int32_t>(field.dims[j]);
        total *= entry.DIMS[j];
        used = j + 1;
      }
      entry.ATTRIB += " dim(" + dims + ")";
      if (over) entry.MATCH = 1;
      entry.FACTOR[used - 1] = entry.LENGTH;
      for (std::size_t j = used - 1; j > 0; --j)
        entry.FACTOR[j - 1] = entry.FACTOR[j] * entry.DIMS[j];
    }
    // The prefix comes from the first field whose label yields one: the text before the first
    // colon, else before the first underscore, else the whole label. So "CUS:Name" and "CUS_Name"
    // both give "CUS".
    if (declared.InterpretedPrefix.empty()) {
      const std::size_t colon = field.label.find(':');
      const std::size_t cut = colon != std::string_view::npos ? colon : field.label.find('_');
      declared.InterpretedPrefix = std::string(field.label.substr(0, cut));
    }
    entry.NAME = nameOfLabel(field.label);
    if (!entry.ALTNAME.empty()) entry.ATTRIB += " name(" + entry.ALTNAME + ")";
    // Dictionary-master status is asked with the field's label and "prefix:table".
    entry.DCTMASTER = static_cast<std::uint8_t>(
        ds_CheckCreateField(field.label, runtime::CLIP(declared.InterpretedPrefix) + ":" +
                                             runtime::CLIP(tableInHand().SqlTableName)));
    declared.FDQ.entries.push_back(entry);
    declared.FDQ.current = entry;
    // A group adds nothing because its members follow it and add their own sizes; an over field
    // adds nothing either.
    if (!over && field.type != FieldType::Group) offset += total;
    progress(i, count);
  }
}

// The date-time field that a DATE or TIME component stands for: the UNREALFIELD entered just
// before the component's REALFIELD entry (or before the REALFIELD before it). Empty for none.
std::string dateTimeFieldOf(const std::string& prefix, const std::string& name) {
  // Entries match on "prefix:name" built with CasedName, ignoring case, and only the first match
  // counts. Example: with RFQ holding UNREALFIELD CUS:Stamp, REALFIELD CUS:StampDate and REALFIELD
  // CUS:StampTime, both components yield "Stamp".
  const std::vector<upkeep::RealFieldEntry>& rfq = upkeep::registration().RFQ;
  const std::string wanted = runtime::UPPER(CasedName(prefix) + ":" + CasedName(name));
  const auto found = std::find_if(rfq.begin(), rfq.end(), [&](const upkeep::RealFieldEntry& e) {
    return runtime::UPPER(e.NAME) == wanted;
  });
  // A name that is absent, or registered as anything other than REALFIELD, has no date-time field.
  if (found == rfq.end() || found->VALUE != "REALFIELD") return {};
  const auto nameAfterColon = [](const std::string& label) {
    const std::size_t colon = label.find(':');
    return colon == std::string::npos ? label : label.substr(colon + 1);
  };
  const std::size_t at = static_cast<std::size_t>(found - rfq.begin());
  if (at >= 1 && rfq[at - 1].VALUE == "UNREALFIELD") return nameAfterColon(rfq[at - 1].NAME);
  if (at >= 2 && rfq[at - 1].VALUE == "REALFIELD" && rfq[at - 2].VALUE == "UNREALFIELD")
    return nameAfterColon(rfq[at - 2].NAME);
  return {};
}

// Whether key component `field` is skipped because the key already holds the date-time field
// it belongs to; otherwise `field` may move to that date-time field's entry.
bool CheckComponentField(DeclaredStructure& declared, KdqEntry& key, std::string& usedDateTimes,
                         const FdqEntry*& field) {
  const std::string dateTime = dateTimeFieldOf(declared.InterpretedPrefix, field->NAME);
  if (dateTime.empty()) return false;
  // usedDateTimes collects one " name," mark per date-time field within a key. The second
  // component of the same date-time field is therefore dropped and NUMFIELDS shrinks by one, while
  // the first component stands for the whole field.
  const std::string mark = " " + dateTime + ",";
  if (usedDateTimes.find(mark) != std::string::npos) {
    --key.NUMFIELDS;
    return true;
  }
  usedDateTimes += mark;
  const std::vector<FdqEntry>& fields = declared.FDQ.entries;
  const auto target = std::find_if(fields.begin(), fields.end(), [&](const FdqEntry& f) {
    return runtime::UPPER(CasedName(f.NAME)) == runtime::UPPER(dateTime);
  });
  if (target == fields.end()) {
    upkeep::WriteTrace(
        "Could find DateTime field for creating date component key! Further errors expected!");
  } else {
    // field now points at the date-time field's FDQ entry, so that field's name goes into the key
    // instead of the component's. When no entry matches, only a trace is written and the component
    // keeps its own name.
    field = &*target;
  }
  return false;
}

// Writes each key's FIELDS as its component column names, each after a blank, such as " Name
// Date".
void nameKeyComponents(DeclaredStructure& declared) {
  const std::int32_t mode = caseState().CaseMode;
  for (KdqEntry& key : declared.KDQ.entries) {
    std::string usedDateTimes;
    // count is fixed before the loop, so a NUMFIELDS lowered by CheckComponentField does not
    // shorten it.
    const std::int32_t count = std::min<std::int32_t>(key.NUMFIELDS, kMaxKeyFieldNumbers);
    for (std::int32_t i = 0; i < count; ++i) {
      // With the sign stripped, the number is a 1-based index into FDQ.
      const int number = std::abs(key.FIELDNUMS[static_cast<std::size_t>(i)]);
      if (number < 1 || number > static_cast<int>(declared.FDQ.entries.size())) {
        // An out-of-range number raises STOP with the error text and the raw number, and adds no
        // name.
        runtime::STOP("Upkeep: kfn " + runtime::errorText(runtime::EntryNotFoundErr) + " " +
                      std::to_string(key.FIELDNUMS[static_cast<std::size_t>(i)]));
        continue;
      }
      const FdqEntry* field = &declared.FDQ.entries[static_cast<std::size_t>(number - 1)];
      if (CheckComponentField(declared, key, usedDateTimes, field)) continue;
      std::string name;
      if (!field->ALTNAME.empty()) {
        // A field with an external name contributes its column name, upper-cased in every case
        // mode except 1, -1 and 2. Other fields contribute CasedName of NAME.
        name = files::fieldColumnName(field->EXTERNAL, field->NAME).name;
        if (mode != 1 && mode != -1 && mode != 2) name = runtime::UPPER(name);
      } else {
        name = CasedName(field->NAME);
      }
      key.FIELDS = runtime::CLIP(key.FIELDS) + " " + runtime::CLIP(name);
    }
    declared.KDQ.current = key;
  }
}

}  // namespace

void ds_InterpretStructure(const files::FileDeclaration& file) {
  DeclaredStructure& declared = declaredStructure();
  declared.FDQ.clear();
  declared.KDQ.clear();
  declared.MDQ.clear();
  readKeys(file, declared);
  readMemos(file, declared);
  readFields(file, declared);
  // This step must come last, because it indexes FDQ and reads the prefix that readFields sets.
  nameKeyComponents(declared);
}

}  // namespace upkeep_sql
