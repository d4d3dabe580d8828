/*
 * Records calls of the entry points for a test recorder. The process-wide recorder sits behind an
 * atomic pointer that setCallRecorder swaps. Each EntryCallBuilder reads that pointer once, when
 * it is made, and adds arguments only if a recorder was installed then. send() hands the finished
 * EntryCall to that same recorder. CallLog stores the calls under a mutex and gives out copies.
 */
#include "upkeep/call_recorder.h"

#include <atomic>

#include "platform/files/file_declaration.h"

namespace upkeep {
namespace {

// The recorder each new builder picks up. It is exchanged atomically, so installing a recorder on
// one thread while another thread builds a call is well defined.
std::atomic<CallRecorder*> installed{nullptr};

}  // namespace

// Example: entry ds_SetOption with arguments "\"X\"" and "3" gives ds_SetOption("X", 3). With no
// arguments it gives ds_SetOption().
std::string EntryCall::text() const {
  std::string text = entry + "(";
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    if (i > 0) text += ", ";
    text += arguments[i];
  }
  return text + ")";
}

// The pointer is read only here. A builder made with no recorder stays inert even if one is
// installed before send().
EntryCallBuilder::EntryCallBuilder(std::string_view entry) : recorder_(installed.load()) {
  if (recorder_ != nullptr) call_.entry = entry;
}

EntryCallBuilder& EntryCallBuilder::text(std::string_view value) {
  if (recorder_ == nullptr) return *this;
  call_.arguments.push_back("\"" + std::string(value) + "\"");
  return *this;
}

EntryCallBuilder& EntryCallBuilder::number(std::int64_t value) {
  if (recorder_ == nullptr) return *this;
  call_.arguments.push_back(std::to_string(value));
  return *this;
}

EntryCallBuilder& EntryCallBuilder::file(const files::FileDeclaration& file) {
  if (recorder_ == nullptr) return *this;
  // The label is wrapped as FILE(label), and the FILE's address is kept in the call's object.
  return object("FILE", file.label(), &file);
}

EntryCallBuilder& EntryCallBuilder::object(std::string_view kind, std::string_view label,
                                           const void* address) {
  if (recorder_ == nullptr) return *this;
  call_.arguments.push_back(std::string(kind) + "(" + std::string(label) + ")");
  // A later object call replaces the address, but both argument texts stay in the list.
  call_.object = address;
  return *this;
}

EntryCallBuilder& EntryCallBuilder::record(const void* address) {
  if (recorder_ == nullptr) return *this;
  call_.arguments.push_back("record");
  call_.record = address;
  return *this;
}

void EntryCallBuilder::send() const {
  if (recorder_ != nullptr) recorder_->record(call_);
}

CallRecorder* setCallRecorder(CallRecorder* recorder) { return installed.exchange(recorder); }

void CallLog::record(const EntryCall& call) {
  std::lock_guard lock(mutex_);
  calls_.push_back(call);
}

std::vector<EntryCall> CallLog::calls() const {
  std::lock_guard lock(mutex_);
  return calls_;
}

std::vector<std::string> CallLog::texts() const {
  std::vector<std::string> texts;
  // calls() copies the list under the lock, so text() runs without holding the mutex.
  for (const EntryCall& call : calls()) texts.push_back(call.text());
  return texts;
}

}  // namespace upkeep
