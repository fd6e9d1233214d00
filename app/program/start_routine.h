// The program's start routine: the display first, then the toolkit, the
// components and the two control modules, the application with its three
// windows and its message loop, and every shut-down in reverse.
#ifndef APP_PROGRAM_START_ROUTINE_H_
#define APP_PROGRAM_START_ROUTINE_H_

namespace quorvel_k {

// 0 when the program ran and ended; 1 when no display could be opened.
int RunProgram();

}  // namespace quorvel_k

#endif  // APP_PROGRAM_START_ROUTINE_H_
