// Points inside a creation of a data file where a test can step in: the test program wraps the
// system's fdatasync and renameat2, and runs a hook set here at the next call of either. A
// creation waits for the disk first while its temporary file carries the creation's mark, and
// renames the finished file into place last.
#pragma once

#include <functional>

namespace files::test {

// Runs `hook` once, in this process, at the next fdatasync: in a creation, the wait for the
// disk of its marked temporary file.
void atNextDiskWait(std::function<void()> hook);

// Runs `hook` once, in this process, at the next renameat2: in a creation, after the existence
// check and just before the finished file takes its name.
void atNextPlacing(std::function<void()> hook);

}  // namespace files::test
