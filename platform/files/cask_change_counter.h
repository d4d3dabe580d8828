// The change counter in a data file's header, through which a look at whether the file changed
// needs no lock: every commit in rollback-journal mode moves it on.
#pragma once

#include <cstdint>
#include <optional>

namespace files {

// The change counter in the header of the data file open as `fd`, read with one read call, so
// that a commit of any process shows at once and a file cut short from outside (emptied by
// `truncate` or by a copy written over it) reads as none instead of faulting the process. None
// as well when the file is not in rollback-journal mode (commits then leave the counter as it
// is) or cannot be read.
std::optional<std::uint32_t> readChangeCounter(int fd);

// The change counter of a database header, from its bytes 18 to 27 (`bytes` points at byte
// 18): none unless bytes 18 and 19 show rollback-journal mode.
std::optional<std::uint32_t> rollbackChangeCounter(const unsigned char* bytes);

}  // namespace files
