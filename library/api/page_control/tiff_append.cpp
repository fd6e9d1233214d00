// In-place append of TIFF pages; see tiff_append.h. Everything read from
// either file goes through a ByteReader, and every offset is checked against
// the bytes it points into before it is used or moved.
#include "api/page_control/tiff_append.h"

#include <array>
#include <cerrno>
#include <cstring>

#include "Pelrith.h"
#include "core/status.h"
#include "interchange/io/byte_store.h"
#include "interchange/io/chain_guard.h"
#include "interchange/tiff/tiff_tags.h"

namespace {

constexpr uint64_t kMaxFileBytes = 0xFFFFFFFFu;  // offsets are 32 bits
constexpr uint64_t kEntryBytes = 12;
constexpr uint64_t kValueInEntry = 8;  // where an entry's value or offset lies
constexpr uint32_t kMaxPages = ChainGuard::kDefaultPageCap;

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

// Offsets of data (not of directories) that a directory's values hold.
bool IsOffsetTag(uint16_t tag) {
  return tag == kTiffTagStripOffsets || tag == kTiffTagTileOffsets || tag == kTiffTagFreeOffsets;
}

// Four bytes (or two) of the file to change: what they are and what they become.
struct Patch {
  uint64_t offset = 0;
  size_t size = 0;
  std::array<uint8_t, 4> before{};
  std::array<uint8_t, 4> after{};
};

// Moves every offset of the fragment's directories by `delta` and numbers
// its pages after the file's `old_pages`; `first` becomes the first moved
// directory's offset, `pages` the fragment's pages. 0, 18 past the page cap,
// 22 for a malformed fragment.
int MoveFragment(plat::KeptBytes& fragment, ByteOrder order, uint64_t delta, uint32_t old_pages,
                 uint32_t* first, uint32_t* pages) {
  ByteReader reader(fragment);
  ByteOrder fragment_order = ByteOrder::kLittleEndian;
  uint32_t next = 0;
  if (!ReadOrder(reader, &fragment_order) || fragment_order != order || !reader.ReadU32(order, next) ||
      next < kTiffHeaderBytes) {
    return kIpiSyntaxError;
  }
  *first = static_cast<uint32_t>(next + delta);
  // The pages are counted first: each new page's number holds the new total.
  std::vector<uint32_t> directories;
  ChainGuard guard;
  for (uint32_t at = next; at != 0;) {
    uint16_t entries = 0;
    uint32_t link = 0;
    if (at < kTiffHeaderBytes || !guard.Visit(at) || !reader.SeekTo(at) || !reader.ReadU16(order, entries) ||
        !reader.Skip(entries * kEntryBytes) || !reader.ReadU32(order, link)) {
      return kIpiSyntaxError;
    }
    directories.push_back(at);
    at = link;
  }
  const uint64_t total_pages = uint64_t{old_pages} + directories.size();
  if (total_pages > kMaxPages) return kIpiOutOfRange;
  *pages = static_cast<uint32_t>(directories.size());

  const auto moved = [&](uint64_t offset, uint64_t bytes, uint32_t* out) {
    // Data of the fragment lies after its header and inside it.
    if (offset < kTiffHeaderBytes || offset > fragment.size() || bytes > fragment.size() - offset) return false;
    *out = static_cast<uint32_t>(offset + delta);  // the caller checked the moved end against 4 GiB
    return true;
  };
  for (size_t page = 0; page < directories.size(); ++page) {
    const uint32_t at = directories[page];
    uint16_t entries = 0;
    if (!reader.SeekTo(at) || !reader.ReadU16(order, entries)) return kIpiSyntaxError;
    for (uint32_t i = 0; i < entries; ++i) {
      const uint64_t entry = at + 2 + i * kEntryBytes;
      uint16_t tag = 0, type = 0;
      uint32_t count = 0, value = 0;
      if (!reader.SeekTo(entry) || !reader.ReadU16(order, tag) || !reader.ReadU16(order, type) ||
          !reader.ReadU32(order, count) || !reader.ReadU32(order, value)) {
        return kIpiSyntaxError;
      }
      const uint64_t bytes = uint64_t{TiffTypeBytes(type)} * count;
      if (bytes == 0 && count != 0) return kIpiSyntaxError;
      uint8_t* value_at = fragment.data() + entry + kValueInEntry;
      if (IsOffsetTag(tag)) {
        // Offsets of data are LONG values (the writer's): each one moves.
        if (type != kTiffTypeLong) return kIpiSyntaxError;
        const uint64_t array_at = bytes > 4 ? value : entry + kValueInEntry;
        if (bytes > 4 && !moved(value, bytes, &value)) return kIpiSyntaxError;
        for (uint32_t k = 0; k < count; ++k) {
          uint32_t offset = 0;
          if (!reader.SeekTo(array_at + uint64_t{k} * 4) || !reader.ReadU32(order, offset) ||
              !moved(offset, 0, &offset)) {
            return kIpiSyntaxError;
          }
          StoreU32(order, fragment.data() + array_at + uint64_t{k} * 4, offset);
        }
      } else if (bytes > 4 && !moved(value, bytes, &value)) {
        return kIpiSyntaxError;
      }
      if (bytes > 4) StoreU32(order, value_at, value);
      if (tag == kTiffTagPageNumber && type == kTiffTypeShort && count == 2) {
        StoreU16(order, value_at, static_cast<uint32_t>(old_pages + page));
        StoreU16(order, value_at + 2, static_cast<uint32_t>(total_pages));
      }
    }
    const uint64_t link_at = at + 2 + uint64_t{entries} * kEntryBytes;
    const uint32_t link = page + 1 < directories.size() ? static_cast<uint32_t>(directories[page + 1] + delta) : 0;
    StoreU32(order, fragment.data() + link_at, link);
  }
  return kIpiNoError;
}

// The patches that make the file's earlier pages count the new total (only
// where their page number held the old one) and link the last of them to
// the first new directory. False when a directory cannot be read again.
bool PlanPatches(plat::File& file, const TiffChain& chain, uint32_t new_pages, uint32_t first_new,
                 std::vector<Patch>* patches) {
  const ByteOrder order = chain.byte_order;
  const auto old_pages = static_cast<uint32_t>(chain.directories.size());
  std::vector<uint8_t> bytes;
  for (size_t page = 0; page < chain.directories.size(); ++page) {
    const uint64_t at = chain.directories[page];
    uint8_t count_bytes[2];
    uint16_t entries = 0;
    ByteReader count_reader(count_bytes);
    if (!file.ReadExactAt(at, count_bytes, 2) || !count_reader.ReadU16(order, entries)) return false;
    bytes.resize(entries * kEntryBytes + 4);
    if (!file.ReadExactAt(at + 2, bytes.data(), bytes.size())) return false;
    ByteReader reader(bytes);
    for (uint32_t i = 0; i < entries; ++i) {
      uint16_t tag = 0, type = 0, number = 0, total = 0;
      uint32_t count = 0;
      if (!reader.SeekTo(i * kEntryBytes) || !reader.ReadU16(order, tag) || !reader.ReadU16(order, type) ||
          !reader.ReadU32(order, count) || !reader.ReadU16(order, number) || !reader.ReadU16(order, total)) {
        return false;
      }
      if (tag != kTiffTagPageNumber || type != kTiffTypeShort || count != 2 || total != old_pages) continue;
      Patch patch;
      patch.offset = at + 2 + i * kEntryBytes + kValueInEntry + 2;
      patch.size = 2;
      StoreU16(order, patch.before.data(), total);
      StoreU16(order, patch.after.data(), old_pages + new_pages);
      patches->push_back(patch);
    }
    if (page + 1 == chain.directories.size()) {
      Patch link;
      link.offset = at + 2 + uint64_t{entries} * kEntryBytes;
      link.size = 4;
      std::memcpy(link.before.data(), bytes.data() + entries * kEntryBytes, 4);
      StoreU32(order, link.after.data(), first_new);
      patches->push_back(link);
    }
  }
  return true;
}

}  // namespace

bool ReadTiffChain(plat::File& file, TiffChain* chain) {
  uint64_t size = 0;
  uint8_t header[kTiffHeaderBytes];
  if (!file.Size(size) || size < kTiffHeaderBytes || !file.ReadExactAt(0, header, sizeof header)) return false;
  ByteReader reader(header);
  uint32_t next = 0;
  if (!ReadOrder(reader, &chain->byte_order) || !reader.ReadU32(chain->byte_order, next)) return false;
  chain->file_bytes = size;
  chain->directories.clear();
  ChainGuard guard;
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
    uint8_t link_bytes[4];
    ByteReader link_reader(link_bytes);
    if (link_at > size || size - link_at < 4 || !file.ReadExactAt(link_at, link_bytes, 4) ||
        !link_reader.ReadU32(chain->byte_order, next)) {
      return false;
    }
    chain->directories.push_back(at);
  }
  return !chain->directories.empty();
}

int AppendTiffPages(plat::File& file, const TiffChain& chain, plat::KeptBytes fragment) {
  if (fragment.size() <= kTiffHeaderBytes) return kIpiSyntaxError;
  // The fragment's bytes after its header go to `base`, a word boundary at
  // or after the end of the file.
  const uint64_t base = (chain.file_bytes + 3) & ~uint64_t{3};
  const uint64_t tail_bytes = fragment.size() - kTiffHeaderBytes;
  if (base > kMaxFileBytes || tail_bytes > kMaxFileBytes - base) return kIpiExceedImplementation;
  const uint64_t delta = base - kTiffHeaderBytes;
  uint32_t first_new = 0;
  uint32_t new_pages = 0;
  IPI_RETURN_IF_ERROR(MoveFragment(fragment, chain.byte_order, delta, static_cast<uint32_t>(chain.directories.size()),
                                   &first_new, &new_pages));
  std::vector<Patch> patches;
  if (!PlanPatches(file, chain, new_pages, first_new, &patches)) return kCmiStatusSystemFailure;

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
  if (ok) return kIpiNoError;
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
