/*
 * Saves and restores a list control's column format in a list-format file, one record for each
 * application, procedure, user, list control and sort-order name, and remembers the name last used
 * in a settings file. The file must be given before init, and init must run before options, which
 * applies the stored format for the current name when restoring is on. useStore opens the file
 * only when first needed; the managers of one thread share it through a use count per file, so
 * only the last user closes it, and only if the managers opened it themselves. kill saves the
 * format when saving is on, writes the name and lets the file go.
 */
#include "classlib/list_format_manager.h"

#include <algorithm>
#include <cassert>
#include <filesystem>
#include <map>
#include <system_error>

#include "classlib/error_text.h"
#include "platform/files/file_declaration.h"
#include "platform/files/file_driver.h"
#include "platform/runtime/bound_field.h"
#include "platform/runtime/error_state.h"
#include "platform/runtime/ini_file.h"
#include "platform/runtime/message.h"
#include "platform/runtime/paths.h"
#include "platform/runtime/text.h"
#include "platform/window/engine.h"
#include "platform/window/list_format.h"
#include "upkeep/file_open.h"

namespace classlib {
namespace {

// Open modes handed as they are to ds_FileOpen: the first for every ordinary open, the second only
// for the reopen that comes before a rebuild.
constexpr int kShareMode = 0x42;
constexpr int kRebuildMode = 0x22;
// openStore opens at most this many times, so at most one rebuild or creation comes between two
// opens.
constexpr int kTries = 2;
// find reads the file by its first key, which must start with application, procedure, user and
// control for its scan to work.
constexpr int kFirstKey = 1;

// How the managers of one thread share one list-format file.
struct StoreUse {
  int managers = 0;     // set up and not killed
  int users = 0;        // those that have it open
  bool opened = false;  // opened by the managers (not by someone else before them)
  bool failed = false;  // reported: the managers work on without it
};

// Kept per thread and keyed by the declaration's address, so managers on other threads never share
// these counts; init makes the entry and the last releaseStore erases it.
std::map<const files::FileDeclaration*, StoreUse>& storeUses() {
  thread_local std::map<const files::FileDeclaration*, StoreUse> uses;
  return uses;
}

// Writes nothing when the field cannot be bound to the record buffer.
void setField(files::FileDeclaration& file, int field, const runtime::Value& value) {
  if (auto v = runtime::boundField(*file.layout().field(field), file.record().data()))
    v->set(value);
}

// An unbound field reads as empty text, so comparisons with it simply fail.
runtime::Value fieldValue(files::FileDeclaration& file, int field) {
  auto v = runtime::boundField(*file.layout().field(field), file.record().data());
  return v ? v->get() : runtime::Value::text({});
}

std::string fieldText(files::FileDeclaration& file, int field) {
  return runtime::CLIP(fieldValue(file, field).toText());
}

// The box that tells the user the file `store` cannot be used, with the error of the moment.
void reportStoreError(const files::FileDeclaration& store) {
  std::string text(ListFormatManager::kErrorText);
  // Seven is the length of the %Error% placeholder that the error text takes the place of.
  text.replace(text.find("%Error%"), 7, errorTextToShow(store.currentName()));
  runtime::MESSAGE(text, ListFormatManager::kTitle, runtime::kIconExclamation);
}

// Makes the folders a file's name has in front of it.
void makeFolders(const std::string& name) {
  const std::filesystem::path folder = std::filesystem::path(runtime::toOsPath(name)).parent_path();
  std::error_code ignored;
  // A failure here is passed over; the CREATE that follows fails too and sets the error that is
  // reported.
  if (!folder.empty()) std::filesystem::create_directories(folder, ignored);
}

// Opens the file the way the manager's policy says. Answers whether it is open.
bool openStore(files::FileDeclaration& store, bool& openedHere) {
  // Example with two tries: a first open that needs a key rebuild closes, reopens in rebuild mode,
  // builds and closes, and the second try opens normally; a missing file or path gets its folders
  // and the file made before the second try. Any other error, or a failure on the last try, ends
  // in the error box.
  for (int attempt = 1; attempt <= kTries; ++attempt) {
    upkeep::ds_FileOpen(store, kShareMode);
    const int code = runtime::ERRORCODE();
    if (code == 0 || code == runtime::FileAlreadyOpenErr) {
      // openedHere stays false when the file was already open, so releaseStore never closes a file
      // someone else opened.
      openedHere = code == 0;
      return true;
    }
    if (attempt == kTries) break;
    if (code == runtime::KeyFileRebuildErr) {
      files::CLOSE(store);
      upkeep::ds_FileOpen(store, kRebuildMode);
      if (files::STATUS(store) == 0) break;
      files::BUILD(store);
      const int built = runtime::ERRORCODE();
      if (built != 0) {
        files::CLOSE(store);
        // The build's error is set again after CLOSE so that the box shows it rather than the
        // close's result.
        runtime::setError(built);
        break;
      }
      // Closed so that the next try opens it in the ordinary mode.
      files::CLOSE(store);
    } else if (code == runtime::FileNotFoundErr || code == runtime::PathNotFoundErr) {
      makeFolders(store.currentName());
      files::CREATE(store);
      if (runtime::ERRORCODE() != 0) break;
    } else {
      break;
    }
  }
  reportStoreError(store);
  return false;
}

}  // namespace

// releaseStore checks killed_, so a manager already killed is not counted off a second time here.
ListFormatManager::~ListFormatManager() { releaseStore(); }

void ListFormatManager::init(std::string_view procedure, std::string_view application, int list,
                             bool restore, bool save, bool popup) {
  assert(store_ && "the list-format file is given before init");
  assert(store_->layout().fieldCount() == FormatVarLine && store_->keyCount() >= 1);
  // A second init first kills the earlier setup, saving its format and name.
  if (!killed_) kill();
  procedure_ = procedure;
  application_ = application;
  list_ = list;
  restore_ = restore;
  save_ = save;
  popup_ = popup;
  // Until options reads a remembered name, the order name is kSortOrderName followed by 1.
  name_ = std::string(kSortOrderName) + "1";
  // The format the list had before any was applied; restoreDefault puts it back.
  declared_ = window::getProperty(list_, window::PropFormat);
  killed_ = false;
  StoreUse& use = storeUses()[store_];
  // Every init counts a manager; when it is the only one, a failure reported earlier is forgotten
  // and the file gets tried again.
  if (use.managers++ == 0) use.failed = false;  // a new window tries the file again
}

void ListFormatManager::options(std::string_view settingsFile, int user, bool rememberName,
                                int minimumWidth) {
  settings_ = settingsFile;
  user_ = user;
  rememberName_ = rememberName;
  minimumWidth_ = minimumWidth;
  // The name is read from the procedure's section under ListFormat plus the list number, with the
  // current name as default.
  if (rememberName_) name_ = runtime::GETINI(procedure_, settingsEntry(), name_, settings_);
  int next = 0;
  if (restore_ && useStore() && find(name_, next))
    applyFormat(fieldValue(*store_, FormatText).toText());
}

std::string ListFormatManager::settingsEntry() const {
  return "ListFormat" + std::to_string(list_);
}

bool ListFormatManager::storeUsable() const {
  const auto it = storeUses().find(store_);
  // A null store is never usable; a file without an entry yet counts as usable.
  return store_ && (it == storeUses().end() || !it->second.failed);
}

bool ListFormatManager::useStore() {
  // using_ makes each manager count once among the users however often it asks.
  if (using_) return true;
  if (killed_ || !storeUsable()) return false;
  StoreUse& use = storeUses()[store_];
  if (use.users == 0) {
    bool openedHere = false;
    if (!openStore(*store_, openedHere)) {
      // Marks the failure for every manager of this file, so none tries again until a fresh init
      // with no managers left.
      use.failed = true;
      return false;
    }
    use.opened = openedHere;
  }
  ++use.users;
  using_ = true;
  return true;
}

void ListFormatManager::releaseStore() {
  if (!store_) return;
  auto it = storeUses().find(store_);
  if (it == storeUses().end()) return;
  StoreUse& use = it->second;
  // Users are counted off before managers; the file closes only when the last user goes and the
  // managers had opened it.
  if (using_ && --use.users == 0 && use.opened) {
    files::CLOSE(*store_);
    use.opened = false;
  }
  using_ = false;
  // The entry goes once no manager and no user is left, so the next init starts with fresh counts.
  if (!killed_ && --use.managers == 0 && use.users == 0) storeUses().erase(it);
  killed_ = true;
}

bool ListFormatManager::find(std::string_view name, int& next) {
  // The record buffer is cleared so the key is set at the first record of this list, whatever its
  // number and name.
  files::CLEAR(*store_);
  setField(*store_, FormatApplication, runtime::Value::text(application_));
  setField(*store_, FormatProcedure, runtime::Value::text(procedure_));
  setField(*store_, FormatUser, runtime::Value::number(user_));
  setField(*store_, FormatControl, runtime::Value::number(list_));
  files::SET(*store_, *store_->key(kFirstKey), files::SetFrom::RecordBuffer);
  next = 1;
  // The scan also stops at the first read error, such as the file's end.
  for (files::NEXT(*store_); runtime::ERRORCODE() == 0; files::NEXT(*store_)) {
    const bool ours =
        runtime::compareTextNoCase(fieldText(*store_, FormatApplication), application_) == 0 &&
        runtime::compareTextNoCase(fieldText(*store_, FormatProcedure), procedure_) == 0 &&
        fieldValue(*store_, FormatUser).toNumber() == user_ &&
        fieldValue(*store_, FormatControl).toNumber() == list_;
    if (!ours) break;
    // next ends one above the number of the last record of this list read, so a new name gets a
    // fresh number: records numbered 1 and 2 give 3; with none, next stays 1.
    next = static_cast<int>(fieldValue(*store_, FormatNumber).toNumber()) + 1;
    // Answers true with the matching record left in the buffer, which saveFormat and
    // restoreDefault then change or delete.
    if (runtime::compareTextNoCase(fieldText(*store_, FormatName), name) == 0) return true;
  }
  return false;
}

bool ListFormatManager::applyFormat(std::string_view text) {
  std::optional<window::ListFormat> format = window::parseListFormat(runtime::CLIP(text));
  if (!format) return false;
  // Every column is widened to at least minimumWidth_ before the format is set.
  for (window::ListColumn& c : format->columns) c.width = std::max(c.width, minimumWidth_);
  return window::setProperty(list_, window::PropFormat, format->text());
}

bool ListFormatManager::saveFormat() {
  // Only while the list's window is the current one: never another window's control.
  if (window::getProperty(list_, window::PropType) !=
      std::to_string(static_cast<int>(window::ControlType::List))) {
    return false;
  }
  if (!useStore()) return false;
  const std::string format = window::getProperty(list_, window::PropFormat);
  int next = 0;
  const bool found = find(name_, next);
  // Found, the buffer already holds the record, so only its text changes and PUT rewrites it;
  // otherwise a new record with the next number is added.
  if (!found) {
    files::CLEAR(*store_);
    setField(*store_, FormatApplication, runtime::Value::text(application_));
    setField(*store_, FormatProcedure, runtime::Value::text(procedure_));
    setField(*store_, FormatUser, runtime::Value::number(user_));
    setField(*store_, FormatControl, runtime::Value::number(list_));
    setField(*store_, FormatNumber, runtime::Value::number(next));
    setField(*store_, FormatName, runtime::Value::text(name_));
  }
  setField(*store_, FormatText, runtime::Value::text(format));
  found ? files::PUT(*store_) : files::ADD(*store_);
  if (runtime::ERRORCODE() == 0) return true;
  reportStoreError(*store_);
  // A failed write marks the file failed, so popupText dims both entries and useStore refuses it.
  storeUses()[store_].failed = true;
  return false;
}

bool ListFormatManager::restoreDefault() {
  // The declared format comes back even when the file cannot be used.
  window::setProperty(list_, window::PropFormat, declared_);
  int next = 0;
  if (!useStore() || !find(name_, next)) return false;
  // With the stored record gone, a later restore finds nothing and the list keeps its declared
  // format.
  files::DELETE(*store_);
  return runtime::ERRORCODE() == 0;
}

void ListFormatManager::changeSort(std::string_view name) {
  // A name equal to the current one, ignoring case, changes nothing.
  if (killed_ || runtime::compareTextNoCase(name, name_) == 0) return;
  // The old format is saved under the old name before the new name's format replaces it.
  if (save_) saveFormat();
  name_ = name;
  int next = 0;
  if (useStore() && find(name_, next)) applyFormat(fieldValue(*store_, FormatText).toText());
}

std::string ListFormatManager::popupText() {
  if (!popup_ || killed_) return {};
  // A ~ goes in front of both entries while the file cannot be used.
  const std::string off = storeUsable() ? "" : "~";
  return off + std::string(kSaveEntry) + "|" + off + std::string(kRestoreEntry);
}

void ListFormatManager::setItemRange(int first, int last) {
  firstItem_ = first;
  lastItem_ = last;
}

bool ListFormatManager::takePopup(int item) {
  // firstItem_ 0 means no range was set; the first item saves, any other in the range restores the
  // default.
  if (firstItem_ == 0 || item < firstItem_ || item > lastItem_) return false;
  item == firstItem_ ? saveFormat() : restoreDefault();
  return true;
}

void ListFormatManager::kill() {
  if (killed_) return;
  if (save_) saveFormat();
  // Only when a settings file was given is the name written back under the entry options read it
  // from.
  if (rememberName_ && !settings_.empty()) {
    runtime::PUTINI(procedure_, settingsEntry(), name_, settings_);
  }
  releaseStore();
}

}  // namespace classlib
