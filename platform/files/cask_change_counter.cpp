/*
 * Reads SQLite's change counter straight from the header with one pread, answering none on a short
 * read or outside rollback-journal mode.
 */
#include "platform/files/cask_change_counter.h"

#include <unistd.h>

namespace files {

std::optional<std::uint32_t> readChangeCounter(int fd) {
  unsigned char bytes[10];  // bytes 18 to 27 of the header
  if (fd < 0 || pread(fd, bytes, sizeof bytes, 18) != static_cast<ssize_t>(sizeof bytes))
    return std::nullopt;
  return rollbackChangeCounter(bytes);
}

std::optional<std::uint32_t> rollbackChangeCounter(const unsigned char* bytes) {
  if (bytes[0] != 1 || bytes[1] != 1) return std::nullopt;
  // Header byte 24 onward, big-endian: bytes 0A 00 00 03 give 0x0A000003.
  return std::uint32_t{bytes[6]} << 24 | std::uint32_t{bytes[7]} << 16 |
         std::uint32_t{bytes[8]} << 8 | std::uint32_t{bytes[9]};
}

}  // namespace files
