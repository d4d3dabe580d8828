/*
 * Answers questions about SQL files: whether a declaration's driver is a SQL driver, how a file
 * name splits into drive, folder, base and extension, and whether an ODBC kind is neither Firebird
 * nor PostgreSQL.
 */
#include "upkeep/sql_file_rules.h"

#include "platform/files/file_declaration.h"
#include "platform/runtime/text.h"
#include "upkeep/server_kind.h"

namespace upkeep {
namespace {

bool isSqlDriverName(std::string_view driverName) {
  const std::string name = runtime::UPPER(runtime::CLIP(driverName));
  return name == "MSSQL" || name == "ORACLE" || name == "SQLANYWHERE" || name == "ODBC";
}

bool isFolderSeparator(char c) { return c == '\\' || c == '/'; }

}  // namespace

std::int32_t DriverKind(const files::FileDeclaration& file) {
  return files::isSqlDriver(file.driver()) ? 1 : 0;
}

FileNameParts nSplit(std::string_view driverName, std::string_view fileName) {
  const std::string name = runtime::CLIP(fileName);
  FileNameParts parts;
  std::size_t scan = 0;  // 0-based start of the part after the drive
  // A ':' as the second character marks a drive. For example, "C:\data\x.tps" gives drive "C:",
  // folder "\data\", base "x" and extension ".tps".
  if (name.size() >= 2 && name[1] == ':') {
    parts.drive = name.substr(0, 2);
    scan = 2;
  }
  std::size_t rest = scan;
  for (std::size_t i = name.size(); i > scan; --i) {
    const std::size_t at = i - 1;
    if (!isFolderSeparator(name[at])) continue;
    // A separator followed by '!' does not end the folder, so the scan keeps moving left.
    if (at + 1 < name.size() && name[at + 1] == '!') continue;
    parts.folder = name.substr(scan, at + 1 - scan);
    rest = at + 1;
    break;
  }
  // SQL driver names take the whole clipped name as base, drive and folder included, with no
  // extension split.
  if (isSqlDriverName(driverName)) {
    parts.base = name;
    return parts;
  }
  const std::size_t dot = name.rfind('.');
  // A dot before the folder end is not an extension: "a.b\c" gives base "c" and no extension.
  if (dot != std::string::npos && dot >= rest) {
    parts.base = name.substr(rest, dot - rest);
    parts.extension = name.substr(dot);
  } else {
    parts.base = name.substr(rest);
  }
  return parts;
}

std::int32_t NotFirebirdOrPostgres(std::string_view kind) {
  const ServerKind server = odbcServerKind(kind);
  // Yields 0 for PostgreSQL or Firebird and 1 for every other ODBC kind.
  return server.is(files::SqlBackend::PostgreSQL) || server.is(files::SqlBackend::Firebird) ? 0 : 1;
}

}  // namespace upkeep
