/*
 * Compares the declared keys (KDQ) with the keys read from the live table (SKDQ) and queues the
 * SQL statements that bring the table in line. KeyComparison marks both sides MATCH as it pairs
 * them. Keys already dropped by column changes are settled first. Each remaining declared key then
 * pairs by name, by a dialect rule for primary and MySQL keys, or by the PRE_KeyName convention,
 * and a mismatch queues a drop and a rebuild. Unmatched live keys are dropped when the table's
 * keys are file-master, unmatched declared keys are built, and every statement goes to the shared
 * SQ queue.
 */
#include "upkeep_sql/key_comparison.h"

#include <algorithm>
#include <optional>
#include <string>

#include "platform/runtime/text.h"
#include "upkeep_sql/dialect_rules.h"
#include "upkeep_sql/key_statements.h"
#include "upkeep_sql/sql_trace.h"
#include "upkeep_sql/statement_dialect.h"
#include "upkeep_sql/statement_execution.h"
#include "upkeep_sql/structure_queues.h"
#include "upkeep_sql/table_in_hand.h"
#include "upkeep_sql/wait_progress.h"

namespace upkeep_sql {
namespace {

using Dialect = files::SqlBackend;

std::string withoutLeadingBlanks(std::string_view text) {
  const std::size_t first = text.find_first_not_of(' ');
  // A FIELDS text starts with a blank from nameKeyComponents; text that is all blanks gives an
  // empty string.
  return first == std::string_view::npos ? std::string() : runtime::CLIP(text.substr(first));
}

bool contains(std::string_view text, std::string_view word) {
  return text.find(word) != std::string_view::npos;
}

// A declared key the comparison leaves alone: not dictionary-master and allowing duplicates.
bool passedOver(const KdqEntry& key) {
  // An already matched key is passed over too. ATT starts with a blank, so the search for "dup"
  // begins after its first character.
  return key.MATCH != 0 || (key.DCTMASTER == 0 && key.ATT.size() > 1 &&
                            contains(std::string_view(key.ATT).substr(1), "dup"));
}

class KeyComparison {
 public:
  // The members hold references into the shared declared and live queues, so MATCH flags and
  // FIELDS text set here stay on those entries. Dialect, case mode and table name are taken once,
  // at construction.
  explicit KeyComparison(std::string_view code)
      : code_(code),
        dialect_(statementDialect(code)),
        declared_(declaredStructure().KDQ),
        live_(liveStructure().SKDQ),
        caseMode_(caseState().CaseMode),
        table_(tableInHand().SqlTableName) {}

  void run();

 private:
  void settleKeysOfChangedColumns();
  void pair(std::size_t position);
  // 1 decided (matched or rebuilt), 0 go on with the next live key.
  bool compareSameName(KdqEntry& key, SkdqEntry& live);
  // The first component whose direction the live key does not carry; none when it agrees.
  std::optional<std::size_t> directionMismatch(const KdqEntry& key, const SkdqEntry& live) const;
  bool backendRule(KdqEntry& key, SkdqEntry& live);
  void rebuildKey(KdqEntry& key, SkdqEntry& live);
  std::string buildDeclared(KdqEntry& key) {
    // The helpers called with "D" are given no key, so current is set to this key before building;
    // the key's dictionary-master flag is passed along.
    declared_.current = key;
    return BuildKey(key.ATT, CommaSeperateAndDescCheck("D", code_), key.SQLKEYNAME, code_,
                    static_cast<std::uint8_t>(KeyAttributesMatch("D", code_, 1)), key.DCTMASTER);
  }
  std::string dropLive(const SkdqEntry& live) {
    // The live queue's current is set the same way; the drop names the live key's file name on the
    // table in hand.
    live_.current = live;
    return DropKey(live.ATT, live.KEYFILENAME, table_, code_, live.INDEX);
  }
  void queue(const std::string& sql, std::int32_t level = 3) {
    // Blank statements are not queued; a statement gets error level 3 and no retry unless told
    // otherwise.
    if (runtime::CLIP(sql).empty()) return;
    statementQueues().SQ.push_back({.SQL = sql, .RETRY = 0, .ERRORLEVEL = level});
  }
  static void keyMatched(KdqEntry& key, SkdqEntry& live) {
    traceFieldCopy("Match found for: " + key.KEYNAME);
    // Marking both sides keeps the declared key out of the final build loop and the live key out
    // of the drop loop and out of later pairings.
    key.MATCH = 1;
    live.MATCH = 1;
  }
  std::string inCase(std::string_view text) const {
    const std::string clipped = runtime::CLIP(text);
    // Case modes 1 and 2 compare names as written; mode -1 compares in lower case and any other
    // mode in upper case.
    if (caseMode_ == 1 || caseMode_ == 2) return clipped;
    return caseMode_ == -1 ? runtime::LOWER(clipped) : runtime::UPPER(clipped);
  }

  std::string code_;
  Dialect dialect_;
  StructureQueue<KdqEntry>& declared_;
  StructureQueue<SkdqEntry>& live_;
  std::int32_t caseMode_;
  std::string table_;
};

void KeyComparison::run() {
  traceInOut("-- Start of CompareKeys  --");
  // Dictionary-master keys first.
  std::stable_sort(declared_.entries.begin(), declared_.entries.end(),
                   [](const KdqEntry& a, const KdqEntry& b) { return a.DCTMASTER > b.DCTMASTER; });
  // Stable sorting keeps declaration order within each group, so a master key is paired before any
  // non-master key can claim the same live key. Settling must come before pairing so that a key
  // already dropped is not paired and dropped again.
  settleKeysOfChangedColumns();
  for (std::size_t i = 0; i < declared_.entries.size(); ++i) pair(i);
  // The live keys the declaration lacks go first: a new key may take the place of one of them
  // (a table has one primary key).
  if (tableInHand().FileKeysMaster != 0) {
    for (const SkdqEntry& live : live_.entries) {
      if (live.MATCH != 0) continue;
      // Drops go at error level 1, builds at the default 3.
      queue(dropLive(live), 1);
    }
  }
  // Every declared key still unmatched and not passed over is built, whatever pairing found.
  for (KdqEntry& key : declared_.entries) {
    if (passedOver(key)) continue;
    queue(buildDeclared(key));
  }
  traceInOut("-- End of CompareKeys  --");
}

// A live key that the column changes already drop (DQ) is settled: it is made again after the
// run from its declared key (AQ), which then needs nothing more, or stays dropped. Comparing it
// again would drop it a second time, which the server refuses.
void KeyComparison::settleKeysOfChangedColumns() {
  const std::vector<KeyStatement>& drops = statementQueues().DQ;
  for (SkdqEntry& live : live_.entries) {
    // A live name, passed through CasedName, must equal a drop statement's KEYNAME exactly.
    const std::string name = runtime::CLIP(CasedName(live.KEYNAME));
    if (std::none_of(drops.begin(), drops.end(),
                     [&](const KeyStatement& drop) { return drop.KEYNAME == name; }))
      continue;
    live.MATCH = 1;
    // The declared key whose SQL name equals the live file name, ignoring case, is matched too, so
    // it is neither paired nor built again.
    for (KdqEntry& key : declared_.entries)
      if (runtime::UPPER(runtime::CLIP(key.SQLKEYNAME)) ==
          runtime::UPPER(runtime::CLIP(live.KEYFILENAME)))
        key.MATCH = 1;
  }
}

void KeyComparison::pair(std::size_t position) {
  KdqEntry& key = declared_.entries[position];
  traceDeveloper("kdq get: " + key.KEYNAME + ", master: " + std::to_string(key.DCTMASTER) +
                 ", match: " + std::to_string(key.MATCH));
  if (passedOver(key)) return;
  const std::int32_t total = waitProgress().SQLStepTotal;
  // Progress is position plus one over the step total, or 0 when the total is zero.
  showProgress(total == 0 ? 0 : static_cast<std::int32_t>(position + 1) * 100 / total);
  const std::size_t count = live_.entries.size();
  for (std::size_t j = 0; j < count; ++j) {
    SkdqEntry& live = live_.entries[j];
    traceDeveloper("skdq get: " + live.KEYNAME + ", index: " + std::to_string(live.INDEX) +
                   ", match: " + std::to_string(live.MATCH));
    if (live.MATCH != 0) continue;
    // FIELDS is changed in place on both entries, so later comparisons of the same entries see the
    // folded text.
    if (caseMode_ == -1) {
      key.FIELDS = runtime::LOWER(key.FIELDS);
      live.FIELDS = runtime::LOWER(live.FIELDS);
    } else if (caseMode_ != 1 && caseMode_ != 2) {
      key.FIELDS = runtime::UPPER(key.FIELDS);
      live.FIELDS = runtime::UPPER(live.FIELDS);
    }
    const std::string declaredName = inCase(key.SQLKEYNAME);
    const std::string liveName = inCase(live.KEYFILENAME);
    traceFieldCopy("comparing d: " + declaredName + ", s: " + liveName);
    traceFieldCopy("d fields: \"" + withoutLeadingBlanks(key.FIELDS) + "\", s fields: \"" +
                   withoutLeadingBlanks(live.FIELDS) + "\"");
    if (declaredName == liveName) {
      // A declared key with no components never pairs by name and moves on to the next live key.
      // Otherwise compareSameName decides and pairing ends.
      if (key.NUMFIELDS > 0 && compareSameName(key, live)) return;
      continue;
    }
    // Keys with different names can still pair through the dialect's primary-key rule. They also
    // pair when the live name is the declared prefix, an underscore and the declared name; that
    // key is matched without a rebuild.
    if (backendRule(key, live)) return;
    if (inCase(declaredStructure().InterpretedPrefix) + "_" + declaredName == liveName) {
      traceInOut(
          "IMPORTANT: Upkeep detects a key named in the recommended PRE_KeyName convention,\r\n"
          "howvever, the External Name for this key in the dictionary does not match it.\r\n"
          "Upkeep will ignore this key: " +
          declaredName + " (" + liveName +
          ")\r\nPlease set your External Name correctly for each key to allow Upkeep "
          "management,\r\nand avoid this error!");
      keyMatched(key, live);
      return;
    }
  }
}

bool KeyComparison::compareSameName(KdqEntry& key, SkdqEntry& live) {
  const std::string declaredFields = withoutLeadingBlanks(key.FIELDS);
  const std::string liveFields = withoutLeadingBlanks(live.FIELDS);
  if (declaredFields != liveFields) {
    traceDeveloper("About to Rebuild Key because fields mismatch: " + declaredFields + " <> " +
                   liveFields);
    rebuildKey(key, live);
    return true;
  }
  // Only one word is compared, and "primary" outranks "dup": a declared " dup nocase" must meet a
  // live ATT of "dup", and " opt" must meet a blank one. Every branch ends in a rebuild or a
  // match, so this method returns true.
  const std::string attributes = runtime::LOWER(key.ATT);
  const std::string word = contains(attributes, "primary") ? "primary"
                           : contains(attributes, "dup")   ? "dup"
                                                           : "";
  if (word != runtime::CLIP(live.ATT)) {
    traceDeveloper("About to Rebuild Key because att mismatch: " + word + " <> " + live.ATT);
    rebuildKey(key, live);
    return true;
  }
  if (const std::optional<std::size_t> k = directionMismatch(key, live)) {
    traceDeveloper("About to Rebuild Key because fieldnums mismatch. KDQ: " +
                   std::to_string(key.FIELDNUMS[*k]) +
                   " ;SKDQ: " + std::to_string(live.FIELDNUMS[*k]));
    rebuildKey(key, live);
    return true;
  }
  keyMatched(key, live);
  return true;
}

std::optional<std::size_t> KeyComparison::directionMismatch(const KdqEntry& key,
                                                            const SkdqEntry& live) const {
  // PostgreSQL keys are made and read without directions.
  if (dialect_ == Dialect::PostgreSQL) return std::nullopt;
  // A Firebird index runs one way: descending for a key whose every component is, else
  // ascending, so a key mixing directions agrees with an ascending index.
  if (dialect_ == Dialect::Firebird) {
    if (EveryComponentDescending(key.NUMFIELDS, key.FIELDNUMS) ==
        EveryComponentDescending(live.NUMFIELDS, live.FIELDNUMS))
      return std::nullopt;
    // Index 0 only names the first component in the trace.
    return 0;
  }
  const std::size_t components =
      std::min<std::size_t>(static_cast<std::size_t>(key.NUMFIELDS), kMaxKeyFieldNumbers);
  // Only the declared component count is walked. Declared {3,-5} against live {3,5} returns 1,
  // while live {3,0} agrees.
  for (std::size_t k = 0; k < components; ++k) {
    // A live component of unknown direction (0, as the MySQL loader reports) agrees.
    if (live.FIELDNUMS[k] != 0 && (key.FIELDNUMS[k] < 0) != (live.FIELDNUMS[k] < 0)) return k;
  }
  return std::nullopt;
}

bool KeyComparison::backendRule(KdqEntry& key, SkdqEntry& live) {
  const std::string declaredFields = withoutLeadingBlanks(key.FIELDS);
  const std::string liveFields = withoutLeadingBlanks(live.FIELDS);
  const bool declaredPrimary = contains(runtime::UPPER(key.ATT), "PRIMARY");
  const bool livePrimary = contains(runtime::UPPER(live.ATT), "PRIMARY");
  switch (dialect_) {
    // On these servers two primary keys pair whatever their names, since a table has one primary
    // key; the fields decide between a match and a rebuild.
    case Dialect::SqlServer:
    case Dialect::SqlAnywhere:
    case Dialect::PostgreSQL:
      if (!declaredPrimary || !livePrimary) return false;
      traceDeveloper("Checking Primary keys fields: " + declaredFields + " ?= " + liveFields);
      if (declaredFields != liveFields) {
        traceDeveloper("Fields not the same - must rebuild the key");
        rebuildKey(key, live);
        return true;
      }
      traceDeveloper("MatchFound!!");
      keyMatched(key, live);
      return true;
    case Dialect::MySql:
      // MySQL reports its primary key under the name PRIMARY, so a declared primary key pairs with
      // it and the fields decide.
      if (runtime::CLIP(live.KEYNAME) == "PRIMARY" && declaredPrimary) {
        if (declaredFields == liveFields) {
          keyMatched(key, live);
        } else {
          rebuildKey(key, live);
        }
        return true;
      }
      // A live key with no attribute and the same fields matches whatever its name.
      if (runtime::CLIP(live.ATT).empty() && declaredFields == liveFields) {
        keyMatched(key, live);
        return true;
      }
      return false;
    default: return false;
  }
}

void KeyComparison::rebuildKey(KdqEntry& key, SkdqEntry& live) {
  traceDeveloper("Rebuild Key: " + live.KEYFILENAME);
  // The drop is queued before the build so the old key goes before the new one is made. Matching
  // then keeps run from queueing either key again.
  queue(dropLive(live));
  queue(buildDeclared(key));
  keyMatched(key, live);
}

}  // namespace

// Runs one comparison per call. code selects the dialect and is passed to every statement builder.
void CompareKeys(std::string_view code) { KeyComparison(code).run(); }

}  // namespace upkeep_sql
