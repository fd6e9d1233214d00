// Names of temporary files that a SIGTERM ending the process removes: the
// process dies as SIGTERM's default action would have it, without leaving the
// temporaries of the writes it was in the middle of. The handler is installed
// with each name, and only where the process has none of its own (SIGTERM's
// action is the default one).
#ifndef PLAT_KERNEL_PENDING_REMOVAL_H_
#define PLAT_KERNEL_PENDING_REMOVAL_H_

#include <string>

namespace plat::internal {

// `path` is removed if SIGTERM ends the process before it is disarmed. The
// slot to disarm with, or -1 when the name is too long or the table is full
// (such a name is left to the sweep of leftover temporaries).
[[nodiscard]] int ArmRemovalOnTerm(const std::string& path);
// Forgets the name of `slot` (-1 does nothing).
void DisarmRemovalOnTerm(int slot);

}  // namespace plat::internal

#endif  // PLAT_KERNEL_PENDING_REMOVAL_H_
