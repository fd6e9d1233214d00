// Where the toolkit's files live, and waiting. The "Windows" and "system"
// folders are both the suite's per-user folder; paths use "/" only (a
// backslash appears only inside registry key paths).
#ifndef ZLK_PATHS_H_
#define ZLK_PATHS_H_

#include <cstdint>
#include <string>

namespace zlk {

// The folder a toolkit file (log, settings) lives in.
enum class TZLKPathPrefix { ppWindows, ppSystem, ppProgram, ppFixed };
using enum TZLKPathPrefix;

// The program file's full path.
std::string ZLKProgramPath();
// The program's folder with a trailing "/".
std::string ZLKAppPath();
// "SOFTWARE\" followed by the program's file name without extension: a registry key path.
std::string ZLKAppIniName();
// The file name of `path` without folder and extension.
std::string ZLKExtractFileName(const std::string& path);
// The folder `prefix` names, with or without a trailing "/"; ppFixed gives "".
std::string ZLKCreatePathPrefix(TZLKPathPrefix prefix, bool with_slash);
std::string ZLKSystemDirectory();
std::string ZLKWindowsDirectory();

// Returns once `ms` milliseconds of the process clock have passed.
void ZLKDelay(uint32_t ms);
// The same while handling the application's messages; returns early when
// the application is terminated.
void ZLKWait(uint32_t ms);

}  // namespace zlk

#endif  // ZLK_PATHS_H_
