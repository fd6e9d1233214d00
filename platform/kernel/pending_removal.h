// Names of temporary files that a SIGTERM ending the process removes: the
// process dies as SIGTERM's default action would have it, without leaving the
// temporaries of the writes it was in the middle of. The handler is installed
// with each name, and only where the process has none of its own (SIGTERM's
// action is the default one) and its environment does not hold
// PLAT_NO_TERM_HANDLER (read once, at the first name).
//
// A name is armed together with a descriptor of its file, and the handler
// removes the name only while it still names that file (the same inode): a
// name armed before its file is linked in, or one another process has taken
// meanwhile, is never removed by mistake.
#ifndef PLAT_KERNEL_PENDING_REMOVAL_H_
#define PLAT_KERNEL_PENDING_REMOVAL_H_

#include <string>

namespace plat::internal {

// The variable whose presence (any value but "" and "0") keeps the handler
// from ever being installed.
inline constexpr char kNoTermHandlerVariable[] = "PLAT_NO_TERM_HANDLER";

// `path` is removed if SIGTERM ends the process before it is disarmed, as
// long as it names the file open as `fd`. The slot to disarm with, or -1
// when the name is too long or the table is full (such a name is left to the
// sweep of leftover temporaries).
[[nodiscard]] int ArmRemovalOnTerm(const std::string& path, int fd);
// The armed name of `slot` is removed as well while it names the file open as
// `fd`: for a file about to be renamed over it.
void AlsoRemoveOnTerm(int slot, int fd);
// The armed name of `slot` now stands for the file open as `fd` alone.
void MoveRemovalOnTerm(int slot, int fd);
// Forgets the name of `slot` (-1 does nothing).
void DisarmRemovalOnTerm(int slot);

}  // namespace plat::internal

#endif  // PLAT_KERNEL_PENDING_REMOVAL_H_
