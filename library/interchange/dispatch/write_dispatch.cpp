// Write dispatch by file format; see write_dispatch.h. Every path that writes
// a file in the library ends here, so every one of them gets the atomic
// replacement: the file objects name the temporary, never the target.
#include "interchange/dispatch/write_dispatch.h"

#include <cerrno>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "core/codes.h"
#include "core/objects/composite_array.h"
#include "core/objects/object.h"
#include "core/objects/pair_list.h"
#include "core/objects/scoped_object.h"
#include "core/status.h"
#include "core/system/system.h"
#include "interchange/dispatch/codec_table.h"
#include "plat/atomic_file.h"

namespace {

// One file object per entry, each made from its entry with `list`, stored in
// a composite array made from `image` with `composite_shape`; `pages` owns them.
int MakePageFiles(IpiSystem* sys, IpiObject* image, const PairList& list, const PairList& composite_shape,
                  ScopedObject& composite, std::vector<ScopedObject>& pages) {
  const int32_t entries = image->fields.dimension[kDimX];
  if (entries < 1) return IpiRefuse(sys, kIpiInvalidInstance);
  composite = ScopedObject(sys, IpiCreateObject(sys, nullptr, &kCompositeIdArrayClass, image, composite_shape.data(),
                                                composite_shape.count()));
  if (!composite) return IpiGetLastError(sys);
  pages.reserve(static_cast<size_t>(entries));
  for (int32_t i = 0; i < entries; ++i) {
    IpiObject* entry = IpiGetCompositeElement(sys, image, i);
    if (entry == nullptr) return IpiGetLastError(sys);
    pages.emplace_back(sys, IpiCreateObject(sys, nullptr, entry->object_class, entry, list.data(), list.count()));
    if (!pages.back()) return IpiGetLastError(sys);
    IPI_RETURN_IF_ERROR(IpiPutCompositeElement(sys, pages.back().get(), composite.get(), i));
  }
  return kIpiNoError;
}

// Makes the file object(s) of `image` from `list` (which names where the
// bytes go) and calls the format's writer. The composite of a page list keeps
// its page ids in a global block (the array's words never go to the file)
// and is told only where the file goes, by `destination`.
int WriteThroughFileObjects(IpiSystem* sys, IpiObject* image, const FileFormatRow& row, const PairList& list,
                            std::initializer_list<IpiAttribute> destination) {
  ScopedObject file_object;
  std::vector<ScopedObject> pages;
  if (IpiIsCompositeArray(*image)) {
    PairList composite_shape(nullptr, 0);
    composite_shape.Add("repository", kRepositoryGlobalBlock);
    for (const IpiAttribute& pair : destination) composite_shape.Add(pair.name, pair.value);
    IPI_RETURN_IF_ERROR(MakePageFiles(sys, image, list, composite_shape, file_object, pages));
  } else {
    file_object = ScopedObject(sys, IpiCreateObject(sys, nullptr, image->object_class, image, list.data(),
                                                    list.count()));
    if (!file_object) return IpiGetLastError(sys);
  }
  return IpiCallWriter(sys, row, image, file_object.get());
}

}  // namespace

int IpiWriteImageFile(IpiSystem* sys, IpiObject* image, const char* file_name, int32_t format,
                      const IpiAttribute* pairs, int count) {
  IPI_RETURN_IF_ERROR(IpiRequireLive(sys, image));
  const FileFormatRow* row = IpiFindFileFormat(format);
  if (row == nullptr || !row->has_writer()) return IpiRefuse(sys, kIpiOutOfRange);

  plat::AtomicFile replacement;
  if (file_name == nullptr || plat::AtomicFile::Create(file_name, replacement) != plat::OpenStatus::kOk) {
    return IpiRefuse(sys, kIpiFileOpenFailure);
  }
  const char* temp_path = replacement.temp_path().c_str();
  PairList list(pairs, count, {"repository", "fileName", "fileFormat"});
  list.Add("repository", kRepositoryFile);
  list.Add("fileName", reinterpret_cast<intptr_t>(temp_path));
  list.Add("fileFormat", format);
  // An uncommitted replacement removes its temporary when it goes out of scope.
  IPI_RETURN_IF_ERROR(WriteThroughFileObjects(
      sys, image, *row, list, {{"fileName", reinterpret_cast<intptr_t>(temp_path)}, {"fileFormat", format}}));
  if (!replacement.Commit()) return IpiRefuse(sys, kIpiSystemFailure);
  return kIpiNoError;
}

int IpiWriteImageMemory(IpiSystem* sys, IpiObject* image, int32_t format, const IpiAttribute* pairs, int count,
                        uint8_t* memory, uint64_t capacity_bytes) {
  IPI_RETURN_IF_ERROR(IpiRequireLive(sys, image));
  const FileFormatRow* row = IpiFindFileFormat(format);
  if (row == nullptr || !row->has_writer()) return IpiRefuse(sys, kIpiOutOfRange);
  if (memory == nullptr || capacity_bytes == 0 || capacity_bytes > static_cast<uint64_t>(INTPTR_MAX)) {
    return IpiRefuse(sys, kIpiOutOfRange);
  }
  PairList list(pairs, count, {"repository", "applicationAddressSpace", "size", "fileName", "fileFormat"});
  list.Add("repository", kRepositoryCallerMemory);
  list.Add("applicationAddressSpace", reinterpret_cast<intptr_t>(memory));
  list.Add("size", static_cast<intptr_t>(capacity_bytes));
  list.Add("fileFormat", format);
  return WriteThroughFileObjects(sys, image, *row, list, {{"fileFormat", format}});
}
