// Program paths, the per-user folders and the two waits.
#include "zlk/paths.h"

#include <algorithm>

#include "plat/clock.h"
#include "plat/forms/forms.h"
#include "plat/forms/sysutils.h"
#include "plat/modules.h"
#include "plat/system.h"

namespace zlk {

namespace {

// Milliseconds of the process clock since `start_ms`.
uint64_t ElapsedSince(uint64_t start_ms) { return plat::GetTickCount64() - start_ms; }

}  // namespace

std::string ZLKProgramPath() {
  std::string path;
  plat::GetModuleFileName(nullptr, path);
  return path;
}

std::string ZLKAppPath() { return plat::IncludeTrailingPathDelimiter(plat::GetProgramFolder()); }

std::string ZLKAppIniName() { return "SOFTWARE\\" + ZLKExtractFileName(ZLKProgramPath()); }

std::string ZLKExtractFileName(const std::string& path) { return plat::ChangeFileExt(plat::ExtractFileName(path), ""); }

std::string ZLKCreatePathPrefix(TZLKPathPrefix prefix, bool with_slash) {
  std::string folder;
  switch (prefix) {
    case ppWindows: folder = ZLKWindowsDirectory(); break;
    case ppSystem: folder = ZLKSystemDirectory(); break;
    case ppProgram: folder = plat::GetProgramFolder(); break;
    case ppFixed: return {};
  }
  return with_slash ? plat::IncludeTrailingPathDelimiter(folder) : plat::ExcludeTrailingPathDelimiter(folder);
}

std::string ZLKSystemDirectory() {
  std::string folder;
  plat::GetSystemDirectory(folder);
  return folder;
}

std::string ZLKWindowsDirectory() {
  std::string folder;
  plat::GetWindowsDirectory(folder);
  return folder;
}

void ZLKDelay(uint32_t ms) {
  // Sleeping on the process clock rather than spinning on it: the same
  // wait without burning the processor.
  const uint64_t start_ms = plat::GetTickCount64();
  while (ElapsedSince(start_ms) < ms) plat::Sleep(static_cast<uint32_t>(ms - ElapsedSince(start_ms)));
}

void ZLKWait(uint32_t ms) {
  constexpr uint32_t kSliceMs = 10;  // how often messages are looked at
  const uint64_t start_ms = plat::GetTickCount64();
  for (;;) {
    if (plat::Application != nullptr) {
      plat::Application->ProcessMessages();
      if (plat::Application->Terminated()) return;
    }
    const uint64_t elapsed_ms = ElapsedSince(start_ms);
    if (elapsed_ms >= ms) return;
    plat::Sleep(static_cast<uint32_t>(std::min<uint64_t>(kSliceMs, ms - elapsed_ms)));
  }
}

}  // namespace zlk
