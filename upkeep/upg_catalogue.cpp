#include "upkeep/upg_catalogue.h"

#include <algorithm>
#include <cassert>
#include <cstring>
#include <string>
#include <vector>

#include "platform/files/file_driver.h"
#include "platform/runtime/command_line.h"
#include "platform/runtime/error_state.h"
#include "platform/runtime/message.h"
#include "platform/runtime/text.h"
#include "upkeep/catalogue_conversion_wait_window.h"
#include "upkeep/debug_switches.h"
#include "upkeep/message_catalogue.h"
#include "upkeep/registration_tables.h"
#include "upkeep/settings_ini.h"
#include "upkeep/trace.h"
#include "upkeep/upg_failure.h"
#include "upkeep/upg_file.h"

namespace upkeep {
namespace {

constexpr std::string_view kBaseName = "Upg.Vkf";
constexpr std::string_view kCurrentTable = "\\!Upg2";

std::uint8_t silent = 0;
bool conversionChecked = false;

// The owner password of both tables, put together at run time so that it does not stand in
// the program as one text.
std::string upgOwner() {
  const char pieces[3][3] = {{'g', 'D', 0}, {'k', '7', 0}, {'u', 'P', 0}};
  return std::string(pieces[0]) + pieces[2] + pieces[1];
}

std::uint8_t at(std::span<const std::uint8_t> bytes, std::size_t position) {
  return position < bytes.size() ? bytes[position] : 0;
}

// The first `length` bytes of `bytes`, zeros where it is shorter.
std::vector<std::uint8_t> padded(std::span<const std::uint8_t> bytes, std::size_t length) {
  std::vector<std::uint8_t> out(length, 0);
  std::copy_n(bytes.begin(), std::min(length, bytes.size()), out.begin());
  return out;
}

// The place of the first zero of `bytes` at or after `from`; the size when there is none.
std::size_t zeroFrom(const std::vector<std::uint8_t>& bytes, std::size_t from) {
  if (from >= bytes.size()) return bytes.size();
  const void* zero = std::memchr(bytes.data() + from, 0, bytes.size() - from);
  return zero == nullptr
             ? bytes.size()
             : static_cast<std::size_t>(static_cast<const std::uint8_t*>(zero) - bytes.data());
}

// Whether `a` and `b` (of one size) hold the same bytes from `from` to `to`.
bool sameBytes(const std::vector<std::uint8_t>& a, const std::vector<std::uint8_t>& b,
               std::size_t from, std::size_t to) {
  to = std::min(to, a.size());
  return from >= to || std::memcmp(a.data() + from, b.data() + from, to - from) == 0;
}

}  // namespace

std::uint8_t& UpgSilent() { return silent; }

void SetUPGFileNames() {
  if (UpgFileName().clipped().empty()) {
    const std::string owner = upgOwner();
    UpgFile().setOwner(owner);
    OldUpgFile().setOwner(owner);
    SetTranslationIni({});
    const std::string folder = upgFolderSetting();
    OldUpgFileName() = folder + std::string(kBaseName);
    UpgFileName() = folder + std::string(kBaseName) + std::string(kCurrentTable);
  }
  if (!runtime::COMMAND("/UpkeptSILENT").empty()) silent = 1;
  if (silentSetting()) silent = 1;
}

ImageComparison compareImages(std::span<const std::uint8_t> stored,
                              std::span<const std::uint8_t> fresh, std::int32_t r,
                              std::string_view label) {
  const bool storedCurrent = at(stored, 0) == '1';
  const bool freshCurrent = at(fresh, 0) == '1';
  if (storedCurrent != freshCurrent) return ImageComparison::Skipped;
  // The stored code stands after the form character of a current image, at the start of an
  // older one.
  const std::size_t codeAt = storedCurrent ? 1 : 0;
  std::string code;
  for (std::size_t i = 0; i < 3; ++i) code.push_back(static_cast<char>(at(stored, codeAt + i)));
  code = runtime::UPPER(code);
  const bool sqlCode = isSqlDriverCode(code);
  if (code == "MEM") {
    if (debugLevels().fieldCopyDetail) {
      for (std::int32_t p = 0; p < r; ++p)
        WriteTrace("Ignoring MEMORY file..." + std::string(label));
    }
    return ImageComparison::Same;
  }
  // The first r bytes are compared but for two runs: from the stored image's first zero to its
  // second (a SQL file's owner), for a SQL file only; and what follows the second zero (the
  // attributes and counts), which the catalogue takes from the new image up to its next zero.
  const std::size_t length = static_cast<std::size_t>(std::max(r, 0));
  const std::vector<std::uint8_t> s = padded(stored, length);
  const std::vector<std::uint8_t> f = padded(fresh, length);
  const std::size_t firstZero = zeroFrom(s, 0);
  const std::size_t secondZero = zeroFrom(s, firstZero + 1);
  const std::size_t takenEnd = zeroFrom(f, secondZero + 1);
  const bool same =
      sameBytes(s, f, 0, firstZero) && (sqlCode || sameBytes(s, f, firstZero, secondZero)) &&
      sameBytes(s, f, secondZero, secondZero + 1) && sameBytes(s, f, takenEnd + 1, length);
  return same ? ImageComparison::Same : ImageComparison::Changed;
}

void ConvertOldUPGTable() {
  files::FileDeclaration& old = OldUpgFile();
  old.setDriverValue(0x7329, "0");
  files::OPEN(old, 0x42);
  if (runtime::ERRORCODE() != 0) return;
  if (files::RECORDS(old) == 0) {
    files::CLOSE(old);
    return;
  }
  UpgRecord& upg = UPG();
  CatalogueConversionWaitWindow wait(files::RECORDS(old), debugLevels().silentUpgrading != 0);
  // All entries or none: a conversion cut short leaves the current table empty, and the next
  // start converts again.
  files::LOGOUT(1, UpgFile());
  const bool inTransaction = runtime::ERRORCODE() == 0;
  bool failed = false;
  std::int64_t count = 0;
  files::SET(old);
  for (files::NEXT(old); runtime::ERRORCODE() == 0; files::NEXT(old)) {
    wait.progress(++count);
    files::CLEAR(UpgFile());
    const bool copied = UpgFormat().setBytes(OldUpgFormat().content());
    assert(copied && "an old image fits the current memo");
    (void)copied;
    upg.LABEL = OUPG().LABEL.view();
    upg.PREFIX = OUPG().PREFIX.view();
    upg.DRIVER = OUPG().DRIVER.view();
    upg.VERSION = OUPG().VERSION;
    upg.EXTRA1 = 0;
    upg.EXTRA2 = 0;
    files::ADD(UpgFile());
    if (runtime::ERRORCODE() != 0 && runtime::ERRORCODE() != runtime::DuplicateKeyErr) {
      failed = true;
      stopUpgFailure();
      break;
    }
  }
  files::CLOSE(old);
  if (!inTransaction) return;
  if (failed) {
    files::ROLLBACK();
    return;
  }
  files::COMMIT();
  if (runtime::ERRORCODE() != 0) stopUpgFailure();
}

bool convertOldTableIfEmpty() {
  if (conversionChecked) return false;
  conversionChecked = true;
  if (files::RECORDS(UpgFile()) == 0) ConvertOldUPGTable();
  return true;
}

void catalogueHoldsEntries() { conversionChecked = true; }

void resetCatalogue() {
  UpgFileName().clear();
  OldUpgFileName().clear();
  silent = 0;
  conversionChecked = false;
}

}  // namespace upkeep
