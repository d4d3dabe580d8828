// A full disk, a file-size limit or a failing disk under the database engine, for tests: the
// writes of the engine's files fail with a chosen errno, through the system-call table its
// operating-system layer lets a program replace. Other writes of the process are not touched.
#pragma once

namespace upkeep::testing {

class FailingWrites {
 public:
  // Puts the failing writes in place, failing nothing yet.
  FailingWrites();
  // Puts the system's writes back.
  ~FailingWrites();
  FailingWrites(const FailingWrites&) = delete;
  FailingWrites& operator=(const FailingWrites&) = delete;

  // From now on every write fails with `osError`; 0 lets them through again.
  void failWith(int osError);
};

}  // namespace upkeep::testing
