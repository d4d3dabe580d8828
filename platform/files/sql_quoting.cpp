/*
 * Builds quoted SQL names and string literals for each dialect. A name is wrapped in the dialect's
 * quote characters, with the closing one doubled inside. A qualified name is split at its dots and
 * each part goes through quoteIdentifier. A literal is wrapped in single quotes with quotes
 * doubled, and MySql also gets backslash escapes. Each quoting function gives nothing instead of a
 * string when a part is empty or holds a control byte it cannot carry.
 */
#include "platform/files/sql_quoting.h"

namespace files {
namespace {

// Control bytes are 0x00 to 0x1F and DEL (0x7F); bytes of 0x80 and up, as in UTF-8 text, are not.
bool isControl(unsigned char c) { return c < 0x20 || c == 0x7F; }

}  // namespace

bool isPlainIdentifier(std::string_view name) {
  if (name.empty()) return false;
  const auto letter = [](char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
  };
  if (!letter(name.front())) return false;
  for (const char c : name) {
    if (!letter(c) && !(c >= '0' && c <= '9') && c != '$' && c != '#') return false;
  }
  return true;
}

std::optional<std::string> quoteIdentifier(SqlBackend backend, std::string_view name) {
  if (name.empty()) return std::nullopt;
  char open = '"';
  char close = '"';
  if (backend == SqlBackend::SqlServer) {
    open = '[';
    close = ']';
  } else if (backend == SqlBackend::MySql) {
    open = close = '`';
  }
  std::string quoted(1, open);
  for (const char c : name) {
    if (isControl(static_cast<unsigned char>(c))) return std::nullopt;
    // Doubling the closing character keeps it inside the name: with MySql, a`b becomes `a``b`. For
    // SqlServer only ']' is doubled; '[' needs nothing.
    if (c == close) quoted += close;
    quoted += c;
  }
  quoted += close;
  return quoted;
}

std::optional<std::string> quoteQualifiedName(SqlBackend backend, std::string_view name) {
  std::string quoted;
  std::size_t start = 0;
  while (true) {
    // With no dot left, dot is npos and dot - start is huge, so substr takes the rest of the name.
    // An empty part, as in "a..b" or after a trailing dot, makes quoteIdentifier give nothing, and
    // so the whole name fails.
    const std::size_t dot = name.find('.', start);
    const std::optional<std::string> part =
        quoteIdentifier(backend, name.substr(start, dot - start));
    if (!part) return std::nullopt;
    quoted += *part;
    if (dot == std::string_view::npos) return quoted;
    quoted += '.';
    start = dot + 1;
  }
}

std::optional<std::string> quoteLiteral(SqlBackend backend, std::string_view text) {
  std::string quoted = "'";
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    // The MySql branch never fails. NUL, LF, CR, Ctrl-Z and backslash get their escapes and skip
    // the quote doubling below.
    if (backend == SqlBackend::MySql) {
      switch (c) {
        case '\0': quoted += "\\0"; continue;
        case '\n': quoted += "\\n"; continue;
        case '\r': quoted += "\\r"; continue;
        case '\x1A': quoted += "\\Z"; continue;
        case '\\': quoted += "\\\\"; continue;
        default: break;
      }
    } else if (isControl(byte) && c != '\t' && c != '\n' && c != '\r') {
      return std::nullopt;
    }
    // A single quote is doubled in every dialect: it's becomes 'it''s'.
    if (c == '\'') quoted += '\'';
    quoted += c;
  }
  quoted += '\'';
  return quoted;
}

}  // namespace files
