#include "tests/upkeep/failing_writes.h"

#include <sqlite3.h>
#include <sys/types.h>

#include <cerrno>
#include <cstddef>

namespace upkeep::testing {
namespace {

using WriteCall = ssize_t (*)(int, const void*, size_t);
using PwriteCall = ssize_t (*)(int, const void*, size_t, off_t);

int failing = 0;
WriteCall systemWrite = nullptr;
PwriteCall systemPwrite = nullptr;

ssize_t failingWrite(int fd, const void* data, size_t size) {
  if (failing != 0) return errno = failing, -1;
  return systemWrite(fd, data, size);
}

ssize_t failingPwrite(int fd, const void* data, size_t size, off_t offset) {
  if (failing != 0) return errno = failing, -1;
  return systemPwrite(fd, data, size, offset);
}

sqlite3_vfs* engineVfs() { return sqlite3_vfs_find(nullptr); }

}  // namespace

FailingWrites::FailingWrites() {
  sqlite3_vfs* vfs = engineVfs();
  systemWrite = reinterpret_cast<WriteCall>(vfs->xGetSystemCall(vfs, "write"));
  systemPwrite = reinterpret_cast<PwriteCall>(vfs->xGetSystemCall(vfs, "pwrite64"));
  vfs->xSetSystemCall(vfs, "write", reinterpret_cast<sqlite3_syscall_ptr>(&failingWrite));
  vfs->xSetSystemCall(vfs, "pwrite64", reinterpret_cast<sqlite3_syscall_ptr>(&failingPwrite));
}

FailingWrites::~FailingWrites() {
  failing = 0;
  sqlite3_vfs* vfs = engineVfs();
  vfs->xSetSystemCall(vfs, "write", nullptr);
  vfs->xSetSystemCall(vfs, "pwrite64", nullptr);
}

void FailingWrites::failWith(int osError) { failing = osError; }

}  // namespace upkeep::testing
