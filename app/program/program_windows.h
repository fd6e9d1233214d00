// The application's part of the start: its title and the three windows,
// made in their order (main, information, preview); the first is the main
// form, whose closing ends the program.
#ifndef APP_PROGRAM_PROGRAM_WINDOWS_H_
#define APP_PROGRAM_PROGRAM_WINDOWS_H_

namespace quorvel_k {

inline constexpr char kProgramTitle[] = "Quorvel! Tandry";

// Needs the class library, the components and the control modules started.
void CreateProgramWindows();

}  // namespace quorvel_k

#endif  // APP_PROGRAM_PROGRAM_WINDOWS_H_
