/*
 * Reads a FILE's stored descriptor into a record layout and turns each field, GROUP and memo into
 * a FieldEntry. Each entry is inserted where it keeps the list sorted by NAME, and findField then
 * finds names by binary search. DST and SRC are function-local static lists, filled by
 * LoadDestQueue and LoadSourceQueue. Each load clears its list first. The traces run only with
 * /QZDebug on the command line or with the per-field trace level on.
 */
#include "upkeep/declaration_reader.h"

#include <algorithm>

#include "platform/files/record_descriptor.h"
#include "platform/files/sql_column_name.h"
#include "platform/runtime/command_line.h"
#include "platform/runtime/message.h"
#include "platform/runtime/record_layout.h"
#include "upkeep/debug_switches.h"
#include "upkeep/trace.h"

namespace upkeep {
namespace {

using runtime::FieldDef;
using runtime::FieldType;

bool isDecimal(FieldType type) { return type == FieldType::Decimal || type == FieldType::PDecimal; }

// upper_bound puts a new entry after any entries of equal NAME, so duplicates keep their insertion
// order, and findField's lower_bound reaches the first of them.
void insertByName(FieldQueue& queue, FieldEntry entry) {
  const auto place =
      std::upper_bound(queue.begin(), queue.end(), entry,
                       [](const FieldEntry& a, const FieldEntry& b) { return a.NAME < b.NAME; });
  queue.insert(place, std::move(entry));
}

// Example: a DECIMAL with 7 digits, 2 places and size 4 at offset 10 gives CHARS 7, PLACES 2, LEN
// 4 and OFFSET 11. A GROUP's size goes to GRPLEN, and its LEN stays 0.
FieldEntry fieldEntry(const FieldDef& def, std::uint8_t flags, std::uint32_t groupLength) {
  FieldEntry entry;
  entry.TYPE = static_cast<std::uint8_t>(def.type);
  entry.ATTRIB = flags;
  entry.LEN = def.type == FieldType::Group ? 0 : def.size;
  if (isDecimal(def.type)) {
    entry.CHARS = def.digits;
    entry.PLACES = def.scale;
  }
  if (def.type == FieldType::Group) {
    entry.GRPLEN = def.size;
    entry.GRPNUM = def.members;
    entry.GRPDEF = groupLength;
  }
  entry.OFFSET = def.offset + 1;
  entry.NAME = def.label;
  entry.EXTNAME = files::externalNameWithoutBlanks(def.externalName);
  entry.PICTURE = def.picture;
  // dims is one past the last nonzero dimension, and zero dimensions keep DIM's default of 1.
  // Example: dims {3,0,2,0} give DIM {3,1,2,1} and DIMS 3. A field with all zero dims gets DIMS 1
  // through the max.
  std::uint8_t dims = 0;
  for (std::size_t i = 0; i < def.dims.size(); ++i) {
    if (def.dims[i] == 0) continue;
    entry.DIM[i] = static_cast<std::int32_t>(def.dims[i]);
    dims = static_cast<std::uint8_t>(i + 1);
  }
  entry.DIMS = std::max<std::uint8_t>(dims, 1);
  return entry;
}

FieldEntry memoEntry(files::Memo& memo) {
  FieldEntry entry;
  entry.TYPE = kMemoEntryType;
  entry.PTR = &memo;
  entry.LEN = memo.size();
  // For a memo, OFFSET holds the label's length rather than a place in the record buffer.
  entry.OFFSET = static_cast<std::uint32_t>(memo.label().size());
  entry.NAME = memo.label();
  entry.EXTNAME = memo.def().externalName;
  return entry;
}

std::string n(std::uint64_t value) { return std::to_string(value); }

void traceProperties(std::string_view which, const runtime::RecordLayout& layout) {
  // Traces at most the first 64 fields.
  for (std::size_t i = 0; i < layout.fieldCount() && i < 64; ++i) {
    const FieldDef& def = layout.fields()[i];
    std::uint32_t dims = 0;
    for (const std::uint32_t d : def.dims) dims += d != 0 ? 1 : 0;
    WriteTrace(std::string(which) + " Using props: Name: " + std::string(def.externalName) +
               " Label: " + std::string(def.label) + " Dims: " + n(dims) + " over: " + n(def.over) +
               " Type: " + n(static_cast<int>(def.type)));
  }
}

void traceDescriptorBytes(std::span<const std::uint8_t> bytes) {
  // Bytes 0x20 to 0x7E are written as characters and the others as ";" plus their decimal value.
  // Example: bytes 'A', 9 give "What's in the file: 0A;9".
  std::string line = "What's in the file: 0";
  for (const std::uint8_t b : bytes) {
    if (b >= 0x20 && b < 0x7F) {
      line.push_back(static_cast<char>(b));
    } else {
      line += ";" + n(b);
    }
  }
  WriteTrace(line);
}

// The ptr part of the line is always written as 0.
void traceEntry(std::size_t number, const FieldEntry& e) {
  WriteTrace(" Using Peek(" + n(number) + "): Name: " + e.NAME + " Dims: " + n(e.DIMS) +
             " Type: " + n(e.TYPE) + "Attrib: " + n(e.ATTRIB) + " chars: " + n(e.CHARS) +
             " places: " + n(e.PLACES) + " len: " + n(e.LEN) + " offset: " + n(e.OFFSET) +
             " grplen: " + n(e.GRPLEN) + " grpnum: " + n(e.GRPNUM) + " grpdef: " + n(e.GRPDEF) +
             " dim1: " + n(static_cast<std::uint32_t>(e.DIM[0])) + " dim4: " +
             n(static_cast<std::uint32_t>(e.DIM[3])) + " ptr: " + n(0) + " picture: " + e.PICTURE);
}

}  // namespace

FieldQueue& DST() {
  static FieldQueue queue;
  return queue;
}

FieldQueue& SRC() {
  static FieldQueue queue;
  return queue;
}

// The queue must be sorted by NAME as LoadpQueue builds it. The match is exact, byte by byte, and
// gives the first of any entries with equal names.
const FieldEntry* findField(const FieldQueue& queue, std::string_view name) {
  const auto place =
      std::lower_bound(queue.begin(), queue.end(), name,
                       [](const FieldEntry& a, std::string_view b) { return a.NAME < b; });
  return place != queue.end() && place->NAME == name ? &*place : nullptr;
}

bool LoadpQueue(files::FileDeclaration& file, FieldQueue& queue, bool destination) {
  // The list is cleared before the read, so a descriptor that does not read leaves it empty.
  queue.clear();
  const bool qzDebug = !runtime::COMMAND("/QZDebug").empty();
  std::string reason;
  const auto contents = files::readDescriptor(file.descriptor(), &reason);
  if (!contents) {
    WriteTrace("LoadpQueue: the declaration of " + file.label() + " does not read: " + reason);
    return false;
  }
  const runtime::RecordLayout& layout = contents->layout;
  if (qzDebug) traceProperties(destination ? "dst" : "src", layout);
  // The first label needs a colon that is not its first character. "PRE:CODE" passes, while "CODE"
  // and ":CODE" get the STOP. Reading goes on after STOP returns.
  if (layout.fieldCount() > 0) {
    const std::string_view first = layout.fields()[0].label;
    const std::size_t colon = first.find(':');
    if (colon == std::string_view::npos || colon == 0)
      runtime::STOP("No prefix for this file: " + file.label());
  }
  if (qzDebug) traceDescriptorBytes(file.descriptor());

  for (std::size_t i = 0; i < layout.fieldCount(); ++i) {
    const FieldDef& def = layout.fields()[i];
    // flags and groupLengths are indexed in step with the layout's fields.
    FieldEntry entry = fieldEntry(def, contents->flags[i], contents->groupLengths[i]);
    // The trace runs before the filters below, so fields that are left out still appear in it.
    if (qzDebug) traceEntry(i + 1, entry);
    if (def.over != 0) continue;  // laid over another field itself
    // liesOver takes the field's position counted from 1.
    if (layout.liesOver(static_cast<int>(i + 1))) {
      // A field of a GROUP laid over another: only the destination list has it.
      if (!destination) continue;
      entry.OVERED = 1;
    }
    insertByName(queue, std::move(entry));
  }
  // Memos are inserted by NAME too, so they merge into the sorted fields rather than trailing
  // them.
  for (files::Memo& memo : file.memos()) insertByName(queue, memoEntry(memo));
  if (debugLevels().perFieldTrace) {
    WriteTrace("LoadpQueue OUT: numkeys: " + n(file.keyCount()) +
               ", nummemos: " + n(file.memoCount()) + ", numfields: " + n(layout.fieldCount()));
  }
  return true;
}

bool LoadDestQueue(files::FileDeclaration& file) { return LoadpQueue(file, DST(), true); }

bool LoadSourceQueue(files::FileDeclaration& file) { return LoadpQueue(file, SRC(), false); }

std::string BlankText() { return std::string(255, ' '); }

}  // namespace upkeep
