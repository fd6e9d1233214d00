// Test-only switches of the kernel: make the Nth write, a flush or the
// rename of an atomic replacement fail, so tests can show that a failed write
// keeps the earlier file without filling a disk; make the next global-memory
// allocation fail, as an exhausted heap would; end a wait for a file's lock at
// once; and stop a writer at a chosen step, for a test to kill it there. They
// live in the test harness; the shipped library holds only the hook they turn.
#ifndef PLAT_FAULT_INJECTION_H_
#define PLAT_FAULT_INJECTION_H_

namespace plat::testing {

// The Nth write from now (1 = the next) fails with ENOSPC; 0 switches it off.
void FailNthWrite(int n);
// Every flush fails with EIO while on.
void FailFlush(bool on);
// The Nth flush from now (1 = the next) fails with EIO; 0 switches it off.
void FailNthFlush(int n);
// Every rename of an atomic replacement fails with EIO while on.
void FailRename(bool on);
// The next GlobalAlloc (of any module in the process) returns 0 with ENOMEM;
// the switch turns itself off after that one failure.
void FailNextGlobalAlloc();
// Every staged file's final naming fails with EIO while on.
void FailLink(bool on);
// While on, the file system is taken to lack a rename that refuses to
// replace, so staged files take their names by a hard link.
void FailRenameNoReplace(bool on);
// While on, a wait for a file's lock held elsewhere gives up at once, as it
// does when its bound passes.
void FailLockWait(bool on);
// While on, the file system is taken to lack files made without a name
// (O_TMPFILE), so temporaries are made under their names at once.
void FailUnnamedFiles(bool on);

// The steps of a writer that a test can stop it at; kLockWait is each time
// a wait finds a file's lock still held elsewhere.
enum class Step { kWrite = 1, kFlush = 2, kRename = 3, kLink = 5, kLockWait = 6 };
// At the Nth step of that kind from now (1 = the next), `action` runs before
// the step is taken, which then goes on; n = 0 switches it off. A child
// process's action tells its parent and waits there to be killed.
void AtNthStep(Step step, int n, void (*action)());

// Switches every fault off.
void ResetFaults();

}  // namespace plat::testing

#endif  // PLAT_FAULT_INJECTION_H_
