// Lazy loading of a bitmap item: while its bitmap is empty, the container's
// Source says where it comes from (a list file, the program's resources, a
// file per identifier or a module's resources). Not while designing or
// loading, and once per request.
#include <string>

#include "plat/forms/exceptions.h"
#include "plat/forms/sysutils.h"
#include "plat/modules.h"
#include "zlk/containers.h"
#include "zlk/list_file_items.h"
#include "zlk/paths.h"

namespace zlk {
namespace {

constexpr size_t kPathNameChars = 3;  // characters of the file name that lead a per-identifier file

// The folder a source's files are in: FileName's own for ppFixed, else the
// prefix's; with a trailing "/" (empty for a bare name).
std::string SourceFolder(const TZLKCustomContainer& container) {
  if (container.Prefix() == ppFixed) return plat::ExtractFilePath(container.FileName());
  return ZLKCreatePathPrefix(container.Prefix(), true);
}

// "<folder><first three characters of the bare name><ident>.bmp".
std::string PerIdentPath(const TZLKCustomContainer& container, uint16_t ident) {
  const std::string bare = ZLKExtractFileName(container.FileName());
  return SourceFolder(container) + bare.substr(0, kPathNameChars) + std::to_string(ident) + ".bmp";
}

std::string ModulePath(const TZLKCustomContainer& container) {
  const TZLKPathPrefix prefix = container.Prefix();
  if (prefix == ppWindows || prefix == ppSystem) return container.FileName();
  return SourceFolder(container) + plat::ExtractFileName(container.FileName());
}

struct LoadedModule {
  plat::HMODULE module;
  ~LoadedModule() {
    if (module != nullptr) plat::FreeLibrary(module);
  }
};

}  // namespace

plat::TBitmap* TZLKBitmapListItem::GetBitmap() {
  TZLKCustomContainer* container = Container();
  if (!bitmap_->Empty() || container == nullptr || container->Source() == sdComponent || is_loading_source_) {
    return bitmap_.get();
  }
  const plat::TComponentState state = container->ComponentState();
  if (state.Contains(plat::csDesigning) || state.Contains(plat::csLoading)) return bitmap_.get();
  is_loading_source_ = true;
  BeginUpdate();
  try {
    LoadFromSource();
  } catch (...) {
    is_loading_source_ = false;
    EndUpdate(false);
    throw;
  }
  is_loading_source_ = false;
  EndUpdate(true);
  return bitmap_.get();
}

void TZLKBitmapListItem::LoadFromSource() {
  const TZLKCustomContainer& container = *Container();
  switch (container.Source()) {
    case sdComponent: break;
    case sdFile:
      ZLKBMLGetItem(SourceFolder(container) + plat::ExtractFileName(container.FileName()), Ident(), bitmap_.get());
      break;
    case sdAppResource: bitmap_->LoadFromResourceID(plat::GetModuleHandle(nullptr), Ident()); break;
    case sdPath: bitmap_->LoadFromFile(PerIdentPath(container, Ident())); break;
    case sdLibResource: {
      const std::string path = ModulePath(container);
      LoadedModule library{plat::LoadLibrary(path.c_str())};
      if (library.module == nullptr) {
        throw plat::EFOpenError(plat::Format(plat::LoadStr(plat::SFOpenError), {path}));
      }
      bitmap_->LoadFromResourceID(library.module, Ident());
      break;
    }
  }
}

}  // namespace zlk
