/*
 * Wraps the system's fdatasync and renameat2 so that a hook a test sets runs once at the next
 * call, then forwards to the real function. Each hook lives in a function-local static, built on
 * first use whatever order static setup runs in.
 */
#include "tests/files/creation_pauses.h"

#include <dlfcn.h>
#include <stdio.h>
#include <unistd.h>

#include <utility>

namespace files::test {
namespace {

std::function<void()>& diskWaitHook() {
  static std::function<void()> hook;
  return hook;
}

std::function<void()>& placingHook() {
  static std::function<void()> hook;
  return hook;
}

// Takes the hook out before running it, so that it runs once and may set another.
void runOnce(std::function<void()>& slot) {
  if (!slot) return;
  const std::function<void()> hook = std::exchange(slot, nullptr);
  hook();
}

template <class Function>
Function next(const char* name) {
  // RTLD_NEXT finds the next definition after this program in load order, which is the system's
  // own rather than these wrappers.
  return reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));
}

}  // namespace

void atNextDiskWait(std::function<void()> hook) { diskWaitHook() = std::move(hook); }

void atNextPlacing(std::function<void()> hook) { placingHook() = std::move(hook); }

}  // namespace files::test

extern "C" int fdatasync(int fd) {
  files::test::runOnce(files::test::diskWaitHook());
  // Looked up once, on the first call, and only after the hook has run.
  static const auto system = files::test::next<int (*)(int)>("fdatasync");
  return system(fd);
}

extern "C" int renameat2(int fromFolder, const char* from, int toFolder, const char* to,
                         unsigned int flags) noexcept {
  files::test::runOnce(files::test::placingHook());
  static const auto system =
      files::test::next<int (*)(int, const char*, int, const char*, unsigned int)>("renameat2");
  return system(fromFolder, from, toFolder, to, flags);
}
