// Data streams over caller memory, global blocks and files; see stream.h.
#include "core/streams/stream.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <new>

#include "core/codes.h"
#include "core/limits.h"
#include "core/status.h"
#include "plat/global_memory.h"
#include "plat/temp_file.h"

namespace {

constexpr int32_t kCompressionNone = 0;
constexpr int32_t kCompressionDct = 114;

bool IsMemory(const IpiStream& s) { return s.repository != kRepositoryFile; }

// Byte offset of an element and the bytes a row of N elements from it spans.
int64_t OffsetOf(const IpiStream& s, int64_t element) { return element * s.bits_per_element / 8; }
int64_t RowSpan(const IpiStream& s, int64_t element) {
  const int64_t first_bit = element * s.bits_per_element;
  const int64_t end_bit = first_bit + s.elements_per_row * s.bits_per_element;
  return (end_bit + 7) / 8 - first_bit / 8;
}

// A row lies inside the data; a span of several rows only has to start inside it.
bool RowInsideData(const IpiStream& s, int64_t element) {
  if (s.rows_asked < 0) return element < s.total_elements;
  return element + s.elements_per_row <= s.total_elements;
}

// Elements of an object's data by its class.
int64_t ElementCount(const IpiObject& obj) {
  const int32_t* d = obj.fields.dimension;
  switch (obj.object_class->id) {
    case IpiClassId::kHistogram:
    case IpiClassId::kTuple:
    case IpiClassId::kCompositeIdArray:
      return d[kDimX];
    case IpiClassId::kMatrix:
    case IpiClassId::kDitherArray:
    case IpiClassId::kImpulseResponseArray:
    case IpiClassId::kMaskArray:
      return int64_t{d[kDimX]} * d[kDimY];
    case IpiClassId::kLookupTable:
      return int64_t{d[kDimX]} * d[kDimB];
    case IpiClassId::kPowerSpectrumArray:
    case IpiClassId::kTransferFunctionArray:
    case IpiClassId::kWindowFunctionArray:
      return 0;
    default: {
      // Five extents of at most 2^31 each: refuse before the product can wrap.
      int64_t product = 1;
      for (int i = 0; i < 5; ++i) {
        if (!CheckedMul(product, int64_t{d[i]}, product) || product > (int64_t{1} << 40)) return -2;
      }
      return product;
    }
  }
}

// Ranges settled ahead that a block keeps track of; past this many, the gap
// before a new one is cleared at once.
constexpr size_t kMaxSettledAhead = 16;

// Moves zeroed_to over the ranges settled ahead that now meet it.
void AbsorbSettledAhead(IpiStream& s) {
  auto& ranges = s.settled_ahead;
  size_t k = 0;
  for (; k < ranges.size() && ranges[k].first <= s.zeroed_to; ++k) s.zeroed_to = std::max(s.zeroed_to, ranges[k].second);
  ranges.erase(ranges.begin(), ranges.begin() + static_cast<std::ptrdiff_t>(k));
}

// Clears the lazily zeroed bytes of a fresh block before `end`, passing over
// the ranges already settled.
void ZeroUpTo(IpiStream& s, int64_t end) {
  end = std::min(end, s.total_bytes);
  if (end <= s.zeroed_to) return;
  int64_t at = s.zeroed_to;
  for (const auto& [first, last] : s.settled_ahead) {
    if (first >= end) break;
    if (first > at) std::memset(s.data + at, 0, static_cast<size_t>(first - at));
    at = std::max(at, last);
  }
  if (at < end) std::memset(s.data + at, 0, static_cast<size_t>(end - at));
  s.zeroed_to = std::max(at, end);
  AbsorbSettledAhead(s);
}

// Bytes [offset, offset + count) are about to be overwritten whole: they need
// no zeros, and the gap before them keeps waiting for its own.
void MarkWritten(IpiStream& s, int64_t offset, int64_t count) {
  const int64_t end = std::min(offset + count, s.total_bytes);
  if (end <= s.zeroed_to || end <= offset) return;
  if (offset > s.zeroed_to && s.settled_ahead.size() >= kMaxSettledAhead) ZeroUpTo(s, offset);
  if (offset <= s.zeroed_to) {
    s.zeroed_to = end;
    AbsorbSettledAhead(s);
    return;
  }
  // Into the sorted ranges, joined with those it meets or touches; most often
  // it continues the range it follows.
  auto& ranges = s.settled_ahead;
  for (size_t k = 0; k < ranges.size(); ++k) {
    if (ranges[k].second != offset) continue;
    if (k + 1 < ranges.size() && ranges[k + 1].first <= end) break;  // it reaches the next one: joined below
    ranges[k].second = end;
    return;
  }
  auto it = std::lower_bound(ranges.begin(), ranges.end(), offset,
                             [](const std::pair<int64_t, int64_t>& r, int64_t at) { return r.second < at; });
  int64_t first = offset;
  int64_t last = end;
  auto joined_end = it;
  while (joined_end != ranges.end() && joined_end->first <= last) {
    first = std::min(first, joined_end->first);
    last = std::max(last, joined_end->second);
    ++joined_end;
  }
  it = ranges.erase(it, joined_end);
  ranges.insert(it, {first, last});
}

// Bytes [offset, end) are about to be read, or changed in part: they get their
// zeros where nothing settled them yet, and the gap before them keeps waiting.
void ClearBytes(IpiStream& s, int64_t offset, int64_t end) {
  end = std::min(end, s.total_bytes);
  if (end <= s.zeroed_to || end <= offset) return;
  if (offset <= s.zeroed_to || s.settled_ahead.size() >= kMaxSettledAhead) return ZeroUpTo(s, end);
  int64_t at = offset;
  for (const auto& [first, last] : s.settled_ahead) {
    if (last <= at) continue;
    if (first >= end) break;
    if (first > at) std::memset(s.data + at, 0, static_cast<size_t>(first - at));
    at = std::max(at, last);
  }
  if (at < end) std::memset(s.data + at, 0, static_cast<size_t>(end - at));
  MarkWritten(s, offset, end - offset);
}

// --- file bytes held back ------------------------------------------------------

// Hands the bytes `s` holds back to its file. False, with errno set, when this
// or an earlier hand-over failed.
bool WriteBehind(IpiStream& s) {
  if (!s.write_behind.empty() && s.write_behind_errno == 0 &&
      !s.file.WriteAt(static_cast<uint64_t>(s.write_behind_offset), s.write_behind.data(), s.write_behind.size())) {
    s.write_behind_errno = errno != 0 ? errno : EIO;
  }
  s.write_behind.clear();
  if (s.object->writing_behind == &s) s.object->writing_behind = nullptr;
  if (s.write_behind_errno == 0) return true;
  errno = s.write_behind_errno;
  return false;
}

// Before a stream uses the object's file: every byte written to it so far is
// there. False when `s` itself failed to store bytes it held back; another
// stream's failure is reported by that stream.
bool SettleFile(IpiStream& s) {
  IpiStream* holder = s.object->writing_behind;
  if (holder != nullptr && holder != &s) (void)WriteBehind(*holder);
  return WriteBehind(s);
}

// Writes file bytes; on a write stream, bytes that continue those held back
// are gathered with them.
bool WriteFileBytes(IpiStream& s, int64_t offset, const void* bytes, int64_t count) {
  const int64_t held = static_cast<int64_t>(s.write_behind.size());
  const bool continues = held > 0 && offset == s.write_behind_offset + held && count <= kStreamWriteBehindBytes - held;
  if (!continues) {
    if (!SettleFile(s)) return false;
    if (s.mode != StreamMode::kWrite || count >= kStreamWriteBehindBytes) {
      return s.file.WriteAt(static_cast<uint64_t>(offset), bytes, static_cast<size_t>(count));
    }
    s.write_behind.reserve(static_cast<size_t>(kStreamWriteBehindBytes));
    s.write_behind_offset = offset;
    s.object->writing_behind = &s;
  }
  const auto* first = static_cast<const uint8_t*>(bytes);
  s.write_behind.insert(s.write_behind.end(), first, first + count);
  return true;
}

// Reads file bytes [offset, offset + count) into `out`, zero-filling what lies
// past the end of the file (a file shorter than its data reads as zeros).
bool ReadFileZeroFilled(IpiStream& s, int64_t offset, uint8_t* out, int64_t count) {
  if (!SettleFile(s)) return false;
  const int64_t got = s.file.ReadAt(static_cast<uint64_t>(offset), out, static_cast<size_t>(count));
  if (got < 0) return false;
  std::memset(out + got, 0, static_cast<size_t>(count - got));
  return true;
}

// Copies data bytes [offset, offset + count) into `out`, with zeros for what
// lies outside the stream's data.
bool CopyOut(IpiStream& s, int64_t offset, uint8_t* out, int64_t count) {
  std::memset(out, 0, static_cast<size_t>(count));
  const int64_t end = IsMemory(s) ? s.limit : s.total_bytes;
  const int64_t first = std::max<int64_t>(offset, 0);
  const int64_t last = std::min(offset + count, end);
  if (first >= last) return true;
  if (IsMemory(s)) {
    ClearBytes(s, first, last);
    std::memcpy(out + (first - offset), s.data + first, static_cast<size_t>(last - first));
    return true;
  }
  return ReadFileZeroFilled(s, first, out + (first - offset), last - first);
}

// --- bit access --------------------------------------------------------------

int FetchByte(IpiSystem* sys, IpiStream& s, uint8_t& out) {
  if (IsMemory(s)) {
    if (s.byte_position >= s.limit) return IpiRefuse(sys, kIpiInsufficientSize);
    ZeroUpTo(s, s.byte_position + 1);
    out = s.data[s.byte_position++];
    return kIpiNoError;
  }
  if (s.buffer_position >= s.buffer_fill) {
    const int64_t next = s.buffer_file_offset + s.buffer_fill;
    if (!SettleFile(s)) return IpiRefuse(sys, kIpiSystemFailure);
    const int64_t got = s.file.ReadAt(static_cast<uint64_t>(next), s.file_buffer.data(), s.file_buffer.size());
    if (got < 0) return IpiRefuse(sys, kIpiSystemFailure);
    if (got == 0) return IpiRefuse(sys, kIpiInsufficientSize);  // the file ends: no stale bytes
    s.buffer_file_offset = next;
    s.buffer_fill = static_cast<int>(got);
    s.buffer_position = 0;
  }
  out = s.file_buffer[s.buffer_position++];
  ++s.byte_position;
  return kIpiNoError;
}

int FlushFileBuffer(IpiSystem* sys, IpiStream& s) {
  if (s.buffer_position == 0) return kIpiNoError;
  if (!SettleFile(s) || !s.file.WriteAt(static_cast<uint64_t>(s.buffer_file_offset), s.file_buffer.data(),
                                        static_cast<size_t>(s.buffer_position))) {
    return IpiRefuse(sys, kIpiSystemFailure);
  }
  s.buffer_file_offset += s.buffer_position;
  s.buffer_position = 0;
  return kIpiNoError;
}

int EmitByte(IpiSystem* sys, IpiStream& s, uint8_t byte) {
  s.bits_written = true;
  if (IsMemory(s)) {
    if (s.byte_position >= s.limit) return IpiRefuse(sys, kIpiInsufficientSize);
    MarkWritten(s, s.byte_position, 1);
    s.data[s.byte_position++] = byte;
    return kIpiNoError;
  }
  s.file_buffer[s.buffer_position++] = byte;
  ++s.byte_position;
  if (s.buffer_position == kStreamFileBufferBytes) return FlushFileBuffer(sys, s);
  return kIpiNoError;
}

// Emits a partly filled byte, its unused low bits 0.
int EmitPartialByte(IpiSystem* sys, IpiStream& s) {
  if (s.bit_mask == 0x80) return kIpiNoError;
  const uint8_t byte = s.current_byte;
  s.current_byte = 0;
  s.bit_mask = 0x80;
  return EmitByte(sys, s, byte);
}

int ReadBits(IpiSystem* sys, IpiStream* stream, uint32_t* out, int count, bool stuffed) {
  if (stream == nullptr || out == nullptr || count < 1 || count > 32) return IpiRefuse(sys, kIpiOutOfRange);
  IpiStream& s = *stream;
  uint32_t value = 0;
  *out = 0;
  for (int i = 0; i < count; ++i) {
    if (s.bit_mask == 0x80) {
      IPI_RETURN_IF_ERROR(FetchByte(sys, s, s.current_byte));
      if (stuffed && s.current_byte == 0xFF) {
        uint8_t next = 0;
        IPI_RETURN_IF_ERROR(FetchByte(sys, s, next));
        if (next != 0x00) return IpiRefuse(sys, kIpiSemanticError);
      }
    }
    value = (value << 1) | ((s.current_byte & s.bit_mask) != 0 ? 1u : 0u);
    s.bit_mask = s.bit_mask == 1 ? 0x80 : static_cast<uint8_t>(s.bit_mask >> 1);
  }
  *out = value;
  return kIpiNoError;
}

int WriteBits(IpiSystem* sys, IpiStream* stream, uint32_t value, int count, bool stuffed) {
  if (stream == nullptr || count < 1 || count > 32) return IpiRefuse(sys, kIpiOutOfRange);
  IpiStream& s = *stream;
  for (int i = count - 1; i >= 0; --i) {
    if ((value >> i) & 1u) s.current_byte |= s.bit_mask;
    if (s.bit_mask == 1) {
      const uint8_t byte = s.current_byte;
      s.current_byte = 0;
      s.bit_mask = 0x80;
      IPI_RETURN_IF_ERROR(EmitByte(sys, s, byte));
      if (stuffed && byte == 0xFF) IPI_RETURN_IF_ERROR(EmitByte(sys, s, 0x00));
    } else {
      s.bit_mask = static_cast<uint8_t>(s.bit_mask >> 1);
    }
  }
  return kIpiNoError;
}

// --- opening -------------------------------------------------------------------

int OpenGlobalBlock(IpiSystem* sys, IpiStream& s) {
  IpiObjectFields& f = s.object->fields;
  const size_t needed = static_cast<size_t>(s.total_bytes);
  const bool block_too_small = f.work_space != 0 && f.work_space_handle != 0 && GlobalSize(f.work_space_handle) < needed;
  if (block_too_small) {
    GlobalUnlock(f.work_space_handle);
    GlobalFree(f.work_space_handle);
    f.work_space = 0;
    f.work_space_handle = 0;
  }
  // A block for writing that no open stream of the object can see is cleared
  // as it is used (see zeroed_to).
  const bool lazy = s.mode == StreamMode::kWrite && s.object->open_streams == 0;
  const bool fresh = f.work_space == 0;
  if (fresh) {
    HGLOBAL handle = GlobalAlloc(lazy ? GMEM_MOVEABLE : GHND, needed);
    void* bytes = handle != 0 ? GlobalLock(handle) : nullptr;
    if (bytes == nullptr) {
      if (handle != 0) GlobalFree(handle);
      errno = ENOMEM;
      return IpiRefuse(sys, kIpiSystemFailure);
    }
    f.work_space_handle = handle;
    f.work_space = reinterpret_cast<intptr_t>(bytes);
  } else if (!s.had_data && !lazy) {
    // Another stream may point into the block: clear it, never free it.
    std::memset(reinterpret_cast<void*>(f.work_space), 0, needed);
  }
  if (lazy && (fresh || !s.had_data)) {
    s.zeroed_to = 0;
    s.object->clearing_stream = &s;
  }
  s.data = reinterpret_cast<uint8_t*>(f.work_space);
  s.limit = s.total_bytes;
  return kIpiNoError;
}

// The data of an object without a file name lies in a temporary that has no
// name ($TMPDIR), made by its first stream; every stream has a descriptor of
// its own of it, and the temporary is gone when the object and its streams
// let go of it, however the process ends.
int OpenTemporary(IpiSystem* sys, IpiStream& s) {
  IpiObject& obj = *s.object;
  if (!obj.temp_file.is_open()) {
    if (!plat::OpenUnnamedTempFile(obj.temp_file)) return IpiRefuse(sys, kIpiSystemFailure);
    obj.flags |= kObjectTempFile;
  }
  if (!plat::ShareOpenFile(obj.temp_file, s.file)) return IpiRefuse(sys, kIpiSystemFailure);
  // A write stream over no data starts from an empty file, as a created one would.
  if (s.mode == StreamMode::kWrite && !s.had_data && !s.file.Truncate(0)) {
    (void)s.file.Close();
    return IpiRefuse(sys, kIpiSystemFailure);
  }
  s.file_open = true;
  s.limit = INT64_MAX;
  return kIpiNoError;
}

int OpenFile(IpiSystem* sys, IpiStream& s) {
  IpiObject& obj = *s.object;
  if (obj.file_name.empty()) return OpenTemporary(sys, s);
  plat::FileMode file_mode = plat::FileMode::kReadExisting;
  if (s.mode == StreamMode::kWrite) {
    file_mode = s.had_data ? plat::FileMode::kReadWriteExisting : plat::FileMode::kWriteCreate;
  }
  if (plat::File::Open(obj.file_name, file_mode, s.file) != plat::OpenStatus::kOk) {
    return IpiRefuse(sys, kIpiFileOpenFailure);
  }
  s.file_open = true;
  s.limit = INT64_MAX;
  return kIpiNoError;
}

}  // namespace

int IpiObjectDataSize(IpiSystem* sys, const IpiObject& obj, int64_t* elements, int64_t* bytes,
                      int32_t* bits_per_element) {
  int32_t bits = obj.fields.data_precision;
  if (obj.fields.data_type == kDataTypeNonnegative && bits < 8) {
    bits = IpiSystemValue(sys, IpiSystemAttribute::kNonnegativeIntegerPrecision);
  }
  for (int i = 0; i < 5; ++i) {
    if (obj.fields.dimension[i] < 0) return kIpiOutOfRange;
  }
  if (bits < 1 || bits > 64) return kIpiOutOfRange;
  const int64_t count = ElementCount(obj);
  if (count < 0) return kIpiExceedImplementation;
  const int64_t total = (count * bits + 7) / 8;  // count <= 2^40, bits <= 64: no wrap
  if (total > kMaxImageBytes) return kIpiExceedImplementation;
  *elements = count;
  *bytes = total;
  *bits_per_element = bits;
  return kIpiNoError;
}

IpiStream* IpiOpenStream(IpiSystem* sys, IpiObject* obj, const char* mode, int rows) {
  if (IpiCheckObject(sys, obj) == nullptr) {
    if (IpiCheckSystem(sys) == 0) IpiReportError(sys, IpiGetLastError(sys));
    return nullptr;
  }
  if (mode == nullptr || (mode[0] != 'r' && mode[0] != 'w')) {
    IpiReportError(sys, kIpiOutOfRange);
    return nullptr;
  }
  auto stream = std::unique_ptr<IpiStream>(new (std::nothrow) IpiStream);
  if (!stream) {
    errno = ENOMEM;
    IpiReportError(sys, kIpiSystemFailure);
    return nullptr;
  }
  if (obj->clearing_stream != nullptr) ZeroUpTo(*obj->clearing_stream, INT64_MAX);
  if (obj->writing_behind != nullptr) (void)WriteBehind(*obj->writing_behind);  // a failure is that stream's
  IpiStream& s = *stream;
  s.object = obj;
  s.mode = mode[0] == 'r' ? StreamMode::kRead : StreamMode::kWrite;
  s.repository = obj->fields.repository;
  s.compression = obj->fields.compression;
  s.data_type = obj->fields.data_type;
  s.had_data = obj->is_inited();
  s.rows_asked = rows;
  s.window_rows = rows > 1 ? rows : 1;
  const int status = IpiObjectDataSize(sys, *obj, &s.total_elements, &s.total_bytes, &s.bits_per_element);
  if (status != 0) {
    IpiReportError(sys, status);
    return nullptr;
  }
  s.bytes_per_element = (s.bits_per_element + 7) / 8;
  const int64_t x = obj->fields.dimension[kDimX];
  s.elements_per_row = rows < 0 ? x * -int64_t{rows} : x;
  const int64_t row_bits = s.elements_per_row * s.bits_per_element;
  s.row_bytes = row_bits % 8 != 0 ? (row_bits + 14) / 8 : row_bits / 8;
  if (s.row_bytes > kMaxImageBytes || s.row_bytes * s.window_rows > kMaxImageBytes) {
    IpiReportError(sys, kIpiExceedImplementation);
    return nullptr;
  }

  int open_status = kIpiNoError;
  switch (s.repository) {
    case kRepositoryCallerMemory: {
      if (obj->fields.application_address_space == 0) {
        IpiReportError(sys, kIpiNonPermissibleOption);
        return nullptr;
      }
      s.data = reinterpret_cast<uint8_t*>(obj->fields.application_address_space);
      // The caller's memory holds "size" bytes; 0 means exactly the data's bytes.
      s.limit = obj->fields.size > 0 ? obj->fields.size : s.total_bytes;
      break;
    }
    case kRepositoryGlobalBlock:
      open_status = OpenGlobalBlock(sys, s);
      break;
    case kRepositoryFile:
      open_status = OpenFile(sys, s);
      break;
    default:
      open_status = IpiRefuse(sys, kIpiNonPermissibleOption);
      break;
  }
  if (open_status != 0) return nullptr;
  if (s.mode == StreamMode::kRead) s.buffer_position = s.buffer_fill = 0;
  ++obj->open_streams;
  return stream.release();
}

int IpiCloseStream(IpiSystem* sys, IpiStream* stream) {
  if (stream == nullptr) return kIpiNoError;
  std::unique_ptr<IpiStream> owned(stream);
  IpiStream& s = *stream;
  int status = kIpiNoError;
  const bool writing = s.mode == StreamMode::kWrite;
  if (IsMemory(s)) ZeroUpTo(s, s.total_bytes);  // bytes never written read as zeros
  if (s.object->clearing_stream == &s) s.object->clearing_stream = nullptr;
  --s.object->open_streams;
  if (writing && (s.bits_written || s.bit_mask != 0x80)) {
    status = EmitPartialByte(sys, s);
    if (status == 0 && !IsMemory(s)) status = FlushFileBuffer(sys, s);
    if (status == 0) s.object->fields.size = s.byte_position;
  }
  if (s.file_open) {
    if (!WriteBehind(s) && status == 0) status = IpiRefuse(sys, kIpiSystemFailure);
    // A new row-written file gets its whole length; rows never written read as
    // zeros, and written rows are never overwritten.
    const bool pads = writing && s.rows_asked != 0 && !s.bits_written &&
                      (s.compression == kCompressionNone || s.compression == kCompressionDct);
    uint64_t size = 0;
    if (status == 0 && pads && s.file.Size(size) && size < static_cast<uint64_t>(s.total_bytes) &&
        !s.file.Truncate(static_cast<uint64_t>(s.total_bytes))) {
      status = IpiRefuse(sys, kIpiSystemFailure);
    }
    if (!s.file.Close() && status == 0) status = IpiRefuse(sys, kIpiSystemFailure);
    s.file_open = false;
  }
  s.object->flags |= kObjectInited;
  return status;
}

uint8_t* IpiGetInputRow(IpiSystem* sys, IpiStream* stream, int64_t element) {
  if (stream == nullptr || element < 0) {
    IpiReportError(sys, kIpiOutOfRange);
    return nullptr;
  }
  IpiStream& s = *stream;
  if (s.window_rows > 1) return IpiGetWindowRow(sys, stream, element);
  const int64_t offset = OffsetOf(s, element);
  const int64_t span = RowSpan(s, element);
  if (!RowInsideData(s, element) || (IsMemory(s) && offset >= s.limit)) {
    IpiReportError(sys, kIpiInsufficientSize);
    return nullptr;
  }
  if (IsMemory(s) && offset + span <= s.limit) {
    ClearBytes(s, offset, offset + span);
    return s.data + offset;
  }
  // A span of several rows may reach past the data: its missing rows are zero.
  if (IsMemory(s) && s.rows_asked >= 0) {
    IpiReportError(sys, kIpiInsufficientSize);
    return nullptr;
  }
  s.row_buffer.resize(static_cast<size_t>(std::max(s.row_bytes, span)));
  if (!CopyOut(s, offset, s.row_buffer.data(), span)) {
    IpiReportError(sys, kIpiSystemFailure);
    return nullptr;
  }
  return s.row_buffer.data();
}

bool IpiRowsLieInPlace(const IpiStream& s, int64_t element, int64_t rows) {
  if (!IsMemory(s) || s.rows_asked == 0 || s.window_rows != 1 || element < 0 || rows < 1) return false;
  if ((s.elements_per_row * s.bits_per_element) % 8 != 0) return false;
  const int64_t last = element + (rows - 1) * s.elements_per_row;
  return last + s.elements_per_row <= s.total_elements && OffsetOf(s, last) + RowSpan(s, last) <= s.limit;
}

uint8_t* IpiTakeRowsInPlace(IpiStream& s, int64_t element, int64_t rows, RowUse use) {
  const int64_t offset = OffsetOf(s, element);
  const int64_t last = element + (rows - 1) * s.elements_per_row;
  const int64_t end = OffsetOf(s, last) + RowSpan(s, last);
  if (use == RowUse::kOverwritten) {
    MarkWritten(s, offset, end - offset);
  } else {
    ClearBytes(s, offset, end);
  }
  return s.data + offset;
}

bool IpiStreamsShareBytes(const IpiStream& a, const IpiStream& b) {
  if (a.object == b.object) return true;
  if (IsMemory(a) != IsMemory(b)) return false;
  // Objects without a file name each have a temporary of their own.
  if (!IsMemory(a)) return !a.object->file_name.empty() && a.object->file_name == b.object->file_name;
  const auto start = [](const IpiStream& s) { return reinterpret_cast<uintptr_t>(s.data); };
  return start(a) < start(b) + static_cast<uint64_t>(b.limit) && start(b) < start(a) + static_cast<uint64_t>(a.limit);
}

void IpiPrefetchInputRow(const IpiStream* stream, int64_t element) {
  if (stream == nullptr || element < 0 || !IsMemory(*stream) || !RowInsideData(*stream, element)) return;
  const IpiStream& s = *stream;
  const int64_t offset = OffsetOf(s, element);
  if (offset >= s.limit) return;
  const int64_t end = std::min(offset + RowSpan(s, element), s.limit);
  constexpr int64_t kCacheLineBytes = 64;
  for (int64_t at = offset; at < end; at += kCacheLineBytes) __builtin_prefetch(s.data + at, 0, 3);
}

namespace {

// Where the output row of `element` lies (byte offset and span); false, the
// error reported, when the stream has no such row to write.
bool FindRowToWrite(IpiSystem* sys, IpiStream* stream, int64_t element, int64_t* offset, int64_t* span) {
  if (stream == nullptr || element < 0) {
    IpiReportError(sys, kIpiOutOfRange);
    return false;
  }
  const IpiStream& s = *stream;
  *offset = OffsetOf(s, element);
  *span = RowSpan(s, element);
  const int64_t end = IsMemory(s) ? s.limit : s.total_bytes;
  if (s.rows_asked < 0 || !RowInsideData(s, element) || *offset + *span > end) {
    IpiReportError(sys, kIpiInsufficientSize);
    return false;
  }
  return true;
}

}  // namespace

uint8_t* IpiGetOutputRow(IpiSystem* sys, IpiStream* stream, int64_t element) {
  int64_t offset = 0, span = 0;
  if (!FindRowToWrite(sys, stream, element, &offset, &span)) return nullptr;
  IpiStream& s = *stream;
  if (IsMemory(s)) {
    ClearBytes(s, offset, offset + span);  // the caller may keep bits it does not set
    return s.data + offset;
  }
  // The file holds every row put so far (and zeros elsewhere), so a row that
  // shares its first or last byte with a neighbour keeps the neighbour's bits.
  s.row_buffer.resize(static_cast<size_t>(std::max(s.row_bytes, span)));
  if (!ReadFileZeroFilled(s, offset, s.row_buffer.data(), span)) {
    IpiReportError(sys, kIpiSystemFailure);
    return nullptr;
  }
  return s.row_buffer.data();
}

uint8_t* IpiGetRowToOverwrite(IpiSystem* sys, IpiStream* stream, int64_t element) {
  if (stream == nullptr || element < 0) {
    IpiReportError(sys, kIpiOutOfRange);
    return nullptr;
  }
  IpiStream& s = *stream;
  const bool whole_bytes = (element * s.bits_per_element) % 8 == 0 && (s.elements_per_row * s.bits_per_element) % 8 == 0;
  if (!whole_bytes) return IpiGetOutputRow(sys, stream, element);
  int64_t offset = 0, span = 0;
  if (!FindRowToWrite(sys, stream, element, &offset, &span)) return nullptr;
  if (IsMemory(s)) {
    MarkWritten(s, offset, span);
    return s.data + offset;
  }
  s.row_buffer.resize(static_cast<size_t>(std::max(s.row_bytes, span)));
  return s.row_buffer.data();
}

int IpiPutOutputRow(IpiSystem* sys, IpiStream* stream, int64_t element) {
  if (stream == nullptr || element < 0) return IpiRefuse(sys, kIpiOutOfRange);
  IpiStream& s = *stream;
  if (IsMemory(s)) return kIpiNoError;
  const int64_t offset = OffsetOf(s, element);
  const int64_t span = RowSpan(s, element);
  if (offset + span > s.total_bytes || static_cast<int64_t>(s.row_buffer.size()) < span) {
    return IpiRefuse(sys, kIpiInsufficientSize);
  }
  if (!SettleFile(s) ||
      !s.file.WriteAt(static_cast<uint64_t>(offset), s.row_buffer.data(), static_cast<size_t>(span))) {
    return IpiRefuse(sys, kIpiSystemFailure);
  }
  return kIpiNoError;
}

uint8_t* IpiGetWindowRow(IpiSystem* sys, IpiStream* stream, int64_t element) {
  if (stream == nullptr || element < 0 || stream->elements_per_row == 0) {
    IpiReportError(sys, kIpiOutOfRange);
    return nullptr;
  }
  IpiStream& s = *stream;
  const int64_t n = s.elements_per_row;
  const int64_t w = s.window_rows;
  const int64_t stride = s.row_bytes;
  const int64_t row = element / n;
  const int64_t first = row - w / 2;
  if (s.window_in_place) {
    // Rows first .. first + w - 1 start at the element's column of each row.
    const int64_t column = element % n;
    const int64_t last_element = (first + w - 1) * n + column;
    const int64_t end = OffsetOf(s, last_element) + RowSpan(s, last_element);
    if (first >= 0 && last_element + n <= s.total_elements && end <= s.limit) {
      ClearBytes(s, OffsetOf(s, first * n + column), end);
      s.window_loaded = false;  // the copies no longer follow the rows handed out
      return s.data + OffsetOf(s, row * n + column);
    }
  }
  if (s.window.empty()) s.window.resize(static_cast<size_t>(stride * w));
  // Slot k holds row first + k; loads one row into slot k (zeros outside the data).
  auto load = [&](int64_t slot) {
    const int64_t r = first + slot;
    uint8_t* out = s.window.data() + slot * stride;
    if (r < 0 || r * n >= s.total_elements) {
      std::memset(out, 0, static_cast<size_t>(stride));
      return true;
    }
    const int64_t e = r * n + element % n;
    std::memset(out, 0, static_cast<size_t>(stride));
    return CopyOut(s, OffsetOf(s, e), out, RowSpan(s, e));
  };
  bool ok = true;
  if (s.window_loaded && first == s.window_first_row + 1) {
    std::memmove(s.window.data(), s.window.data() + stride, static_cast<size_t>(stride * (w - 1)));
    ok = load(w - 1);
  } else if (!s.window_loaded || first != s.window_first_row) {
    for (int64_t slot = 0; slot < w && ok; ++slot) ok = load(slot);
  }
  if (!ok) {
    s.window_loaded = false;
    IpiReportError(sys, kIpiSystemFailure);
    return nullptr;
  }
  s.window_loaded = true;
  s.window_first_row = first;
  return s.window.data() + (w / 2) * stride;
}

void IpiAllowWindowInPlace(IpiStream* stream) {
  IpiStream& s = *stream;
  s.window_in_place = IsMemory(s) && s.window_rows > 1 && (s.elements_per_row * s.bits_per_element) % 8 == 0;
}

int64_t IpiReadBytes(IpiSystem* sys, IpiStream* stream, int64_t offset, void* buffer, int64_t count) {
  if (stream == nullptr || offset < 0 || count < 0 || (count > 0 && buffer == nullptr)) {
    IpiReportError(sys, kIpiOutOfRange);
    return -1;
  }
  IpiStream& s = *stream;
  if (IsMemory(s)) {
    if (count > s.limit || offset > s.limit - count) {
      IpiReportError(sys, kIpiInsufficientSize);
      return -1;
    }
    ClearBytes(s, offset, offset + count);
    if (count > 0) std::memcpy(buffer, s.data + offset, static_cast<size_t>(count));
    return count;
  }
  const int64_t got =
      SettleFile(s) ? s.file.ReadAt(static_cast<uint64_t>(offset), buffer, static_cast<size_t>(count)) : -1;
  if (got < 0) {
    IpiReportError(sys, kIpiSystemFailure);
    return -1;
  }
  if (got != count) {
    IpiReportError(sys, kIpiInsufficientSize);  // the file ends before the bytes asked for
    return -1;
  }
  return count;
}

int64_t IpiWriteBytes(IpiSystem* sys, IpiStream* stream, int64_t offset, const void* buffer, int64_t count) {
  if (stream == nullptr || offset < 0 || count < 0 || (count > 0 && buffer == nullptr)) {
    IpiReportError(sys, kIpiOutOfRange);
    return -1;
  }
  IpiStream& s = *stream;
  if (IsMemory(s)) {
    if (count > s.limit || offset > s.limit - count) {
      IpiReportError(sys, kIpiInsufficientSize);
      return -1;
    }
    MarkWritten(s, offset, count);
    if (count > 0) std::memcpy(s.data + offset, buffer, static_cast<size_t>(count));
    return count;
  }
  if (!WriteFileBytes(s, offset, buffer, count)) {
    IpiReportError(sys, kIpiSystemFailure);
    return -1;
  }
  return count;
}

int IpiReadBitsUnstuffed(IpiSystem* sys, IpiStream* stream, uint32_t* out, int count) {
  return ReadBits(sys, stream, out, count, true);
}

int IpiReadBitsAligned(IpiSystem* sys, IpiStream* stream, uint32_t* out, int count) {
  if (stream != nullptr) stream->bit_mask = 0x80;  // the rest of the current byte is skipped
  return ReadBits(sys, stream, out, count, false);
}

int IpiReadBit(IpiSystem* sys, IpiStream* stream, uint32_t* out) { return ReadBits(sys, stream, out, 1, true); }

int IpiWriteBitsStuffed(IpiSystem* sys, IpiStream* stream, uint32_t value, int count) {
  return WriteBits(sys, stream, value, count, true);
}

int IpiWriteBitsAligned(IpiSystem* sys, IpiStream* stream, uint32_t value, int count) {
  if (stream == nullptr) return IpiRefuse(sys, kIpiOutOfRange);
  IPI_RETURN_IF_ERROR(EmitPartialByte(sys, *stream));
  return WriteBits(sys, stream, value, count, false);
}
