// TIFF page control: appends, inserts, replaces or deletes pages of a TIFF
// file. An append goes in place, behind the end of the file (tiff_append.h),
// so that a batch of pages writes each page once. Insert, replace and delete
// (and an append to a file whose chain is not plain) rebuild the file as a
// whole. Its pages are read as stored: plain
// pages and coded pages of one strip keep their bytes (LZW included, which
// the library cannot code), coded pages of several strips are decoded and
// coded again with their own compression into one strip. New pages are made
// by the file-writing steps. The new page list is written in one atomic
// replacement, so a failure at any step leaves the earlier file byte for
// byte and no temporary file behind.
//
// Every control holds the file locked from its first read to its last write,
// so two writers of one file (two processes, two callers) take turns; a file
// that does not exist yet is made under a lock of its folder.
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>
#include <span>
#include <vector>

#include "Pelrith.h"
#include "api/frame/call_frame.h"
#include "api/page_control/tiff_append.h"
#include "api/write/write_steps.h"
#include "core/codes.h"
#include "core/objects/attributes.h"
#include "core/objects/composite_array.h"
#include "core/objects/scoped_object.h"
#include "core/status.h"
#include "core/streams/stream.h"
#include "core/system/system.h"
#include "interchange/common/byte_boundary.h"
#include "interchange/common/interchange_codes.h"
#include "interchange/dispatch/coder_dispatch.h"
#include "interchange/dispatch/read_dispatch.h"
#include "interchange/dispatch/write_dispatch.h"
#include "interchange/identify/image_count.h"
#include "interchange/tiff/tiff_tags.h"
#include "plat/files.h"
#include "plat/kept_blocks.h"
#include "plat/locked_file.h"

namespace {

// Files under this size are read from a copy in memory; existing pages are
// held in memory while their running total stays under it, in temporary
// files beyond.
constexpr uint64_t kMemoryBudgetBytes = 5242880;
constexpr intptr_t kByteBoundaryOn = 256;
// The new pages of one append, as a TIFF file: at most what the format holds.
constexpr uint64_t kMaxFragmentBytes = 0xFFFFFFFFu;
// Room for what a page adds to its data in a TIFF file: its directory, the
// values beside it and the rows' padding are far below it; a fragment that
// still does not fit is written again into twice the room.
constexpr uint64_t kPageOverheadBytes = 64 * 1024;
// A coded copy is made in memory of its plain size and half again (run
// length coding of narrow rows grows); one that needs more goes to a file.
constexpr uint64_t kCodedRoomDivisor = 2;
// A file made by one writer while another waited to make it is appended to
// by the second; names that keep changing hands end the call as busy.
constexpr int kMaxOpenAttempts = 8;

bool IsPageControl(int32_t control) {
  return control == kCmiPageAppend || control == kCmiPageInsert || control == kCmiPageReplace ||
         control == kCmiPageDelete;
}

// Where the reader finds the existing file: a copy in memory, or the file.
class ExistingFile {
 public:
  ExistingFile(const char* file_name, std::vector<uint8_t> copy) : file_name_(file_name), copy_(std::move(copy)) {
    if (!copy_.empty()) {
      pairs_.push_back({"applicationAddressSpace", reinterpret_cast<intptr_t>(copy_.data())});
      pairs_.push_back({"size", static_cast<intptr_t>(copy_.size())});
    }
  }

  // The file name of a reader pass (none when reading from memory) and its pairs.
  const char* name() const { return copy_.empty() ? file_name_ : nullptr; }
  const IpiAttribute* pairs() const { return pairs_.data(); }
  int pair_count() const { return static_cast<int>(pairs_.size()); }

  int64_t CountPages(IpiSystem* sys) const {
    if (copy_.empty()) return IpiCountFileImages(sys, file_name_, kFormatTiff);
    return IpiCountAddressSpaceImages(sys, copy_.data(), kFormatTiff, static_cast<int64_t>(copy_.size()));
  }

  // A reader's status as the file's: the copy is the whole file, so a
  // structure that runs past its end is a damaged file (22), as it is when
  // read where it lies, not a memory source too short (8).
  int FileStatus(int code) const { return !copy_.empty() && code == kIpiInsufficientSize ? kIpiSyntaxError : code; }

 private:
  const char* file_name_;
  std::vector<uint8_t> copy_;
  std::vector<IpiAttribute> pairs_;
};

int LastErrorOr(IpiSystem* sys, int fallback) {
  const int code = IpiGetLastError(sys);
  return code != 0 ? code : fallback;
}

// Memory that objects of the call keep their bytes in ("repository" 9): a
// kept block, given back after the call's context (and its objects) closed.
class ScratchBlock {
 public:
  explicit ScratchBlock(uint64_t bytes) : size_(bytes) {
    if (bytes <= SIZE_MAX) data_ = static_cast<uint8_t*>(plat::TakeKeptBlock(static_cast<size_t>(bytes), &capacity_));
  }
  ~ScratchBlock() {
    if (data_ != nullptr) plat::GiveKeptBlock(data_, capacity_);
  }
  ScratchBlock(const ScratchBlock&) = delete;
  ScratchBlock& operator=(const ScratchBlock&) = delete;

  uint8_t* data() const { return data_; }
  uint64_t size() const { return size_; }

 private:
  uint8_t* data_ = nullptr;
  size_t capacity_ = 0;
  uint64_t size_ = 0;
};
using ScratchBlocks = std::vector<std::unique_ptr<ScratchBlock>>;

// A new scratch block of `bytes` in `blocks`, or null when memory ran out.
uint8_t* AddScratch(ScratchBlocks* blocks, uint64_t bytes) {
  blocks->push_back(std::make_unique<ScratchBlock>(bytes));
  return blocks->back()->data();
}

// A coded copy of the plain TIFF page `page` with `compression`, in one
// strip: in memory from `scratch` when one is given and the coded data fit
// there, else in a temporary file (coded data may outgrow the plain size a
// block is made for); fax pages of 1 bit are coded at their true width when
// their rows were widened to whole bytes.
int EncodePage(IpiSystem* sys, IpiObject* page, int32_t compression, ScratchBlocks* scratch, IpiObject** out) {
  intptr_t width_px = page->fields.dimension[kDimX];
  const int32_t true_width_px = page->fields.width_byte_boundary;
  if (IpiSystemValue(sys, IpiSystemAttribute::kByteBoundary) != 0 && page->fields.data_precision == 1 &&
      true_width_px > 0 && true_width_px <= width_px) {
    width_px = true_width_px;
  }
  if (scratch != nullptr) {
    int64_t elements = 0;
    int64_t plain_bytes = 0;
    int32_t bits = 0;
    IPI_RETURN_IF_ERROR(IpiObjectDataSize(sys, *page, &elements, &plain_bytes, &bits));
    const uint64_t room = static_cast<uint64_t>(plain_bytes) + static_cast<uint64_t>(plain_bytes) / kCodedRoomDivisor +
                          kPageOverheadBytes;
    if (uint8_t* memory = AddScratch(scratch, room); memory != nullptr) {
      const IpiAttribute in_memory[] = {{"repository", kRepositoryCallerMemory},
                                        {"applicationAddressSpace", reinterpret_cast<intptr_t>(memory)},
                                        {"size", static_cast<intptr_t>(room)},
                                        {"compression", compression},
                                        {"xDimension", width_px}};
      ScopedObject coded(sys, IpiCreateObject(sys, nullptr, page->object_class, page, in_memory, 5));
      if (!coded) return LastErrorOr(sys, kIpiSyntaxError);
      const int status = IpiEncodeImageData(sys, page, coded.get());
      if (status != kIpiInsufficientSize) {
        if (status == kIpiNoError) *out = coded.release();
        return status;
      }
    }
  }
  const IpiAttribute shape[] = {
      {"repository", kRepositoryFile}, {"compression", compression}, {"xDimension", width_px}};
  *out = IpiCreateObject(sys, nullptr, page->object_class, page, shape, 3);
  if (*out == nullptr) return LastErrorOr(sys, kIpiSyntaxError);
  return IpiEncodeImageData(sys, page, *out);
}

// An existing page and, for a page coded in several strips, the object its
// coded bytes are read into and the page coded again in one strip. The
// objects belong to the call's context.
struct ExistingPage {
  IpiObject* page = nullptr;
  IpiObject* holder = nullptr;
  IpiObject* recoded = nullptr;

  IpiObject* stored() const { return recoded != nullptr ? recoded : page; }
};

// Reads every page of the file into `out`, ready to be written again.
int LoadExistingPages(IpiSystem* sys, const ExistingFile& file, int64_t page_count,
                      std::vector<ExistingPage>* out) {
  const IpiAttribute array_shape[] = {{"entries", static_cast<intptr_t>(page_count)}};
  IpiObject* array = IpiCreateObject(sys, nullptr, &kCompositeIdArrayClass, nullptr, array_shape, 1);
  if (array == nullptr) return LastErrorOr(sys, kIpiSyntaxError);
  for (int64_t i = 0; i < page_count; ++i) {
    IpiObject* table = IpiCreateObject(sys, nullptr, &kLookupTableClass, nullptr, nullptr, 0);
    if (table == nullptr) return LastErrorOr(sys, kIpiSyntaxError);
    const IpiAttribute page_shape[] = {{"lut", static_cast<intptr_t>(IpiObjectId(table))}};
    IpiObject* page = IpiCreateObject(sys, nullptr, &kGenericImageClass, nullptr, page_shape, 1);
    if (page == nullptr) return LastErrorOr(sys, kIpiSyntaxError);
    IPI_RETURN_IF_ERROR(IpiPutCompositeElement(sys, page, array, i));
  }
  IPI_RETURN_IF_ERROR(
      IpiReadImageFile(sys, file.name(), array, kFormatTiff, kReadModeHeader, file.pairs(), file.pair_count()));
  // The directory chain must still hold every page that was counted.
  if (array->fields.dimension[kDimX] != page_count) return IpiRefuse(sys, kIpiSyntaxError);

  // The data pass fills plain pages and pages of one coded strip directly,
  // and the holders of pages coded in several strips.
  const IpiAttribute working_shape[] = {{"repository", kRepositoryGlobalBlock}};
  ScopedObject working(sys, IpiCreateObject(sys, nullptr, &kCompositeIdArrayClass, array, working_shape, 1));
  if (!working) return LastErrorOr(sys, kIpiSyntaxError);
  out->resize(static_cast<size_t>(page_count));
  uint64_t running_total = 0;
  for (int64_t i = 0; i < page_count; ++i) {
    ExistingPage& existing = (*out)[static_cast<size_t>(i)];
    IpiObject* page = IpiGetCompositeElement(sys, array, i);
    if (page == nullptr) return LastErrorOr(sys, kIpiInvalidInstance);
    existing.page = page;
    if (IpiInquireAttribute(sys, page, "photometricInterpretation") == kPhotometricCodeSeparated) {
      return IpiRefuse(sys, kIpiSyntaxError);
    }
    const int32_t compression = page->fields.compression;
    int64_t elements = 0;
    int64_t plain_bytes = 0;
    int32_t bits = 0;
    IPI_RETURN_IF_ERROR(IpiObjectDataSize(sys, *page, &elements, &plain_bytes, &bits));
    const bool is_coded = compression != kCompressionNone;
    const int64_t bytes = is_coded ? page->fields.size : plain_bytes;
    running_total += static_cast<uint64_t>(bytes > 0 ? bytes : 0);
    // A block holds no more than the page's plain size: coded data that
    // would not fit goes to a temporary file.
    const bool fits_block = !is_coded || bytes < plain_bytes;
    const int32_t repository =
        running_total <= kMemoryBudgetBytes && fits_block ? kRepositoryGlobalBlock : kRepositoryFile;
    IPI_RETURN_IF_ERROR(IpiSetAttribute(sys, page, "repository", repository));
    IpiObject* slot = page;
    if (is_coded && IpiInquireAttribute(sys, page, "stripsPerImage") > 1) {
      // Strips of a coded page cannot simply be joined: the page is decoded
      // and coded again, which needs both coders.
      if (!IpiHasDecoder(compression) || !IpiHasEncoder(compression)) {
        return IpiRefuse(sys, kIpiNonPermissibleOption);
      }
      const IpiAttribute holder_shape[] = {{"repository", repository}};
      existing.holder = IpiCreateObject(sys, nullptr, page->object_class, page, holder_shape, 1);
      if (existing.holder == nullptr) return LastErrorOr(sys, kIpiSyntaxError);
      slot = existing.holder;
    }
    IPI_RETURN_IF_ERROR(IpiPutCompositeElement(sys, slot, working.get(), i));
  }
  IPI_RETURN_IF_ERROR(IpiReadImageFile(sys, file.name(), working.get(), kFormatTiff, kReadModeData, file.pairs(),
                                       file.pair_count()));

  for (ExistingPage& existing : *out) {
    if (existing.holder == nullptr) continue;
    IpiObject* page = existing.page;
    const int32_t compression = page->fields.compression;
    const IpiAttribute plain[] = {{"compression", kCompressionNone},
                                  {"dataPrecision", page->fields.data_precision}};
    IPI_RETURN_IF_ERROR(IpiSetAttributes(sys, page, plain, 2));
    IPI_RETURN_IF_ERROR(IpiWidenToByteBoundary(sys, page));
    IPI_RETURN_IF_ERROR(IpiDecodeImageData(sys, existing.holder, page));
    IPI_RETURN_IF_ERROR(IpiDeleteObject(sys, existing.holder));
    existing.holder = nullptr;
    // One-dimensional and two-dimensional fax pages are coded again without
    // byte-aligned end-of-line codes.
    if (compression == kCompressionCcittHuffman || compression == kCompressionCcittMr) {
      IPI_RETURN_IF_ERROR(IpiSetAttribute(sys, page, "eolState", 0));
    }
    IPI_RETURN_IF_ERROR(EncodePage(sys, page, compression, nullptr, &existing.recoded));
  }
  return kIpiNoError;
}

// Makes the caller's bitmaps into TIFF pages: photometric interpretation,
// fax inversion, the page options, then the coding the options ask for
// (coded in memory from `scratch` when one is given).
int PrepareNewPages(IpiSystem* sys, IpiObject* pages, const CmiWriteSettings& settings, ScratchBlocks* scratch,
                    std::vector<IpiObject*>* out) {
  const int32_t compression = CmiInternalCompression(settings.compression);
  IPI_RETURN_IF_ERROR(PrepareTiffPages(sys, pages, compression, settings.k, settings.predictor));
  // The file-level options of a write become attributes of each new page,
  // since the existing pages keep their own.
  const CmiFormatPairs list(settings);
  std::vector<IpiAttribute> page_options;
  for (int i = 0; i < list.count(); ++i) {
    const IpiAttribute& pair = list.data()[i];
    const bool is_coding = std::strcmp(pair.name, "compression") == 0 || std::strcmp(pair.name, "predictor") == 0 ||
                           std::strcmp(pair.name, "k") == 0;
    if (!is_coding) page_options.push_back(pair);
  }
  for (int32_t i = 0; i < pages->fields.dimension[kDimX]; ++i) {
    IpiObject* page = IpiGetCompositeElement(sys, pages, i);
    if (page == nullptr) return LastErrorOr(sys, kIpiInvalidInstance);
    IPI_RETURN_IF_ERROR(IpiSetAttributes(sys, page, page_options.data(), static_cast<int>(page_options.size())));
    if (compression != kCompressionNone) {
      IPI_RETURN_IF_ERROR(EncodePage(sys, page, compression, scratch, &page));
    }
    out->push_back(page);
  }
  return kIpiNoError;
}

// The page list after the control: existing pages in order with the new
// pages appended, inserted before `page`, in place of the pages from `page`
// on, or the pages from `page` on left out.
std::vector<IpiObject*> AssemblePages(int32_t control, int32_t page, int32_t count,
                                      const std::vector<ExistingPage>& existing,
                                      const std::vector<IpiObject*>& added) {
  std::vector<IpiObject*> result;
  const auto pages = static_cast<int64_t>(existing.size());
  for (int64_t i = 0; i <= pages; ++i) {
    if (i == page && control == kCmiPageInsert) result.insert(result.end(), added.begin(), added.end());
    if (i == page && control == kCmiPageReplace) result.insert(result.end(), added.begin(), added.end());
    if (i == pages) break;
    const bool in_range = i >= page && i < int64_t{page} + count;
    if (in_range && (control == kCmiPageReplace || control == kCmiPageDelete)) continue;
    result.push_back(existing[static_cast<size_t>(i)].stored());
  }
  if (control == kCmiPageAppend) result.insert(result.end(), added.begin(), added.end());
  return result;
}

// The existing file's bytes when it is small enough to keep in memory (else
// `copy` stays empty and the file is read where it lies): 0, or the status
// of the call: 26 for no such file, 25 for one that cannot be opened, -1 when
// its size or bytes cannot be read.
int CopyExistingFile(const char* file_name, std::vector<uint8_t>* copy) {
  switch (plat::ReadWholeFile(file_name, kMemoryBudgetBytes - 1, *copy)) {
    case plat::ReadStatus::kOk:
    case plat::ReadStatus::kTooLarge: return kIpiNoError;
    case plat::ReadStatus::kNotFound: return kIpiFileNotFound;
    case plat::ReadStatus::kCannotOpen:
    case plat::ReadStatus::kNotRegular: return kIpiFileOpenFailure;
    case plat::ReadStatus::kReadFailed: break;
  }
  return kCmiStatusSystemFailure;
}

// The room the page `page` takes in a TIFF file of its own: its stored bytes
// (coded, or plain rows padded to whole bytes) and a directory's worth.
uint64_t PageRoom(IpiSystem* sys, const IpiObject& page) {
  uint64_t data_bytes = 0;
  if (page.fields.compression != kCompressionNone) {
    data_bytes = page.fields.size > 0 ? static_cast<uint64_t>(page.fields.size) : 0;
  } else {
    int64_t elements = 0;
    int64_t plain_bytes = 0;
    int32_t bits = 0;
    if (IpiObjectDataSize(sys, page, &elements, &plain_bytes, &bits) == kIpiNoError) {
      const auto rows = static_cast<uint64_t>(page.fields.dimension[kDimY]) *
                        static_cast<uint64_t>(std::max<int32_t>(page.fields.dimension[kDimB], 1));
      data_bytes = static_cast<uint64_t>(plain_bytes) + rows;
    }
  }
  return data_bytes + kPageOverheadBytes;
}

// The pages of `list` as a TIFF file of their own, written into a scratch
// block; `*fragment` is the block (the file and unused bytes after it).
int WriteFragment(IpiSystem* sys, IpiObject* list, const std::vector<IpiObject*>& pages, ScratchBlocks* scratch,
                  std::span<uint8_t>* fragment) {
  uint64_t room = kTiffHeaderBytes;
  for (const IpiObject* page : pages) room += PageRoom(sys, *page);
  for (;;) {
    room = std::min(room, kMaxFragmentBytes);
    uint8_t* memory = AddScratch(scratch, room);
    if (memory == nullptr) {
      errno = ENOMEM;
      return IpiRefuse(sys, kIpiSystemFailure);
    }
    const int status = IpiWriteImageMemory(sys, list, kFormatTiff, nullptr, 0, memory, room);
    if (status == kIpiNoError) {
      *fragment = std::span<uint8_t>(memory, static_cast<size_t>(room));
      return kIpiNoError;
    }
    // The writer plans the whole file and refuses room too small before it
    // writes a byte: it is given twice the room.
    scratch->pop_back();
    if (status != kIpiInsufficientSize || room == kMaxFragmentBytes) return status;
    room *= 2;
  }
}

// Appends the bitmaps to the TIFF `file` in place: the new pages, prepared as
// for any write, are written as a TIFF file of their own (in the file's byte
// order) into memory and moved behind the end of `file`.
int32_t AppendInPlace(CmiCall& call, plat::File& file, TiffChain chain, const HGLOBAL* images, int32_t count,
                      const CmiWriteSettings& settings) {
  // Outlives the objects that keep their bytes here: they close with the context.
  ScratchBlocks scratch;
  IpiObject* new_pages = BuildPages(call, images, count, settings);
  if (new_pages == nullptr) return call.Close();
  IpiSystem* sys = call.sys();
  const int32_t compression = CmiInternalCompression(settings.compression);
  if (compression != kCompressionNone && !IpiHasEncoder(compression)) {
    call.Fail(kIpiNonPermissibleOption);
    return call.Close();
  }
  std::vector<IpiObject*> added;
  if (!call.Ok(PrepareNewPages(sys, new_pages, settings, &scratch, &added))) return call.Close();
  IpiObject* list = call.CreateObject(nullptr, &kCompositeIdArrayClass, nullptr,
                                      {{"entries", static_cast<intptr_t>(added.size())}});
  if (list == nullptr) return call.Close();
  const intptr_t byte_order = chain.byte_order == ByteOrder::kBigEndian ? kOrderMsbFirst : kOrderLsbFirst;
  for (size_t i = 0; i < added.size(); ++i) {
    if (!call.Ok(IpiSetAttribute(sys, added[i], "byteOrder", byte_order)) ||
        !call.Ok(IpiPutCompositeElement(sys, added[i], list, static_cast<int64_t>(i)))) {
      return call.Close();
    }
  }
  std::span<uint8_t> fragment;
  if (!call.Ok(WriteFragment(sys, list, added, &scratch, &fragment))) return call.Close();
  (void)call.Ok(AppendTiffPages(file, std::move(chain), fragment));
  return call.Close();
}

// The file of a call, opened and locked for the whole call: 0, or 26 when
// there is none; else the call's status: 25 when its lock stayed with another
// writer past the bound (errno EWOULDBLOCK) or it cannot be opened. A file
// that can only be read is locked for reading (`*is_writable` false): it is
// rewritten, never appended to in place.
int LockExistingFile(const char* file_name, plat::File* file, bool* is_writable) {
  *is_writable = true;
  plat::LockStatus status = plat::OpenLockedFile(file_name, plat::FileMode::kReadWriteExisting, *file);
  if (status == plat::LockStatus::kFailed && (errno == EACCES || errno == EPERM || errno == EROFS)) {
    *is_writable = false;
    status = plat::OpenLockedFile(file_name, plat::FileMode::kReadExisting, *file);
  }
  switch (status) {
    case plat::LockStatus::kLocked: return kIpiNoError;
    case plat::LockStatus::kNotFound: return kIpiFileNotFound;
    case plat::LockStatus::kBusy:
    case plat::LockStatus::kFailed: break;
  }
  return kIpiFileOpenFailure;
}

// The control on the existing file `fileName`, which `file` holds locked.
int32_t ControlLockedFile(CmiCall& call, plat::File& file, bool is_writable, const HGLOBAL* images, int32_t count,
                          const char* fileName, int32_t control, int32_t page, const CmiWriteSettings& settings) {
  const bool takes_images = control != kCmiPageDelete;
  // Pages are appended in place to a file whose directories form a plain
  // chain; any other file takes the rewrite, which tells what is wrong with it.
  if (control == kCmiPageAppend && is_writable) {
    TiffChain chain;
    if (FindTiffChain(file, &chain)) return AppendInPlace(call, file, std::move(chain), images, count, settings);
  }

  std::vector<uint8_t> copy;
  if (const int opened = CopyExistingFile(fileName, &copy); opened != kIpiNoError) {
    call.Fail(opened);
    return call.status();
  }
  const ExistingFile existing_file(fileName, std::move(copy));

  IpiObject* new_pages = nullptr;
  if (takes_images) {
    new_pages = BuildPages(call, images, count, settings);
    if (new_pages == nullptr) return call.Close();
  } else {
    if (!call.OpenContext()) return call.Close();
    const IpiAttribute boundary[] = {{"byteBoundary", kByteBoundaryOn}};
    if (!call.Ok(IpiSetSystemAttributes(call.sys(), boundary, 1))) return call.Close();
  }
  IpiSystem* sys = call.sys();

  const int64_t pages = existing_file.CountPages(sys);
  if (pages <= 0) {
    call.Fail(existing_file.FileStatus(LastErrorOr(sys, kIpiSyntaxError)));
    return call.Close();
  }
  bool in_range = true;
  switch (control) {
    case kCmiPageDelete:
    case kCmiPageReplace: in_range = int64_t{page} + count <= pages; break;
    case kCmiPageInsert: in_range = page <= pages; break;
    default: break;
  }
  if (!in_range) {
    call.Fail(kCmiStatusBadArgument);
    return call.Close();
  }
  if (control == kCmiPageDelete && page == 0 && count == pages) {
    if (!plat::RemoveFile(fileName)) call.Fail(kCmiStatusSystemFailure);
    return call.Close();
  }
  // Pages the library cannot code end the call before any work.
  const int32_t compression = takes_images ? CmiInternalCompression(settings.compression) : kCompressionNone;
  if (compression != kCompressionNone && !IpiHasEncoder(compression)) {
    call.Fail(kIpiNonPermissibleOption);
    return call.Close();
  }

  std::vector<IpiObject*> added;
  if (takes_images && !call.Ok(PrepareNewPages(sys, new_pages, settings, nullptr, &added))) {
    return call.Close();
  }
  std::vector<ExistingPage> existing;
  if (!call.Ok(existing_file.FileStatus(LoadExistingPages(sys, existing_file, pages, &existing)))) {
    return call.Close();
  }

  const std::vector<IpiObject*> result = AssemblePages(control, page, count, existing, added);
  IpiObject* list = call.CreateObject(nullptr, &kCompositeIdArrayClass, nullptr,
                                      {{"entries", static_cast<intptr_t>(result.size())}});
  if (list == nullptr) return call.Close();
  for (size_t i = 0; i < result.size(); ++i) {
    if (!call.Ok(IpiPutCompositeElement(sys, result[i], list, static_cast<int64_t>(i)))) return call.Close();
  }
  (void)call.Ok(IpiWriteImageFile(sys, list, fileName, kFormatTiff, nullptr, 0));
  return call.Close();
}

int32_t ControlPages(const HGLOBAL* images, int32_t count, const char* fileName, int32_t format, int32_t control,
                     int32_t page, CmiOptionList pairs, int32_t n, int32_t* status) {
  CmiCall call(status, pairs, n);
  const bool takes_images = control != kCmiPageDelete;
  const bool arguments_ok = format == kCmiFormatTiff && IsPageControl(control) && count > 0 &&
                            fileName != nullptr && fileName[0] != '\0' && (!takes_images || images != nullptr) &&
                            (control == kCmiPageAppend || page >= 0);
  if (!call.Begin(arguments_ok)) return call.status();
  CmiWriteSettings settings;
  if (takes_images) {
    if (const int rc = ReadWriteSettings(pairs, n, format, &settings); rc != 0) {
      call.Fail(rc);
      return call.status();
    }
  }

  for (int attempt = 0; attempt < kMaxOpenAttempts; ++attempt) {
    plat::File file;
    bool is_writable = true;
    const int found = LockExistingFile(fileName, &file, &is_writable);
    if (found == kIpiNoError) {
      return ControlLockedFile(call, file, is_writable, images, count, fileName, control, page, settings);
    }
    // Only a file that does not exist is made; one that exists but cannot be
    // opened is never replaced.
    if (found != kIpiFileNotFound || control != kCmiPageAppend) {
      call.Fail(found);
      return call.status();
    }
    // Made under its folder's lock, unless another writer made it while this
    // one waited: then it is appended to. A folder that cannot be locked
    // (missing, say) is left to the write to report.
    plat::File folder;
    if (plat::LockFolderOf(fileName, folder) == plat::LockStatus::kBusy) {
      call.Fail(kIpiFileOpenFailure);
      return call.status();
    }
    if (!plat::FileExists(fileName)) return CmiGenerateAndWrite(images, count, fileName, format, pairs, n, status);
  }
  errno = EWOULDBLOCK;
  call.Fail(kIpiFileOpenFailure);
  return call.status();
}

}  // namespace

int32_t PELRITH_STDCALL CmiGenerateAndWriteAndControl(const HGLOBAL* images, int32_t count, const char* fileName,
                                                      int32_t format, int32_t control, int32_t page,
                                                      CmiOptionList pairs, int32_t n, int32_t* status) noexcept {
  int32_t local_status = 0;
  int32_t* out = status != nullptr ? status : &local_status;
  const int32_t result = CmiRun(
      out, [&] { return ControlPages(images, count, fileName, format, control, page, pairs, n, out); },
      kCmiStatusSystemFailure);
  return result != 0 ? result : *out;
}
