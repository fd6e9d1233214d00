// In-place append of TIFF pages; see tiff_append.h. Everything read from
// either file goes through a ByteReader, and every offset is checked against
// the bytes it points into before it is used or moved.
#include "api/page_control/tiff_append.h"

#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <mutex>
#include <utility>

#include "Pelrith.h"
#include "core/status.h"
#include "interchange/io/byte_store.h"
#include "interchange/io/chain_guard.h"
#include "interchange/tiff/tiff_tags.h"

namespace {

constexpr uint64_t kMaxFileBytes = 0xFFFFFFFFu;  // offsets are 32 bits
constexpr uint64_t kEntryBytes = 12;
constexpr uint64_t kValueInEntry = 8;  // where an entry's value or offset lies
constexpr uint64_t kTotalInValue = 2;  // the page total after the page's number
constexpr uint32_t kMaxPages = ChainGuard::kDefaultPageCap;
// The files whose chains are kept: a run appends to one, a host to a few.
constexpr size_t kKeptChains = 4;

void StoreU16(ByteOrder order, uint8_t* at, uint32_t value) {
  (order == ByteOrder::kBigEndian ? StoreU16Be : StoreU16Le)(at, value);
}
void StoreU32(ByteOrder order, uint8_t* at, uint32_t value) {
  (order == ByteOrder::kBigEndian ? StoreU32Be : StoreU32Le)(at, value);
}

bool ReadOrder(ByteReader& reader, ByteOrder* order) {
  std::array<uint8_t, 4> magic{};
  if (!reader.ReadBytes(magic)) return false;
  if (std::memcmp(magic.data(), kTiffLittleEndianMagic, 4) == 0) {
    *order = ByteOrder::kLittleEndian;
  } else if (std::memcmp(magic.data(), kTiffBigEndianMagic, 4) == 0) {
    *order = ByteOrder::kBigEndian;
  } else {
    return false;
  }
  return true;
}

// Offsets of data (not of directories) that a directory's values hold, and
// the tag that holds each one's byte counts.
bool IsOffsetTag(uint16_t tag) {
  return tag == kTiffTagStripOffsets || tag == kTiffTagTileOffsets || tag == kTiffTagFreeOffsets;
}
uint16_t ByteCountTagOf(uint16_t offset_tag) {
  switch (offset_tag) {
    case kTiffTagStripOffsets: return kTiffTagStripByteCounts;
    case kTiffTagTileOffsets: return kTiffTagTileByteCounts;
    default: return kTiffTagFreeByteCounts;
  }
}

// One directory entry, read through `reader` at `entry` (its offset).
struct Entry {
  uint16_t tag = 0;
  uint16_t type = 0;
  uint32_t count = 0;
  uint32_t value = 0;
  uint64_t bytes = 0;  // of its values
};
bool ReadEntry(ByteReader& reader, ByteOrder order, uint64_t entry, Entry* out) {
  if (!reader.SeekTo(entry) || !reader.ReadU16(order, out->tag) || !reader.ReadU16(order, out->type) ||
      !reader.ReadU32(order, out->count) || !reader.ReadU32(order, out->value)) {
    return false;
  }
  out->bytes = uint64_t{TiffTypeBytes(out->type)} * out->count;
  return out->bytes != 0 || out->count == 0;
}
bool IsPageTotalEntry(const Entry& entry) {
  return entry.tag == kTiffTagPageNumber && entry.type == kTiffTypeShort && entry.count == 2;
}

// The page totals of one directory, whose entries `reader` holds from its
// offset 0 on, at `entries_at` in the file.
void CollectTotals(ByteReader& reader, ByteOrder order, uint16_t entries, uint64_t entries_at,
                   std::vector<TiffPageTotal>* totals) {
  for (uint32_t i = 0; i < entries; ++i) {
    Entry entry;
    if (!ReadEntry(reader, order, i * kEntryBytes, &entry) || !IsPageTotalEntry(entry)) continue;
    uint16_t total = 0;
    if (!reader.SeekTo(i * kEntryBytes + kValueInEntry + kTotalInValue) || !reader.ReadU16(order, total)) continue;
    totals->push_back({entries_at + i * kEntryBytes + kValueInEntry + kTotalInValue, total});
  }
}

// The entry of `tag` among a directory's `entries` at `at`: its offset, or 0.
uint64_t FindEntry(ByteReader& reader, ByteOrder order, uint64_t at, uint16_t entries, uint16_t tag, Entry* out) {
  for (uint32_t i = 0; i < entries; ++i) {
    const uint64_t entry_at = at + 2 + i * kEntryBytes;
    if (ReadEntry(reader, order, entry_at, out) && out->tag == tag) return entry_at;
  }
  return 0;
}

// Grows `*end` over what one directory of the fragment points at: values
// that do not fit their entries, and data (each offset with its byte count).
// 0, or 22 for offsets without their counts.
int ExtendOverData(ByteReader& reader, ByteOrder order, uint64_t at, uint16_t entries, uint64_t* end) {
  for (uint32_t i = 0; i < entries; ++i) {
    const uint64_t offsets_entry = at + 2 + i * kEntryBytes;
    Entry offsets;
    if (!ReadEntry(reader, order, offsets_entry, &offsets)) return kIpiSyntaxError;
    if (offsets.bytes > 4) *end = std::max(*end, offsets.value + offsets.bytes);
    if (!IsOffsetTag(offsets.tag)) continue;
    Entry counts;
    const uint64_t counts_entry = FindEntry(reader, order, at, entries, ByteCountTagOf(offsets.tag), &counts);
    const uint32_t width = TiffTypeBytes(counts.type);
    if (counts_entry == 0 || counts.count != offsets.count || offsets.type != kTiffTypeLong ||
        (width != 2 && width != 4)) {
      return kIpiSyntaxError;
    }
    const uint64_t offsets_at = offsets.bytes > 4 ? offsets.value : offsets_entry + kValueInEntry;
    const uint64_t counts_at = counts.bytes > 4 ? counts.value : counts_entry + kValueInEntry;
    for (uint32_t k = 0; k < offsets.count; ++k) {
      uint32_t offset = 0;
      uint32_t count = 0;
      uint16_t short_count = 0;
      if (!reader.SeekTo(offsets_at + uint64_t{k} * 4) || !reader.ReadU32(order, offset) ||
          !reader.SeekTo(counts_at + uint64_t{k} * width)) {
        return kIpiSyntaxError;
      }
      if (width == 4 ? !reader.ReadU32(order, count) : !reader.ReadU16(order, short_count)) return kIpiSyntaxError;
      *end = std::max(*end, uint64_t{offset} + (width == 4 ? count : short_count));
    }
  }
  return kIpiNoError;
}

// The fragment's directories and the end of what they point at.
struct FragmentShape {
  std::vector<uint32_t> directories;
  uint64_t end = kTiffHeaderBytes;
};

// 0, or 22 for a fragment that is not a TIFF file in `order` whose data lie
// inside it.
int MeasureFragment(std::span<const uint8_t> fragment, ByteOrder order, FragmentShape* shape) {
  ByteReader reader(fragment);
  ByteOrder fragment_order = ByteOrder::kLittleEndian;
  uint32_t next = 0;
  if (!ReadOrder(reader, &fragment_order) || fragment_order != order || !reader.ReadU32(order, next) ||
      next < kTiffHeaderBytes) {
    return kIpiSyntaxError;
  }
  ChainGuard guard;
  for (uint32_t at = next; at != 0;) {
    uint16_t entries = 0;
    uint32_t link = 0;
    if (at < kTiffHeaderBytes || !guard.Visit(at) || !reader.SeekTo(at) || !reader.ReadU16(order, entries) ||
        !reader.Skip(entries * kEntryBytes) || !reader.ReadU32(order, link)) {
      return kIpiSyntaxError;
    }
    shape->end = std::max(shape->end, reader.position());
    IPI_RETURN_IF_ERROR(ExtendOverData(reader, order, at, entries, &shape->end));
    shape->directories.push_back(at);
    at = link;
  }
  return shape->end <= fragment.size() ? kIpiNoError : kIpiSyntaxError;
}

// The fragment's pages, moved: the first new directory's offset in the file,
// the page totals of the new pages and the new last directory (in the
// fragment).
struct MovedFragment {
  uint32_t first = 0;
  uint32_t pages = 0;
  uint64_t last_directory = 0;
  std::vector<TiffPageTotal> totals;
};

// Moves every offset of the fragment's directories by `delta` and numbers
// its pages after the file's `old_pages`. 0, 18 past the page cap, 22 for a
// malformed fragment.
int MoveFragment(std::span<uint8_t> fragment, const FragmentShape& shape, ByteOrder order, uint64_t delta,
                 uint32_t old_pages, MovedFragment* out) {
  const std::vector<uint32_t>& directories = shape.directories;
  const uint64_t total_pages = uint64_t{old_pages} + directories.size();
  if (total_pages > kMaxPages) return kIpiOutOfRange;
  out->first = static_cast<uint32_t>(directories.front() + delta);
  out->pages = static_cast<uint32_t>(directories.size());
  out->last_directory = directories.back();

  ByteReader reader(fragment);
  const auto moved = [&](uint64_t offset, uint64_t bytes, uint32_t* moved_offset) {
    // Data of the fragment lies after its header and inside it.
    if (offset < kTiffHeaderBytes || offset > shape.end || bytes > shape.end - offset) return false;
    *moved_offset = static_cast<uint32_t>(offset + delta);  // the caller checked the moved end against 4 GiB
    return true;
  };
  for (size_t page = 0; page < directories.size(); ++page) {
    const uint32_t at = directories[page];
    uint16_t entries = 0;
    if (!reader.SeekTo(at) || !reader.ReadU16(order, entries)) return kIpiSyntaxError;
    for (uint32_t i = 0; i < entries; ++i) {
      const uint64_t entry_at = at + 2 + i * kEntryBytes;
      Entry entry;
      if (!ReadEntry(reader, order, entry_at, &entry)) return kIpiSyntaxError;
      uint32_t value = entry.value;
      uint8_t* value_at = fragment.data() + entry_at + kValueInEntry;
      if (IsOffsetTag(entry.tag)) {
        // Offsets of data are LONG values (the writer's): each one moves.
        if (entry.type != kTiffTypeLong) return kIpiSyntaxError;
        const uint64_t array_at = entry.bytes > 4 ? value : entry_at + kValueInEntry;
        if (entry.bytes > 4 && !moved(value, entry.bytes, &value)) return kIpiSyntaxError;
        for (uint32_t k = 0; k < entry.count; ++k) {
          uint32_t offset = 0;
          if (!reader.SeekTo(array_at + uint64_t{k} * 4) || !reader.ReadU32(order, offset) ||
              !moved(offset, 0, &offset)) {
            return kIpiSyntaxError;
          }
          StoreU32(order, fragment.data() + array_at + uint64_t{k} * 4, offset);
        }
      } else if (entry.bytes > 4 && !moved(value, entry.bytes, &value)) {
        return kIpiSyntaxError;
      }
      if (entry.bytes > 4) StoreU32(order, value_at, value);
      if (IsPageTotalEntry(entry)) {
        StoreU16(order, value_at, static_cast<uint32_t>(old_pages + page));
        StoreU16(order, value_at + kTotalInValue, static_cast<uint32_t>(total_pages));
        out->totals.push_back({entry_at + kValueInEntry + kTotalInValue + delta, static_cast<uint16_t>(total_pages)});
      }
    }
    const uint64_t link_at = at + 2 + uint64_t{entries} * kEntryBytes;
    const uint32_t link = page + 1 < directories.size() ? static_cast<uint32_t>(directories[page + 1] + delta) : 0;
    StoreU32(order, fragment.data() + link_at, link);
  }
  return kIpiNoError;
}

// Four bytes (or two) of the file to change: what they are and what they become.
struct Patch {
  uint64_t offset = 0;
  size_t size = 0;
  std::array<uint8_t, 4> before{};
  std::array<uint8_t, 4> after{};
};

// The patches that make the file's earlier pages count the new total (only
// where their page number held the old one) and link the last of them to
// the first new directory.
std::vector<Patch> PlanPatches(const TiffChain& chain, uint32_t new_pages, uint32_t first_new) {
  const ByteOrder order = chain.byte_order;
  std::vector<Patch> patches;
  for (const TiffPageTotal& total : chain.totals) {
    if (total.value != chain.pages) continue;
    Patch patch;
    patch.offset = total.offset;
    patch.size = 2;
    StoreU16(order, patch.before.data(), total.value);
    StoreU16(order, patch.after.data(), chain.pages + new_pages);
    patches.push_back(patch);
  }
  const size_t link_in_bytes = chain.last_directory_bytes.size() - 4;
  Patch link;
  link.offset = chain.last_directory + link_in_bytes;
  link.size = 4;
  std::memcpy(link.before.data(), chain.last_directory_bytes.data() + link_in_bytes, 4);
  StoreU32(order, link.after.data(), first_new);
  patches.push_back(link);
  return patches;
}

// The chain after an append: the earlier totals counted up, the new pages'
// totals and last directory added.
void ExtendChain(TiffChain& chain, const MovedFragment& moved, std::span<const uint8_t> fragment, uint64_t delta,
                 uint64_t file_bytes) {
  const auto total_pages = static_cast<uint16_t>(chain.pages + moved.pages);
  for (TiffPageTotal& total : chain.totals) {
    if (total.value == chain.pages) total.value = total_pages;
  }
  chain.totals.insert(chain.totals.end(), moved.totals.begin(), moved.totals.end());
  chain.pages += moved.pages;
  chain.file_bytes = file_bytes;
  chain.last_directory = moved.last_directory + delta;
  uint16_t entries = 0;
  ByteReader count_reader(fragment.subspan(moved.last_directory, 2));
  (void)count_reader.ReadU16(chain.byte_order, entries);  // read when the fragment was moved
  const auto first = fragment.begin() + static_cast<std::ptrdiff_t>(moved.last_directory);
  chain.last_directory_bytes.assign(first, first + static_cast<std::ptrdiff_t>(2 + entries * kEntryBytes + 4));
}

// ---- The kept chains -----------------------------------------------------------------

// What identifies a file's state: the file, its size and its last change.
struct FileState {
  dev_t device = 0;
  ino_t inode = 0;
  uint64_t size_bytes = 0;
  int64_t change_ns = 0;
  bool operator==(const FileState&) const = default;
};

bool StateOf(plat::File& file, FileState* out) {
  struct stat info;
  if (::fstat(file.descriptor(), &info) != 0) return false;
  out->device = info.st_dev;
  out->inode = info.st_ino;
  out->size_bytes = static_cast<uint64_t>(info.st_size);
  out->change_ns = int64_t{info.st_ctim.tv_sec} * 1000000000 + info.st_ctim.tv_nsec;
  return true;
}

struct KeptChain {
  FileState state;
  TiffChain chain;
};

class KeptChains {
 public:
  // The chain kept for `file`, taken out, when the file is as that append
  // left it.
  bool Take(plat::File& file, const FileState& state, TiffChain* out) {
    std::lock_guard<std::mutex> hold(mutex_);
    const auto found = std::find_if(kept_.begin(), kept_.end(), [&](const KeptChain& kept) {
      return kept.state.device == state.device && kept.state.inode == state.inode;
    });
    if (found == kept_.end()) return false;
    KeptChain kept = std::move(*found);
    kept_.erase(found);
    if (!(kept.state == state) || !HasLastDirectory(file, kept.chain)) return false;
    *out = std::move(kept.chain);
    return true;
  }
  void Keep(const FileState& state, TiffChain chain) {
    std::lock_guard<std::mutex> hold(mutex_);
    if (kept_.size() == kKeptChains) kept_.erase(kept_.begin());
    kept_.push_back({state, std::move(chain)});
  }

 private:
  static bool HasLastDirectory(plat::File& file, const TiffChain& chain) {
    std::vector<uint8_t> bytes(chain.last_directory_bytes.size());
    return file.ReadExactAt(chain.last_directory, bytes.data(), bytes.size()) && bytes == chain.last_directory_bytes;
  }

  std::mutex mutex_;
  std::vector<KeptChain> kept_;
};

KeptChains& Kept() {
  static KeptChains* kept = new KeptChains;  // used until the process ends
  return *kept;
}

bool ReadTiffChain(plat::File& file, uint64_t size, TiffChain* chain) {
  uint8_t header[kTiffHeaderBytes];
  if (size < kTiffHeaderBytes || !file.ReadExactAt(0, header, sizeof header)) return false;
  ByteReader reader(header);
  uint32_t next = 0;
  if (!ReadOrder(reader, &chain->byte_order) || !reader.ReadU32(chain->byte_order, next)) return false;
  chain->file_bytes = size;
  chain->pages = 0;
  chain->totals.clear();
  ChainGuard guard;
  std::vector<uint8_t> bytes;
  while (next != 0) {
    // A directory starts on a word boundary, after the header, inside the file.
    const uint32_t at = next;
    uint8_t count_bytes[2];
    uint16_t entries = 0;
    ByteReader count_reader(count_bytes);
    if (at % 2 != 0 || at < kTiffHeaderBytes || at > size || size - at < 2 || !guard.Visit(at) ||
        !file.ReadExactAt(at, count_bytes, 2) || !count_reader.ReadU16(chain->byte_order, entries)) {
      return false;
    }
    const uint64_t link_at = uint64_t{at} + 2 + entries * kEntryBytes;
    if (link_at > size || size - link_at < 4) return false;
    bytes.resize(2 + entries * kEntryBytes + 4);
    if (!file.ReadExactAt(uint64_t{at} + 2, bytes.data() + 2, bytes.size() - 2)) return false;
    std::memcpy(bytes.data(), count_bytes, 2);
    ByteReader entry_reader(std::span<const uint8_t>(bytes).subspan(2));
    CollectTotals(entry_reader, chain->byte_order, entries, uint64_t{at} + 2, &chain->totals);
    ByteReader link_reader(std::span<const uint8_t>(bytes).subspan(bytes.size() - 4));
    if (!link_reader.ReadU32(chain->byte_order, next)) return false;
    ++chain->pages;
    chain->last_directory = at;
    chain->last_directory_bytes = bytes;
  }
  return chain->pages != 0;
}

}  // namespace

bool FindTiffChain(plat::File& file, TiffChain* chain) {
  FileState state;
  if (!StateOf(file, &state)) return false;
  if (Kept().Take(file, state, chain)) return true;
  return ReadTiffChain(file, state.size_bytes, chain);
}

int AppendTiffPages(plat::File& file, TiffChain chain, std::span<uint8_t> fragment) {
  FragmentShape shape;
  IPI_RETURN_IF_ERROR(MeasureFragment(fragment, chain.byte_order, &shape));
  // The fragment's bytes after its header go to `base`, a word boundary at
  // or after the end of the file.
  const uint64_t base = (chain.file_bytes + 3) & ~uint64_t{3};
  const uint64_t tail_bytes = shape.end - kTiffHeaderBytes;
  if (base > kMaxFileBytes || tail_bytes > kMaxFileBytes - base) return kIpiExceedImplementation;
  const uint64_t delta = base - kTiffHeaderBytes;
  MovedFragment moved;
  IPI_RETURN_IF_ERROR(MoveFragment(fragment, shape, chain.byte_order, delta, chain.pages, &moved));
  const std::vector<Patch> patches = PlanPatches(chain, moved.pages, moved.first);

  // 1. The new pages behind the end, flushed: the file is still the earlier one.
  static constexpr uint8_t kZeros[3] = {0, 0, 0};
  const auto padding = static_cast<size_t>(base - chain.file_bytes);
  bool ok = (padding == 0 || file.WriteAt(chain.file_bytes, kZeros, padding)) &&
            file.WriteAt(base, fragment.data() + kTiffHeaderBytes, static_cast<size_t>(tail_bytes)) && file.Flush();
  // 2. The earlier pages' count and the link, flushed: the file is the new one.
  size_t applied = 0;
  while (ok && applied < patches.size()) {
    const Patch& patch = patches[applied];
    ok = file.WriteAt(patch.offset, patch.after.data(), patch.size);
    if (ok) ++applied;
  }
  ok = ok && file.Flush();
  FileState state;
  if (ok) {
    if (StateOf(file, &state)) {
      ExtendChain(chain, moved, fragment, delta, base + tail_bytes);
      if (state.size_bytes == chain.file_bytes) Kept().Keep(state, std::move(chain));
    }
    return kIpiNoError;
  }
  // Undone as far as the file lets: the patches put back, the end cut off.
  const int saved = errno;
  bool is_undone = true;
  for (size_t i = applied; i-- > 0;) {
    is_undone = file.WriteAt(patches[i].offset, patches[i].before.data(), patches[i].size) && is_undone;
  }
  if (is_undone) (void)file.Truncate(chain.file_bytes);
  (void)file.Flush();
  errno = saved;
  return kCmiStatusSystemFailure;
}
