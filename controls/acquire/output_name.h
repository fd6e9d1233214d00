// Output file names of acquired pages: the host's pattern expanded, the
// unique fallback names, and the naming of a page written whole under a
// hidden name, which never replaces a file.
#ifndef CONTROLS_ACQUIRE_OUTPUT_NAME_H_
#define CONTROLS_ACQUIRE_OUTPUT_NAME_H_

#include <chrono>
#include <cstdint>
#include <set>
#include <string>

#include "plat/atomic_file.h"
#include "plat/clock.h"

namespace mirrask {

// The pattern with its tokens replaced, after `folder`; "" for an empty
// pattern. `number` is the value of the "number" token (initial number +
// page - 1, computed in 64 bits by the caller).
std::string ExpandFileNamePattern(const std::string& pattern, const std::string& folder, const char* ext,
                                  int64_t number, const plat::SYSTEMTIME& now);
// The first of the 416 names "<folder><a-z><hex digit><month><day><page>.<ext>"
// that no file has, then tick-count names; never a name that exists.
std::string MakeUniqueFileName(const std::string& folder, const char* ext, int32_t page, const plat::SYSTEMTIME& now);
// The expanded pattern, or a unique name when it expands to nothing more
// than the folder. Reads the local time once.
std::string MakeOutputFileName(const std::string& pattern, const std::string& folder, short media_format,
                               int32_t page, int32_t initial_number);

// Whether pages can be written under the host's pattern, checked on the
// expansion for page 1 before the first page is fed: 0 when they can;
// qrvErrInvalidParam (1001) for a name that would leave the save folder (an
// expansion that begins with "/" or holds a ".." component), ends in "/",
// has a component longer than the file system takes or a path longer than
// the system takes; qrvErrPathNotFound (2112) when a subfolder the pattern
// names is missing or takes no file. `folder` is the run's save folder ("" or
// ending in "/").
short CheckFileNamePattern(const std::string& pattern, const std::string& folder, short media_format,
                           int32_t initial_number);
// The string checks of CheckFileNamePattern for one page's full name
// (`folder` + the expansion), without touching the disk: 0 or 1001. A file
// name that begins as the hidden temporaries of a write ("<kStagedPagePrefix>"
// or the atomic writer's ".~ipi") is refused with 1001 as well.
short CheckOutputNameShape(const std::string& folder, const std::string& name);

// True when a directory entry of this name exists (a dangling symbolic link
// counts).
bool NameExists(const std::string& path);

// The hidden name a page is written under before it takes its own:
// "<kStagedPagePrefix><process id>-XXXXXXCC" in the folder of its name (see
// plat::StagedFile).
inline constexpr char kStagedPagePrefix[] = ".~Qrv";

// Makes that hidden file, empty, for the page to be named `name`; as
// plat::StagedFile::Create.
[[nodiscard]] plat::OpenStatus StageOutputPage(const std::string& name, plat::StagedFile& out);

// Gives the page written whole under `staged` its name, in one step that
// fails when the name exists, so that no file is ever replaced: `wanted`
// when it is free and not in `written`, else "<stem>_2<.ext>" ..
// "<stem>_9999<.ext>", else a unique fallback name. The name given, or ""
// when no name could be given (the page stays staged), errno then telling
// why: ENAMETOOLONG when `wanted` is taken and its variants would be longer
// than a name may be.
std::string CommitOutputName(plat::StagedFile& staged, const std::string& wanted,
                             const std::set<std::string>& written, const char* ext, int32_t page);

// Removes the hidden temporaries that page writes of an earlier run, killed
// midway, left where this run writes its pages (the save folder and the
// subfolder the pattern names for page 1): those that carry a temporary's
// mark and were left untouched before `run_start` and for an hour, and that
// no writer holds locked (plat::RemoveLeftoverTemporaries).
void RemoveLeftoverPageFiles(const std::string& pattern, const std::string& folder, short media_format,
                             int32_t initial_number, std::chrono::system_clock::time_point run_start);

}  // namespace mirrask

#endif  // CONTROLS_ACQUIRE_OUTPUT_NAME_H_
